#include "platform/dos/break_watch.h"

#include "platform/dos/real_mode_calls.h"

namespace {

const uint8_t CTRL_C = 3;

void take_bios_keys()
{
    while (peek_bios_key() >= 0) {
        CpuRegisters registers = {};
        call_keyboard_bios(&registers);
    }
}

// DOS keeps a Ctrl-Break of its own until it next looks for a break; function 0Bh looks, and hands
// it to our break handler.
void let_dos_look_for_break()
{
    CpuRegisters registers = {};
    registers.ax = 0x0B00;
    call_dos(&registers);
}

// Ctrl-C (ASCII 3) or Ctrl-Break (the BIOS stores it as 0000h) first in the buffer.
bool break_key_waiting()
{
    const int32_t key = peek_bios_key();
    return key == 0 || (key > 0 && (key & 0xFF) == CTRL_C);
}

}  // namespace

bool user_asked_to_stop()
{
    let_dos_look_for_break();
    if (take_bios_break_flag() || break_key_waiting())
        break_seen = 1;
    if (!break_seen)
        return false;
    // Nothing of the break may show at the next DOS prompt.
    take_bios_keys();
    let_dos_look_for_break();
    take_bios_keys();
    return true;
}
