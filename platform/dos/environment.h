// Our environment block: NAME=value strings, then (DOS 3.0 and later) the program's full path.
#ifndef FONTSETUP_PLATFORM_DOS_ENVIRONMENT_H
#define FONTSETUP_PLATFORM_DOS_ENVIRONMENT_H

#include <stdint.h>

// Copies the value of the variable name (upper case) into buffer; false when it is not set.
// A longer value is cut to size - 1 characters.
bool find_environment_value(const char *name, char *buffer, int16_t size);

// A new DOS memory block, sized to fit, with our NAME=value strings, each with its NUL, leaving out
// any of entry's name, then entry ("NAME=value") and the closing NUL: a block for EXEC to hand a
// child. Its segment, or 0 when DOS has no memory for it. DOS frees it when the program ends.
uint16_t make_environment_with(const char *entry);

// Copies the full path DOS ran us from, e.g. A:\SETUP.COM; empty when DOS gave none.
void read_program_path(char *buffer, int16_t size);

#endif
