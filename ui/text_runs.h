// Runs of one character, the building block of blank lines, fills, edges and the progress bar.
#ifndef FONTSETUP_UI_TEXT_RUNS_H
#define FONTSETUP_UI_TEXT_RUNS_H

#include <stdint.h>

// Writes count copies of character and a NUL into buffer, which holds at least count + 1 bytes.
void make_character_run(char *buffer, uint8_t character, int16_t count);
// Blanks rows first_row to last_row, columns 1-80, in the colours in force.
void blank_rows(int16_t first_row, int16_t last_row);

#endif
