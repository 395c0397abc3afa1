// Whether the target drive has room for the whole install, asked before the first copy.
#ifndef FONTSETUP_INSTALLER_SPACE_CHECK_H
#define FONTSETUP_INSTALLER_SPACE_CHECK_H

#include <stdint.h>

#include "installer/run_state.h"

// 1 when every file to copy fits on the target's drive, counting what the files it replaces give
// back and what the copy holds meanwhile; also 1 when the drive cannot tell its free space.
// Records in target_had_file which of them the target holds already, hidden and system files
// included. The program's directory must be current: the companion files are named from there.
int16_t target_has_room(RunState *state);

#endif
