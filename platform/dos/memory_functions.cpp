// The four functions GCC may call on its own even in a freestanding program.
#include <stddef.h>

#include "platform/platform.h"

extern "C" {

void *memcpy(void *target, const void *source, size_t count)
{
    // The count is cut to 16 bits, so 65536 would be passed on as 0.
    copy_bytes(target, source, static_cast<uint16_t>(count));
    return target;
}

void *memset(void *target, int value, size_t count)
{
    fill_bytes(target, static_cast<uint8_t>(value), static_cast<uint16_t>(count));
    return target;
}

void *memmove(void *target, const void *source, size_t count)
{
    uint8_t *out = static_cast<uint8_t *>(target);
    const uint8_t *in = static_cast<const uint8_t *>(source);
    if (out <= in)
        return memcpy(target, source, count);
    // The target lies above the source, so bytes go from the last down. Upward, an overlap would
    // destroy source bytes before they are read: with out = in + 1, writing out[0] overwrites
    // in[1].
    while (count-- > 0)
        out[count] = in[count];
    return target;
}

int memcmp(const void *left, const void *right, size_t count)
{
    const uint8_t *a = static_cast<const uint8_t *>(left);
    const uint8_t *b = static_cast<const uint8_t *>(right);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

}
