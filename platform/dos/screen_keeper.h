// The text screen kept across what DOS and the command interpreter print over it.
#ifndef FONTSETUP_PLATFORM_DOS_SCREEN_KEEPER_H
#define FONTSETUP_PLATFORM_DOS_SCREEN_KEEPER_H

// From now on DOS's critical-error prompts ("Abort, Retry, Fail?") still ask the user, through
// the handler that was in force, and the screen and cursor are put back once they are answered.
extern "C" void keep_screen_across_critical_errors();

// Saves the screen and the cursor; give_back_text_screen() puts them back. Meanwhile a
// critical-error prompt leaves its text for give_back_text_screen() to undo.
extern "C" void hold_text_screen();
extern "C" void give_back_text_screen();

#endif
