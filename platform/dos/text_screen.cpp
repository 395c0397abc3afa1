// The text screen: cells written straight into the colour text memory, the cursor kept on the
// text position through the video BIOS.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t VIDEO_SEGMENT = 0xB800;
const uint16_t BLANK = ' ';

struct ScreenState {
    int16_t text_colour;
    int16_t background_colour;
    int16_t row;     // 1-25; 26 once a write has filled row 25
    int16_t column;  // 1-80
};

ScreenState screen = {7, 0, 1, 1};

uint16_t cell_value(uint8_t character)
{
    // Background goes in the high four bits, text in the low: text 14 on background 1 gives 1Eh,
    // and with 'A' (41h) the cell is 1E41h.
    uint16_t attribute = static_cast<uint16_t>((screen.background_colour << 4) | screen.text_colour);
    return static_cast<uint16_t>((attribute << 8) | character);
}

// Row 26 is below the screen, which hides the cursor.
void move_visible_cursor()
{
    CpuRegisters registers = {};
    registers.ax = 0x0200;
    // The BIOS counts from 0, with the row in DH and the column in DL.
    registers.dx = static_cast<uint16_t>(((screen.row - 1) << 8) | (screen.column - 1));
    call_video_bios(&registers);
}

}  // namespace

int16_t set_text_mode(int16_t mode)
{
    CpuRegisters registers = {};
    registers.ax = static_cast<uint8_t>(mode);
    call_video_bios(&registers);
    // Setting a mode homes the BIOS cursor, so the kept position and colours start afresh with it.
    screen = {7, 0, 1, 1};
    move_visible_cursor();
    return 0;
}

int16_t set_text_colour(int16_t colour)
{
    screen.text_colour = colour & 15;
    return 0;
}

int16_t set_background_colour(int16_t colour)
{
    // Three bits only: a fourth would set the attribute's top bit, which by default makes the
    // character blink.
    screen.background_colour = colour & 7;
    return 0;
}

int16_t clear_screen()
{
    // Paints with the current colours and leaves the text position alone.
    fill_far_words(VIDEO_SEGMENT, 0, cell_value(BLANK), SCREEN_ROWS * SCREEN_COLUMNS);
    return 0;
}

int16_t set_text_position(int16_t row, int16_t column)
{
    screen.row = row;
    screen.column = column;
    move_visible_cursor();
    return 0;
}

int16_t write_text(const char *text)
{
    // Text past row 25 is dropped, and later writes show nothing until the position is back on the
    // screen.
    for (; *text != '\0' && screen.row <= SCREEN_ROWS; ++text) {
        // Each cell takes two bytes: row 2, column 3 is at (80 + 2) * 2 = 164.
        uint16_t offset = static_cast<uint16_t>(((screen.row - 1) * SCREEN_COLUMNS + screen.column - 1) * 2);
        fill_far_words(VIDEO_SEGMENT, offset, cell_value(static_cast<uint8_t>(*text)), 1);
        if (++screen.column > SCREEN_COLUMNS) {
            screen.column = 1;
            ++screen.row;
        }
    }
    move_visible_cursor();
    return 0;
}
