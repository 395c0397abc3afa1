// The user's Ctrl-C and Ctrl-Break, seen wherever they land: in SETUP, in the child that runs a
// copy, or still waiting in the BIOS keyboard buffer.
#ifndef FONTSETUP_PLATFORM_DOS_BREAK_WATCH_H
#define FONTSETUP_PLATFORM_DOS_BREAK_WATCH_H

#include <stdint.h>

extern "C" {
// Ctrl-C found by DOS in one of our calls is noted rather than ending the program.
void take_over_break();
// Around a child's run: a Ctrl-C typed meanwhile is noted even when the child takes it.
void watch_keyboard_for_break();
void stop_watching_keyboard();
int16_t take_bios_break_flag();
int32_t peek_bios_key();
extern volatile uint8_t break_seen;
}

// True once the user has asked to stop: a break noted, the BIOS's Ctrl-Break flag, or a Ctrl-C or
// Ctrl-Break first in the keyboard buffer. The keys then waiting are taken, so that none of them
// shows at the next DOS prompt.
bool user_asked_to_stop();

#endif
