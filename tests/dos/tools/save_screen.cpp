// SAVESCR.COM FILE [MONO]: writes the colour text screen to FILE: the 4000 bytes at B800:0000
// (character, attribute, row by row), then the cursor's row and column counted from 0. With MONO
// the monochrome text screen at B000:0000 instead. Exit status 0, or 1 when the file cannot be
// written.
#include "platform/dos/real_mode_calls.h"
#include "tests/dos/tools/tool_support.h"

namespace {

const uint16_t COLOUR_VIDEO_SEGMENT = 0xB800;
const uint16_t MONOCHROME_VIDEO_SEGMENT = 0xB000;
const uint16_t SCREEN_BYTES = 4000;

uint8_t screen_copy[SCREEN_BYTES + 2];

}  // namespace

extern "C" int16_t dos_main()
{
    char tail[TAIL_SIZE];
    char name[TAIL_SIZE];
    char screen[TAIL_SIZE];
    read_command_tail(tail);
    take_word(take_word(tail, name), screen);
    const bool monochrome = screen[0] == 'M' && screen[1] == 'O' && screen[2] == 'N' && screen[3] == 'O';
    copy_from_far(screen_copy, monochrome ? MONOCHROME_VIDEO_SEGMENT : COLOUR_VIDEO_SEGMENT, 0, SCREEN_BYTES);
    read_cursor(&screen_copy[SCREEN_BYTES], &screen_copy[SCREEN_BYTES + 1]);
    return write_file(name, screen_copy, sizeof screen_copy) ? 0 : 1;
}
