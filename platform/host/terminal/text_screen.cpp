#include "platform/host/terminal/screen_model.h"
#include "platform/platform.h"

namespace {

ScreenModel model;
// Set once a character has gone into the last cell: later characters have nowhere to go.
bool past_last_cell;

int16_t clamped(int16_t value, int16_t highest)
{
    if (value < 1)
        return 1;
    return value > highest ? highest : value;
}

void fill_screen(uint8_t attribute)
{
    for (auto &row : model.cells)
        for (ScreenCell &cell : row)
            cell = ScreenCell{' ', attribute};
}

// Stores one character at the text position and moves past it: after column 80 to column 1 of
// the next row. Nothing scrolls: after the last cell the position stays there.
void put_character(uint8_t character)
{
    model.cells[model.text_row - 1][model.text_column - 1] = ScreenCell{character, current_attribute()};
    if (model.text_column < SCREEN_COLUMNS) {
        ++model.text_column;
    } else if (model.text_row < SCREEN_ROWS) {
        model.text_column = 1;
        ++model.text_row;
    }
}

// The screen as the PC shows it before the installer sets a mode.
struct InitialScreen {
    InitialScreen() { reset_screen_model(); }
} initial_screen;

} // namespace

const ScreenModel &screen_model()
{
    return model;
}

const ScreenCell &screen_cell(int16_t row, int16_t column)
{
    return model.cells[clamped(row, SCREEN_ROWS) - 1][clamped(column, SCREEN_COLUMNS) - 1];
}

uint8_t current_attribute()
{
    return static_cast<uint8_t>(model.text_colour | (model.background_colour << 4));
}

void reset_screen_model()
{
    model.text_colour = DEFAULT_ATTRIBUTE & 0x0F;
    model.background_colour = DEFAULT_ATTRIBUTE >> 4;
    fill_screen(DEFAULT_ATTRIBUTE);
    model.text_row = 1;
    model.text_column = 1;
    past_last_cell = false;
}

int16_t set_text_mode(int16_t mode)
{
    if (mode != TEXT_MODE_COLOUR_80X25)
        return -1;
    reset_screen_model();
    return 0;
}

int16_t set_text_colour(int16_t colour)
{
    model.text_colour = static_cast<uint8_t>(colour & 0x0F);
    return 0;
}

int16_t set_background_colour(int16_t colour)
{
    model.background_colour = static_cast<uint8_t>(colour & 0x07);
    return 0;
}

int16_t clear_screen()
{
    fill_screen(current_attribute());
    return 0;
}

int16_t set_text_position(int16_t row, int16_t column)
{
    model.text_row = clamped(row, SCREEN_ROWS);
    model.text_column = clamped(column, SCREEN_COLUMNS);
    past_last_cell = false;
    return 0;
}

int16_t write_text(const char *text)
{
    for (; *text != '\0'; ++text) {
        if (past_last_cell)
            break;  // the PC would scroll here; the installer never writes that far
        past_last_cell = model.text_row == SCREEN_ROWS && model.text_column == SCREEN_COLUMNS;
        put_character(static_cast<uint8_t>(*text));
    }
    return 0;
}
