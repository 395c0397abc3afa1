/*
 * Runs a one-line text field: edit_field draws it, then reads keys until one finishes the edit.
 * filter_key separates text from commands; text goes through type_character into the buffer, and
 * act_on_key handles the rest and tells the loop whether to repaint or stop. Both paths share one
 * FieldState, whose length must match the NUL in the buffer after each change. Changes go straight
 * into the caller's buffer, so they are there on EDIT_CANCEL too.
 */
#include "ui/line_editor.h"

#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/text_runs.h"

namespace {

// What a key that is not text does to the edit.
enum KeyOutcome { KEEP_EDITING, KEEP_EDITING_AND_REPAINT, FINISH };

void type_character(FieldState *state, char *buffer, int16_t width)
{
    // Insertion only inside the text of a field that still has room; elsewhere the cell is overwritten.
    if (state->length < width && state->insert_flag == static_cast<uint16_t>(KEY_INSERT) &&
        state->cursor < state->length)
        insert_char(state, state->last_key, buffer, state->cursor);
    else
        overwrite_char(state, state->last_key, buffer, state->cursor);
}

// Holds the cursor on the last cell: with width 8, cursor 7 becomes 8 and is taken back to 7, so
// further typing replaces that cell.
void advance_cursor(FieldState *state, int16_t width)
{
    ++state->cursor;
    if (state->cursor >= width)
        --state->cursor;
}

KeyOutcome act_on_key(FieldState *state, char *buffer, int16_t width)
{
    switch (state->last_key) {
    case KEY_BACKSPACE:
        // With the cursor right behind "ABC", 3 becomes 2 and the C is deleted. Past the text only
        // the cursor moves back, and at cell 0 nothing happens.
        if (state->cursor >= 1 && state->cursor <= state->length) {
            --state->cursor;
            delete_char(state, buffer, state->cursor);
            return KEEP_EDITING_AND_REPAINT;
        }
        if (state->cursor > state->length)
            --state->cursor;
        return KEEP_EDITING;
    case KEY_ENTER:
    case KEY_ESCAPE:
    case KEY_BREAK:
        // edit_field put cyan in force for the field, so blue is restored before it returns.
        set_background_colour(COLOUR_BLUE);
        return FINISH;
    case KEY_LEFT:
        if (state->cursor >= 1)
            --state->cursor;
        return KEEP_EDITING;
    case KEY_RIGHT:
        // The limit is the field, not the text, so the cursor may go past the last character.
        if (state->cursor + 1 < width)
            ++state->cursor;
        return KEEP_EDITING;
    case KEY_INSERT:
        state->insert_flag = state->insert_flag == static_cast<uint16_t>(KEY_INSERT) ? 0 : KEY_INSERT;
        return KEEP_EDITING;
    case KEY_DELETE:
        if (state->cursor < state->length)
            delete_char(state, buffer, state->cursor);
        return KEEP_EDITING_AND_REPAINT;
    default:
        return KEEP_EDITING;
    }
}

}  // namespace

int16_t edit_field(int16_t row, int16_t column, char *buffer, int16_t width)
{
    FieldState state;
    state.last_key = 0;
    set_background_colour(COLOUR_CYAN);
    state.length = string_length(buffer);
    state.cursor = 0;
    state.insert_flag = KEY_INSERT;
    draw_field(row, column, buffer, width);

    for (;;) {
        // Drawing leaves the screen position behind the text, so it is set again before each key.
        set_text_position(row, static_cast<int16_t>(column + state.cursor));
        state.last_key = read_key();
        if (filter_key(&state.last_key)) {
            type_character(&state, buffer, width);
            draw_field(row, column, buffer, width);
            // The cursor moves only after the character is stored, because type_character uses it
            // as the index.
            advance_cursor(&state, width);
            continue;
        }
        const KeyOutcome outcome = act_on_key(&state, buffer, width);
        if (outcome == FINISH)
            return state.last_key == KEY_ENTER ? EDIT_ACCEPT : EDIT_CANCEL;
        if (outcome == KEEP_EDITING_AND_REPAINT)
            draw_field(row, column, buffer, width);
    }
}

// Blanks the whole width first, so that a shortened text leaves no old characters behind. The
// local run needs width + 1 bytes, hence a width below SCREEN_COLUMNS.
int16_t draw_field(int16_t row, int16_t column, const char *text, int16_t width)
{
    char blank_field[SCREEN_COLUMNS];
    make_character_run(blank_field, ' ', width);
    set_text_position(row, column);
    write_text(blank_field);
    set_text_position(row, column);
    write_text(text);
    return 1;
}

int16_t filter_key(int16_t *key)
{
    const int16_t value = *key;
    // Extended keys such as KEY_LEFT, 0x4B00, are left for act_on_key.
    if (value > 256)
        return 0;
    if (value >= 'A' && value <= 'Z')
        return 1;
    if (value >= 'a' && value <= 'z') {
        *key = static_cast<int16_t>(value - 32);
        return 1;
    }
    if (value >= '0' && value <= '9')
        return 1;
    if (value == '_' || value == '-' || value == '\\')
        return 1;
    return 0;
}

// Rebuilds the buffer from a copy: B at index 1 of "ACD" gives A, B, C, D and the NUL, and length
// goes from 3 to 4. The caller must make sure that length is below the field width.
int16_t insert_char(FieldState *state, int16_t key, char *buffer, int16_t index)
{
    char work[SCREEN_COLUMNS];
    copy_string(work, buffer);
    int16_t target = 0;
    for (int16_t source = 0; source <= state->length; ++source) {
        if (source == index)
            buffer[target++] = static_cast<char>(key & 0xFF);
        buffer[target++] = work[source];
    }
    ++state->length;
    return 1;
}

int16_t overwrite_char(FieldState *state, int16_t key, char *buffer, int16_t index)
{
    // Past the end nothing is stored, as a character behind the NUL would not belong to the text.
    if (index > state->length)
        return 1;
    if (index == state->length) {
        // Appending: the old NUL's place takes the character, so the text needs a new end.
        buffer[index + 1] = '\0';
        ++state->length;
    }
    buffer[index] = static_cast<char>(key & 0xFF);
    return 1;
}

// Copies all but one character back: index 1 of "ABC" leaves A, C and the NUL. Index must be below
// length, or the NUL itself would be skipped; both callers see to that.
int16_t delete_char(FieldState *state, char *buffer, int16_t index)
{
    char work[SCREEN_COLUMNS];
    copy_string(work, buffer);
    int16_t target = 0;
    int16_t source = 0;
    while (source <= state->length) {
        if (source == index)
            ++source;
        buffer[target++] = work[source++];
    }
    --state->length;
    return 1;
}
