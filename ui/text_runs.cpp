/*
 * Builds NUL-terminated runs of one character and uses them to blank whole rows.
 */
#include "ui/text_runs.h"

#include "platform/platform.h"
#include "ui/colours.h"

void make_character_run(char *buffer, uint8_t character, int16_t count)
{
    // Without this, a count of -1 would become 65535 in the cast below.
    if (count < 0)
        count = 0;
    fill_bytes(buffer, character, static_cast<uint16_t>(count));
    buffer[count] = '\0';
}

void blank_rows(int16_t first_row, int16_t last_row)
{
    char blank_line[SCREEN_COLUMNS + 1];
    make_character_run(blank_line, ' ', SCREEN_COLUMNS);
    for (int16_t row = first_row; row <= last_row; ++row) {
        set_text_position(row, 1);
        write_text(blank_line);
    }
}
