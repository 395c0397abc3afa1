/*
 * Keeps the outcome of one terminfo load, which gates every capability query.
 */
#include "platform/host/terminal/terminfo_entry.h"

#include <term.h>

namespace {

enum class Load { NOT_YET, FOUND, NONE };
Load load = Load::NOT_YET;

}  // namespace

bool load_terminfo_entry(int fd)
{
    if (load == Load::NOT_YET) {
        int error = 0;
        // Given an error pointer, setupterm returns on failure instead of ending the program.
        load = setupterm(nullptr, fd, &error) == 0 ? Load::FOUND : Load::NONE;  // OK is 0
    }
    return load == Load::FOUND;
}

std::string terminfo_string(const char *name)
{
    if (load != Load::FOUND)
        return std::string();
    const char *value = tigetstr(name);
    // tigetstr gives null for an absent capability, -1 for a name that is no string.
    if (value == nullptr || value == reinterpret_cast<const char *>(-1))
        return std::string();
    return value;
}

bool terminfo_flag(const char *name)
{
    return load == Load::FOUND && tigetflag(name) > 0;
}

int terminfo_number(const char *name)
{
    return load == Load::FOUND ? tigetnum(name) : -1;
}
