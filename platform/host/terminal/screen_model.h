// The PC's 80x25 colour text screen, kept in memory; the terminal display and the screen dump
// read it, the platform's text-screen operations write it.
#ifndef FONTSETUP_HOST_SCREEN_MODEL_H
#define FONTSETUP_HOST_SCREEN_MODEL_H

#include <stdint.h>

#include "platform/platform.h"

const uint8_t DEFAULT_ATTRIBUTE = 0x07;

struct ScreenCell {
    uint8_t character;  // code page 437
    uint8_t attribute;  // text colour in bits 0-3, background colour in bits 4-6
};

struct ScreenModel {
    ScreenCell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    int16_t text_row;           // 1-25: where the next write starts and the cursor shows
    int16_t text_column;        // 1-80
    uint8_t text_colour;        // 0-15
    uint8_t background_colour;  // 0-7
};

const ScreenModel &screen_model();
// The cell at row and column, both counted from 1.
const ScreenCell &screen_cell(int16_t row, int16_t column);
// Back to the state before any mode set: blanks in attribute 07, colours 7 on 0, position (1, 1).
void reset_screen_model();
uint8_t current_attribute();

#endif
