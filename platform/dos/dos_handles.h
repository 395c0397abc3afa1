// DOS's file handles, for what the program writes and hands to its children.
#ifndef FONTSETUP_PLATFORM_DOS_DOS_HANDLES_H
#define FONTSETUP_PLATFORM_DOS_DOS_HANDLES_H

#include <stdint.h>

const uint16_t STANDARD_INPUT = 0;
const uint16_t STANDARD_OUTPUT = 1;
const uint16_t STANDARD_ERROR = 2;

// Writes the NUL-terminated text; what DOS reports is not looked at.
void write_to_handle(uint16_t handle, const char *text);

// A new handle for what handle refers to, or -1 when DOS has none left.
int16_t duplicate_handle(uint16_t handle);

// Makes handle target refer to what source refers to.
void redirect_handle(int16_t source, uint16_t target);

void close_handle(int16_t handle);

#endif
