#include "platform/platform.h"
#include "ui/keys.h"

int16_t read_key()
{
    // A character, or KEY_BREAK as the platform gives it.
    const int16_t first = read_keyboard();
    if (first != 0)
        return first;
    // Only 0 introduces an extended key: its scan code goes into the high byte.
    const int16_t second = read_keyboard();
    if (second == KEYBOARD_BREAK)
        return KEY_BREAK;
    const uint16_t scan_code = static_cast<uint16_t>(second & 0xFF);
    return static_cast<int16_t>(static_cast<uint16_t>(scan_code << 8));
}
