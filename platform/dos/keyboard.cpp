// Keys through DOS, so Ctrl-C and redirection behave as DOS makes them.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

int16_t read_keyboard()
{
    CpuRegisters registers = {};
    registers.ax = 0x0800;
    call_dos(&registers);
    return static_cast<int16_t>(registers.ax & 0xFF);
}
