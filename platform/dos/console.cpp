// Keys and bells through DOS, so Ctrl-C and redirection behave as DOS makes them.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

int16_t read_keyboard()
{
    CpuRegisters registers = {};
    registers.ax = 0x0800;
    call_dos(&registers);
    return static_cast<int16_t>(registers.ax & 0xFF);
}

int16_t write_standard_output(const char *text)
{
    CpuRegisters registers = {};
    registers.ax = 0x4000;
    registers.bx = 1;
    registers.cx = static_cast<uint16_t>(string_length(text));
    registers.dx = near_offset(text);
    call_dos(&registers);
    return 0;
}
