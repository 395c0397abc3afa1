// Our environment block: NAME=value strings, then (DOS 3.0 and later) the program's full path.
#ifndef FONTSETUP_PLATFORM_DOS_ENVIRONMENT_H
#define FONTSETUP_PLATFORM_DOS_ENVIRONMENT_H

#include <stdint.h>

// Copies the value of the variable name (upper case) into buffer; false when it is not set.
// A longer value is cut to size - 1 characters.
bool find_environment_value(const char *name, char *buffer, int16_t size);

// Copies our NAME=value strings into block, each with its NUL, leaving out any of entry's name,
// then adds entry ("NAME=value") and the closing NUL: a block for EXEC to hand a child.
// False when all that needs more than size bytes; the block is then unusable.
bool copy_environment_with(const char *entry, char *block, int16_t size);

// Copies the full path DOS ran us from, e.g. A:\SETUP.COM; empty when DOS gave none.
void read_program_path(char *buffer, int16_t size);

#endif
