/*
 * Loads the terminfo entry, then turns three of its capabilities into drawing choices.
 */
#include "platform/host/terminal/terminal_type.h"
#include "platform/host/terminal/terminfo_entry.h"

namespace {

const int FEWEST_COLOURS = 8;

}  // namespace

TerminalType read_terminal_type(int fd)
{
    TerminalType type;
    if (!load_terminfo_entry(fd))
        return type;
    type.places_cursor = !terminfo_string("cup").empty();
    // An absent count is negative, so it means no colours.
    type.has_colours = terminfo_number("colors") >= FEWEST_COLOURS;
    type.background_erase = terminfo_flag("bce");
    return type;
}
