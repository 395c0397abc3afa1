// The files a run copies, in copying order: every font file, then the four companion files.
#ifndef FONTSETUP_INSTALLER_FILES_TO_COPY_H
#define FONTSETUP_INSTALLER_FILES_TO_COPY_H

#include <stdint.h>

#include "installer/run_state.h"

int16_t count_files_to_copy(const RunState *state);
// The lower-case name of file index (0 to count - 1), as it lies in the program's directory.
const char *file_to_copy(const RunState *state, int16_t index);
// Its size in the program's directory: for a font as the search found it. -1 when it is not there.
int32_t size_of_file_to_copy(const RunState *state, int16_t index);
// Its copy command, composed into state->command_line.
void compose_copy_command(RunState *state, int16_t index);
// Its path in the target directory, into buffer (80 bytes).
void compose_destination(const RunState *state, const char *name, char *buffer);

#endif
