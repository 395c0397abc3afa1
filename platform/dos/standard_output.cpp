// Bells through DOS's standard output handle, so a redirection sends them where the user asked.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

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
