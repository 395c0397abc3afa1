// Keys through DOS, so Ctrl-C and redirection behave as DOS makes them. From a file (SETUP <KEYS)
// they are read as bytes: function 08h would wait for ever at the file's end, and there every
// further key is Esc, so an unattended run always ends.
#include "platform/platform.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t IS_DEVICE = 0x80;
const int16_t KEY_ESCAPE_CODE = 27;

bool standard_input_is_file()
{
    CpuRegisters registers = {};
    registers.ax = 0x4400;
    registers.bx = STANDARD_INPUT;
    return call_dos(&registers) == 0 && (registers.dx & IS_DEVICE) == 0;
}

// The next byte of the file, or Esc at its end or after a read error.
int16_t read_file_key()
{
    uint8_t byte = 0;
    CpuRegisters registers = {};
    registers.ax = 0x3F00;
    registers.bx = STANDARD_INPUT;
    registers.cx = 1;
    registers.dx = near_offset(&byte);
    if (call_dos(&registers) != 0 || registers.ax != 1)
        return KEY_ESCAPE_CODE;
    return byte;
}

}  // namespace

int16_t read_keyboard()
{
    static const bool from_file = standard_input_is_file();
    if (from_file)
        return read_file_key();
    CpuRegisters registers = {};
    registers.ax = 0x0800;
    call_dos(&registers);
    return static_cast<int16_t>(registers.ax & 0xFF);
}
