#include "installer/phases.h"
#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/screen_painting.h"

int16_t show_failure_ending(const char *first_line)
{
    // The run ends on red: nothing sets the background back.
    set_background_colour(COLOUR_RED);
    write_standard_output("\a\a");
    print_centered(first_line, ' ', 23);
    print_centered("Installation was not completed!", ' ', 24);
    return 1;
}
