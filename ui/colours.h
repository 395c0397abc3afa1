// The palette numbers this installer paints with.
#ifndef FONTSETUP_UI_COLOURS_H
#define FONTSETUP_UI_COLOURS_H

#include <stdint.h>

const int16_t COLOUR_BLACK = 0;
const int16_t COLOUR_BLUE = 1;
const int16_t COLOUR_GREEN = 2;
const int16_t COLOUR_CYAN = 3;
const int16_t COLOUR_RED = 4;
const int16_t COLOUR_BRIGHT_WHITE = 15;

#endif
