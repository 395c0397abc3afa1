// What the terminal's terminfo entry says about its keys.
#ifndef FONTSETUP_HOST_TERMINFO_KEYS_H
#define FONTSETUP_HOST_TERMINFO_KEYS_H

#include "platform/host/keyboard/key_decoder.h"

#include <string>
#include <vector>

struct TerminalKeys {
    std::vector<KeySequence> sequences;  // what the extended keys send in keypad-transmit mode
    std::string keypad_transmit_on;      // smkx: makes the keys send those sequences
    std::string keypad_transmit_off;     // rmkx
};

// Reads the entry of $TERM for the terminal on fd; empty when there is none.
TerminalKeys load_terminal_keys(int fd);

#endif
