// SAVESCR.COM FILE: writes the colour text screen to FILE: the 4000 bytes at B800:0000
// (character, attribute, row by row), then the cursor's row and column counted from 0.
// Exit status 0, or 1 when the file cannot be written.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t PSP_TAIL = 0x80;
const uint16_t VIDEO_SEGMENT = 0xB800;
const uint16_t SCREEN_BYTES = 4000;

uint8_t screen_copy[SCREEN_BYTES + 2];

// The first word of the command tail, as an ASCIZ name.
void read_file_name(char name[128])
{
    char tail[128];
    copy_from_far(tail, data_segment(), PSP_TAIL, sizeof tail);
    const char *text = tail + 1;
    const char *end = tail + 1 + static_cast<uint8_t>(tail[0]);
    while (text < end && *text == ' ')
        ++text;
    int16_t length = 0;
    while (text < end && *text != ' ' && *text != '\r')
        name[length++] = *text++;
    name[length] = '\0';
}

void read_cursor(uint8_t *row_and_column)
{
    CpuRegisters registers = {};
    registers.ax = 0x0300;
    call_video_bios(&registers);
    row_and_column[0] = static_cast<uint8_t>(registers.dx >> 8);
    row_and_column[1] = static_cast<uint8_t>(registers.dx);
}

bool write_file(const char *name, const void *data, uint16_t count)
{
    CpuRegisters registers = {};
    registers.ax = 0x3C00;
    registers.dx = near_offset(name);
    if (call_dos(&registers) != 0)
        return false;
    uint16_t handle = registers.ax;
    registers = {};
    registers.ax = 0x4000;
    registers.bx = handle;
    registers.cx = count;
    registers.dx = near_offset(data);
    bool written = call_dos(&registers) == 0 && registers.ax == count;
    registers = {};
    registers.ax = 0x3E00;
    registers.bx = handle;
    return call_dos(&registers) == 0 && written;
}

}  // namespace

extern "C" int16_t dos_main()
{
    char name[128];
    read_file_name(name);
    copy_from_far(screen_copy, VIDEO_SEGMENT, 0, SCREEN_BYTES);
    read_cursor(screen_copy + SCREEN_BYTES);
    return write_file(name, screen_copy, sizeof screen_copy) ? 0 : 1;
}
