// The later phases of run_installer, and the endings that they share.
#ifndef FONTSETUP_INSTALLER_PHASES_H
#define FONTSETUP_INSTALLER_PHASES_H

#include <stdint.h>

#include "installer/run_state.h"

// Each phase returns 1 when it has ended the run, 0 when the next phase follows.
int16_t select_target(RunState *state);
int16_t run_copy_phase(RunState *state);

// Red message bar with two bells: first_line on row 23, "Installation was not completed!" on row 24.
int16_t show_failure_ending(const char *first_line);

// The abort screen, then the program's own drive and directory current again; returns 1.
int16_t show_quit_ending(RunState *state);

#endif
