#include "platform/host/terminal/terminal_type.h"

#include <term.h>

namespace {

const int FEWEST_COLOURS = 8;

bool has_string_capability(const char *name)
{
    const char *value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char *>(-1);
}

} // namespace

TerminalType read_terminal_type(int fd)
{
    TerminalType type;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != 0)
        return type;
    type.places_cursor = has_string_capability("cup");
    type.has_colours = tigetnum("colors") >= FEWEST_COLOURS;
    del_curterm(cur_term);  // the keyboard loads the entry again for itself
    return type;
}
