/*
 * Builds the table of escape sequences that decode_key tries first, by looking up each extended
 * key's capability in the terminal's terminfo entry and pairing the result with a PC scan code.
 * The entry has to be loaded before the lookups, which name only the capability and not the
 * terminal.
 */
#include "platform/host/keyboard/terminfo_keys.h"

#include "platform/host/terminal/terminfo_entry.h"

namespace {

struct KeyCapability {
    const char *name;
    uint8_t scan_code;
};

// F1 to F10 are consecutive, so kf10 is 0x3B + 9 = 0x44; F11 and F12 break the run at 0x85 and
// 0x86.
const KeyCapability KEY_CAPABILITIES[] = {
    {"kcuu1", SCAN_UP},          {"kcud1", SCAN_DOWN},      {"kcub1", SCAN_LEFT},
    {"kcuf1", SCAN_RIGHT},       {"kich1", SCAN_INSERT},    {"kdch1", SCAN_DELETE},
    {"khome", SCAN_HOME},        {"kend", SCAN_END},        {"kpp", SCAN_PAGE_UP},
    {"knp", SCAN_PAGE_DOWN},     {"kf1", SCAN_F1},          {"kf2", SCAN_F1 + 1},
    {"kf3", SCAN_F1 + 2},        {"kf4", SCAN_F1 + 3},      {"kf5", SCAN_F1 + 4},
    {"kf6", SCAN_F1 + 5},        {"kf7", SCAN_F1 + 6},      {"kf8", SCAN_F1 + 7},
    {"kf9", SCAN_F1 + 8},        {"kf10", SCAN_F1 + 9},     {"kf11", SCAN_F11},
    {"kf12", SCAN_F12},
};

} // namespace

TerminalKeys load_terminal_keys(int fd)
{
    TerminalKeys keys;
    if (!load_terminfo_entry(fd))  // an unknown or missing TERM gives none
        return keys;
    // An empty or one-byte string adds nothing, so sequences may be shorter than the table.
    for (const KeyCapability &key : KEY_CAPABILITIES) {
        std::string bytes = terminfo_string(key.name);
        // Only Esc sequences: single bytes such as kbs are decoded as characters.
        if (bytes.size() > 1 && bytes[0] == '\033')
            keys.sequences.push_back(KeySequence{bytes, key.scan_code});
    }
    keys.keypad_transmit_on = terminfo_string("smkx");
    keys.keypad_transmit_off = terminfo_string("rmkx");
    return keys;
}
