// Keys as DOS hands them over, so redirection behaves as DOS makes it: the console (IOCTL says so)
// is read through the BIOS; any other input (a file, NUL, a serial device) is read as bytes, and
// at its end every further key is Esc, so an unattended run always ends. At the console, Ctrl-C
// and Ctrl-Break are the user's request to stop, not DOS's ending of the program.
#include "platform/platform.h"
#include "platform/dos/break_watch.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t IS_DEVICE = 0x80;
const uint16_t IS_CONSOLE_INPUT = 0x01;
const uint16_t IS_NULL_DEVICE = 0x04;
const int16_t KEY_ESCAPE_CODE = 27;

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

// The console's keys straight from the BIOS: a DOS console call that meets Ctrl-C runs our break
// handler and then does its work again, and a read then waits for the key after the Ctrl-C
// (FreeDOS does so at random). A key without a character code gives 0, then its scan code.
int16_t read_console_key()
{
    static int16_t scan_code_next = -1;
    if (scan_code_next >= 0) {
        const int16_t scan_code = scan_code_next;
        scan_code_next = -1;
        return scan_code;
    }
    // A Ctrl-C or Ctrl-Break first in the buffer is left for user_asked_to_stop, which lets DOS
    // take it first.
    while (!user_asked_to_stop()) {
        const int32_t key = peek_bios_key();
        if (key < 0 || is_break_key(key))
            continue;
        CpuRegisters registers = {};
        call_keyboard_bios(&registers);
        const int16_t character = static_cast<int16_t>(registers.ax & 0xFF);
        if (character == 0)
            scan_code_next = static_cast<int16_t>(registers.ax >> 8);
        return character;
    }
    return KEYBOARD_BREAK;
}

}  // namespace

int16_t read_keyboard()
{
    static const InputKind input = standard_input_kind();
    if (input == CONSOLE_INPUT)
        return read_console_key();
    return input == NULL_INPUT ? KEY_ESCAPE_CODE : read_input_byte();
}
