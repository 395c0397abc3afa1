#ifndef FONTSETUP_UI_MESSAGE_PROMPT_H
#define FONTSETUP_UI_MESSAGE_PROMPT_H

#include <stdint.h>

const int16_t PROMPT_BAD_DRIVE = 1;
const int16_t PROMPT_DIR_EXISTS = 2;
const int16_t PROMPT_ABORTED = 3;

// Bell, then the question on the red message bar; returns the key pressed.
// PROMPT_ABORTED paints the abort screen instead and returns 1 without reading a key.
int16_t message_prompt(int16_t kind);

#endif
