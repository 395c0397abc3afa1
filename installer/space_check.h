// Whether the target drive has room for the whole install, asked before the first copy.
#ifndef FONTSETUP_INSTALLER_SPACE_CHECK_H
#define FONTSETUP_INSTALLER_SPACE_CHECK_H

#include <stdint.h>

#include "installer/run_state.h"

// 1 when every file to copy fits on the target's drive, counting what the files it replaces give
// back and what the copy holds meanwhile; also 1 when the drive cannot tell its free space.
// The program's directory must be current: the sources are named from there.
int16_t target_has_room(const RunState *state);

#endif
