#ifndef FONTSETUP_INSTALLER_FONT_LIST_H
#define FONTSETUP_INSTALLER_FONT_LIST_H

#include <stdint.h>

// The most font files whose bar (one cell each, plus four) and frame fit in 80 columns.
const int16_t MAX_FONT_FILES = 72;
const int16_t FONT_NAME_SLOT = 14;
// What collect_font_names returns when more files match than the table holds.
const int16_t FONT_LIST_TOO_MANY = -1;

extern char font_names[MAX_FONT_FILES][FONT_NAME_SLOT];
// The size of each, as the search found it.
extern uint32_t font_sizes[MAX_FONT_FILES];

// Records the lower-cased names of the files matching "*.sfs", then "*.dss", in the current
// directory; pattern_buffer holds "*.sfs" on entry and "*.dss" on return. Returns the count,
// or FONT_LIST_TOO_MANY (nothing written past the table) when more than MAX_FONT_FILES match.
int16_t collect_font_names(char *pattern_buffer);

#endif
