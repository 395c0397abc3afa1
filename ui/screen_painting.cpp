/*
 * Paints the installer's title screen, centred lines and box frames through the platform's text
 * calls. Each helper sets its own position before writing but uses the colours in force, so
 * callers choose colours first. show_title_screen builds its band from title_lines with
 * print_centered, which relies on make_character_run for the fill.
 */
#include "ui/screen_painting.h"

#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/text_runs.h"

// The longest line has 59 characters and fills its slot of 60 together with the NUL. Leading
// spaces count as text when a line is centred.
const char title_lines[3][TITLE_LINE_SLOT] = {
    "    Ux Quillmax 7Q downloadable fonts installation",
    "Soft fonts and the FNX download program for your printer",
    "Esc at a field or Q at a question leaves without installing",
};

namespace {

const uint8_t FRAME_TOP_LEFT = 218;
const uint8_t FRAME_HORIZONTAL = 196;
const uint8_t FRAME_TOP_RIGHT = 191;
const uint8_t FRAME_VERTICAL = 179;
const uint8_t FRAME_BOTTOM_LEFT = 192;
const uint8_t FRAME_BOTTOM_RIGHT = 217;

void write_at(int16_t row, int16_t column, const char *text)
{
    set_text_position(row, column);
    write_text(text);
}

// write_text takes a NUL-terminated text, so the single character is wrapped in one.
void write_character_at(int16_t row, int16_t column, uint8_t character)
{
    char text[2] = {static_cast<char>(character), '\0'};
    write_at(row, column, text);
}

}  // namespace

int16_t show_title_screen()
{
    set_text_mode(TEXT_MODE_COLOUR_80X25);
    set_background_colour(COLOUR_BLACK);
    // Clearing happens while black is in force and the blue area ends at row 24, so row 25 stays
    // black. The green band must come after the blue rows, which would cover it.
    clear_screen();
    set_text_colour(COLOUR_BRIGHT_WHITE);
    set_background_colour(COLOUR_BLUE);
    blank_rows(1, 24);
    set_background_colour(COLOUR_GREEN);
    for (int16_t line = 0; line < 3; ++line)
        print_centered(title_lines[line], ' ', static_cast<int16_t>(line + 1));
    set_background_colour(COLOUR_BLUE);
    return 1;
}

// Length 57 gives pad 11: 10 fill cells, text in columns 11 to 67, then 13 fill cells from column
// 68. Text must not be longer than 80 characters.
int16_t print_centered(const char *text, char fill, int16_t row)
{
    char fill_run[SCREEN_COLUMNS + 1];
    const int16_t length = string_length(text);
    const int16_t pad = static_cast<int16_t>((SCREEN_COLUMNS - length) / 2);
    // Texts of 79 and 80 characters have no room on the left and start in column 1.
    const int16_t start = pad == 0 ? 1 : pad;

    make_character_run(fill_run, static_cast<uint8_t>(fill), static_cast<int16_t>(start - 1));
    write_at(row, 1, fill_run);
    write_at(row, start, text);
    const int16_t after_text = static_cast<int16_t>(start + length);
    // A text of 80 characters ends at the edge, giving 81 here and no fill.
    if (after_text <= SCREEN_COLUMNS) {
        make_character_run(fill_run, static_cast<uint8_t>(fill),
                           static_cast<int16_t>(SCREEN_COLUMNS + 1 - after_text));
        write_at(row, after_text, fill_run);
    }
    return pad;
}

// With column 14 and length 24 the sides stand at 14 and 39. On the middle row only those two
// cells are written, so the bar between them survives.
int16_t draw_bar_frame(int16_t row, int16_t column, int16_t length)
{
    char edge[SCREEN_COLUMNS + 1];
    make_character_run(edge, FRAME_HORIZONTAL, length);
    const int16_t right = static_cast<int16_t>(column + length + 1);

    write_character_at(static_cast<int16_t>(row - 1), column, FRAME_TOP_LEFT);
    write_at(static_cast<int16_t>(row - 1), static_cast<int16_t>(column + 1), edge);
    write_character_at(static_cast<int16_t>(row - 1), right, FRAME_TOP_RIGHT);
    write_character_at(row, column, FRAME_VERTICAL);
    write_character_at(row, right, FRAME_VERTICAL);
    write_character_at(static_cast<int16_t>(row + 1), column, FRAME_BOTTOM_LEFT);
    write_at(static_cast<int16_t>(row + 1), static_cast<int16_t>(column + 1), edge);
    write_character_at(static_cast<int16_t>(row + 1), right, FRAME_BOTTOM_RIGHT);
    return 1;
}
