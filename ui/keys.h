// Key values as read_key gives them: a character as its code, an extended key as scan code * 256.
#ifndef FONTSETUP_UI_KEYS_H
#define FONTSETUP_UI_KEYS_H

#include "platform/platform.h"

#include <stdint.h>

const int16_t KEY_BACKSPACE = 8;
const int16_t KEY_ENTER = 13;
const int16_t KEY_ESCAPE = 27;
const int16_t KEY_LEFT = 0x4B00;
const int16_t KEY_RIGHT = 0x4D00;
const int16_t KEY_INSERT = 0x5200;
const int16_t KEY_DELETE = 0x5300;
// Ctrl-C or Ctrl-Break: Esc at a field, Q at a question.
const int16_t KEY_BREAK = KEYBOARD_BREAK;

int16_t read_key();

#endif
