#ifndef FONTSETUP_UI_LINE_EDITOR_H
#define FONTSETUP_UI_LINE_EDITOR_H

#include <stdint.h>

const int16_t EDIT_ACCEPT = 1;
const int16_t EDIT_CANCEL = 2;

// The state of one edit, alive for one call of edit_field.
struct FieldState {
    int16_t length;        // characters of the text in the buffer
    int16_t last_key;      // the key read last, as filter_key left it
    int16_t cursor;        // cell where the next typed character lands: 0 to width-1, may be past the text
    uint16_t insert_flag;  // KEY_INSERT while insert mode is on, 0 while it is off
};

// Edits buffer (room for width+1 bytes, width 1-79) in place on the screen until Enter or Esc.
int16_t edit_field(int16_t row, int16_t column, char *buffer, int16_t width);
int16_t draw_field(int16_t row, int16_t column, const char *text, int16_t width);
// 1 when the field takes the key as text (a lower-case letter is rewritten to upper case), 0 if not.
int16_t filter_key(int16_t *key);
int16_t insert_char(FieldState *state, int16_t key, char *buffer, int16_t index);
int16_t overwrite_char(FieldState *state, int16_t key, char *buffer, int16_t index);
int16_t delete_char(FieldState *state, char *buffer, int16_t index);

#endif
