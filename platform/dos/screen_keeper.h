// The text screen kept across what DOS and the command interpreter print over it.
#ifndef FONTSETUP_PLATFORM_DOS_SCREEN_KEEPER_H
#define FONTSETUP_PLATFORM_DOS_SCREEN_KEEPER_H

#include <stdint.h>

#include "platform/dos/real_mode_calls.h"

// From now on DOS's critical-error prompts ("Abort, Retry, Fail?") still ask the user, through
// the handler that was in force, and the screen and cursor are put back once they are answered.
// Abort becomes Fail where DOS allows it, so that SETUP ends as it ends on any failed disk call.
extern "C" void keep_screen_across_critical_errors();

// Nonzero while a child runs: its critical errors go to the handler in force unchanged.
extern "C" volatile uint8_t child_running;

// Saves the screen and the cursor; give_back_text_screen() puts them back. Meanwhile a
// critical-error prompt leaves its text for give_back_text_screen() to undo.
extern "C" void hold_text_screen();
extern "C" void give_back_text_screen();

// call_dos for a call that may reach a disk: what DOS asks there ("Insert diskette for drive B:",
// which is no critical error, or "Not ready reading drive A") goes from the screen once answered.
inline int16_t call_dos_on_disk(CpuRegisters *registers)
{
    hold_text_screen();
    const int16_t carry = call_dos(registers);
    give_back_text_screen();
    return carry;
}

#endif
