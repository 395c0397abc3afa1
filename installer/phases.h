// The later phases of run_installer, and the endings that they share.
#ifndef FONTSETUP_INSTALLER_PHASES_H
#define FONTSETUP_INSTALLER_PHASES_H

#include <stdint.h>

#include "installer/run_state.h"

// Each phase returns 1 when it has ended the run, 0 when the next phase follows.
// The font files beside the program into font_names; too many end the run before anything is made.
int16_t list_font_files(RunState *state);
int16_t select_target(RunState *state);
int16_t run_copy_phase(RunState *state);

// Red message bar with two bells: first_line on row 23, "Installation was not completed!" on row 24.
int16_t show_failure_ending(const char *first_line);

// The abort screen, then the program's own drive and directory current again; returns 1.
int16_t show_quit_ending(RunState *state);

// Removes the target directory when this run made it and it is still empty; the program's
// directory is current again on its drive.
void remove_made_target_directory(RunState *state);

// The failure ending once a target is chosen: a target directory that this run made goes again
// when it is still empty, and the program's drive and directory are left current. Returns 1.
int16_t end_unfinished_install(RunState *state, const char *first_line);

#endif
