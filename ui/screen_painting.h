#ifndef FONTSETUP_UI_SCREEN_PAINTING_H
#define FONTSETUP_UI_SCREEN_PAINTING_H

#include <stdint.h>

const int16_t TITLE_LINE_SLOT = 60;
extern const char title_lines[3][TITLE_LINE_SLOT];

// Mode 3, rows 1-24 blue, the green title band on rows 1-3; leaves bright white on blue in force.
int16_t show_title_screen();
// Writes text centred on row and fills the rest of columns 1-80; returns (80 - length) / 2,
// which for texts of up to 78 characters is the column of the text's first character.
int16_t print_centered(const char *text, char fill, int16_t row);
// A single-line box on rows row-1 to row+1 whose sides stand at column and column+length+1.
int16_t draw_bar_frame(int16_t row, int16_t column, int16_t length);

#endif
