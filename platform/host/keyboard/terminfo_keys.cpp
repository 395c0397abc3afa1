#include "platform/host/keyboard/terminfo_keys.h"

#include <term.h>

namespace {

struct KeyCapability {
    const char *name;
    uint8_t scan_code;
};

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

// The string capability, "" when the entry lacks it.
std::string capability(const char *name)
{
    const char *value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char *>(-1))
        return std::string();
    return value;
}

} // namespace

TerminalKeys load_terminal_keys(int fd)
{
    TerminalKeys keys;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != 0)  // 0 is OK; an unknown or missing TERM gives none
        return keys;
    for (const KeyCapability &key : KEY_CAPABILITIES) {
        std::string bytes = capability(key.name);
        // Only Esc sequences: single bytes such as kbs are decoded as characters.
        if (bytes.size() > 1 && bytes[0] == '\033')
            keys.sequences.push_back(KeySequence{bytes, key.scan_code});
    }
    keys.keypad_transmit_on = capability("smkx");
    keys.keypad_transmit_off = capability("rmkx");
    return keys;
}
