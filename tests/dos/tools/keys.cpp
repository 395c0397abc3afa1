// KEYS.COM: puts the keys its command tail spells into the BIOS keyboard buffer, where the
// next program reads them as typed. The tail cannot hold <, > or | (DOS redirections), so:
//   ~E Enter   ~X Esc   ~B Backspace   ~T Tab   ~S space   ~~ a tilde
//   ~L Left    ~R Right ~I Insert      ~D Delete
//   ~#HH an extended key with scan code HH (hex)   ~$HH the character with code HH (hex)
// Every other character is itself. Exit status 0, or 1 when the tail is malformed or the
// buffer (15 keys) is full.
#include "platform/dos/real_mode_calls.h"
#include "tests/dos/tools/tool_support.h"

namespace {

struct NamedKey {
    char name;
    uint16_t scan_and_character;
};

const NamedKey NAMED_KEYS[] = {
    {'E', 0x1C0D}, {'X', 0x011B}, {'B', 0x0E08}, {'T', 0x0F09}, {'S', 0x3920}, {'~', 0x297E},
    {'L', 0x4B00}, {'R', 0x4D00}, {'I', 0x5200}, {'D', 0x5300},
};

int16_t hex_digit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

int16_t hex_byte(const char *digits)
{
    int16_t high = hex_digit(digits[0]);
    int16_t low = high < 0 ? -1 : hex_digit(digits[1]);
    return low < 0 ? -1 : static_cast<int16_t>(high * 16 + low);
}

bool push_key(uint16_t scan_and_character)
{
    CpuRegisters registers = {};
    registers.ax = 0x0500;
    registers.cx = scan_and_character;
    call_keyboard_bios(&registers);
    return (registers.ax & 0xFF) == 0;
}

// Decodes the key at text into *key and returns the characters it took, 0 when malformed.
int16_t decode_key(const char *text, uint16_t *key)
{
    if (text[0] != '~') {
        *key = static_cast<uint8_t>(text[0]);
        return 1;
    }
    if (text[1] == '#' || text[1] == '$') {
        int16_t value = hex_byte(text + 2);
        if (value < 0)
            return 0;
        *key = text[1] == '#' ? static_cast<uint16_t>(value << 8) : static_cast<uint16_t>(value);
        return 4;
    }
    for (const NamedKey &named : NAMED_KEYS) {
        if (named.name == text[1]) {
            *key = named.scan_and_character;
            return 2;
        }
    }
    return 0;
}

}  // namespace

extern "C" int16_t dos_main()
{
    char tail[TAIL_SIZE];
    read_command_tail(tail);
    const char *text = tail;
    while (*text == ' ')
        ++text;
    while (*text != '\0') {
        uint16_t key = 0;
        int16_t used = decode_key(text, &key);
        if (used == 0 || !push_key(key))
            return 1;
        text += used;
    }
    return 0;
}
