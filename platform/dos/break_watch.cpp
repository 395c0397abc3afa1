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

}  // namespace

bool is_break_key(int32_t key)
{
    return key == 0 || (key > 0 && (key & 0xFF) == CTRL_C);
}

bool user_asked_to_stop()
{
    // DOS looks first, with 0Bh, which never waits: FreeDOS takes a Ctrl-C out of the keyboard
    // buffer at any call and keeps it as a break of its own, which only a console call hands to
    // our break handler; and its keyboard handler tells it of a Ctrl-C at once, so that a Ctrl-C
    // taken from the buffer before DOS takes it would leave DOS waiting for it in a read.
    let_dos_look_for_break();
    if (take_bios_break_flag() || is_break_key(peek_bios_key()))
        break_seen = 1;
    if (!break_seen)
        return false;
    // Nothing of the break may show at the next DOS prompt: DOS takes what it knows of, then the
    // keys still waiting go.
    let_dos_look_for_break();
    take_bios_keys();
    return true;
}
