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

void remove_made_target_directory(RunState *state)
{
    if (!state->made_target_directory)
        return;
    // DOS does not remove a directory that is current on its drive, so leave it for the root.
    char root[4] = {state->target_path[0], ':', '\\', '\0'};
    change_directory(root);
    if (remove_directory(state->target_path) != 0)
        change_directory(state->target_path);
    // On the program's own drive that moved the program's directory away.
    change_directory(state->program_dir);
}

int16_t end_unfinished_install(RunState *state, const char *first_line)
{
    show_failure_ending(first_line);
    remove_made_target_directory(state);
    state->drive_readback = set_current_drive(state->program_drive);
    change_directory(state->program_dir);
    return 1;
}
