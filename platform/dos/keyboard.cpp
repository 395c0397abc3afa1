// Keys through DOS, so redirection behaves as DOS makes it. Only the console is read with function
// 08h; any other input (a file, NUL, a serial device) is read as bytes, and at its end every
// further key is Esc, so an unattended run always ends. At the console, Ctrl-C and Ctrl-Break are
// the user's request to stop, not DOS's ending of the program.
#include "platform/platform.h"
#include "platform/dos/break_watch.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t IS_DEVICE = 0x80;
const uint16_t IS_CONSOLE_INPUT = 0x01;
const uint16_t IS_NULL_DEVICE = 0x04;
const int16_t KEY_ESCAPE_CODE = 27;
const int16_t CTRL_C = 3;

enum InputKind { CONSOLE_INPUT, NULL_INPUT, BYTE_INPUT };

InputKind standard_input_kind()
{
    CpuRegisters registers = {};
    registers.ax = 0x4400;
    registers.bx = STANDARD_INPUT;
    if (call_dos(&registers) != 0 || (registers.dx & IS_DEVICE) == 0)
        return BYTE_INPUT;
    if (registers.dx & IS_CONSOLE_INPUT)
        return CONSOLE_INPUT;
    // Some DOS kernels report NUL's reads as whole, so it would never reach an end.
    return (registers.dx & IS_NULL_DEVICE) ? NULL_INPUT : BYTE_INPUT;
}

// The next byte of the input, or Esc at its end or after a read error.
int16_t read_input_byte()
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

// Function 0Bh looks for Ctrl-C as it tells whether a key waits, so the break handler notes one
// at once; function 08h alone would go on waiting for the next key after the handler returned.
bool console_key_waiting()
{
    CpuRegisters registers = {};
    registers.ax = 0x0B00;
    call_dos(&registers);
    return (registers.ax & 0xFF) != 0;
}

int16_t read_console_key()
{
    // The byte after an extended key's 0 is a scan code, and scan code 3 is no Ctrl-C.
    static bool scan_code_next = false;
    for (;;) {
        if (user_asked_to_stop())
            return KEYBOARD_BREAK;
        if (!console_key_waiting())
            continue;
        CpuRegisters registers = {};
        registers.ax = 0x0800;
        call_dos(&registers);
        const int16_t key = static_cast<int16_t>(registers.ax & 0xFF);
        const bool scan_code = scan_code_next;
        scan_code_next = !scan_code && key == 0;
        // A DOS that hands Ctrl-C over as a key (DOSBox's does) still means a stop.
        return key == CTRL_C && !scan_code ? KEYBOARD_BREAK : key;
    }
}

}  // namespace

int16_t read_keyboard()
{
    static const InputKind input = standard_input_kind();
    if (input == CONSOLE_INPUT)
        return read_console_key();
    return input == NULL_INPUT ? KEY_ESCAPE_CODE : read_input_byte();
}
