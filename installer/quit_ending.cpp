/*
 * Ends a run that the user quit; the constant 1 lets target selection return it directly.
 */
#include "installer/phases.h"
#include "platform/platform.h"
#include "ui/message_prompt.h"

int16_t show_quit_ending(RunState *state)
{
    message_prompt(PROMPT_ABORTED);
    state->drive_readback = set_current_drive(state->program_drive);
    change_directory(state->program_dir);
    return 1;
}
