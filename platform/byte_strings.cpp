// Byte-string operations shared by both back-ends: plain loops, so the freestanding DOS build
// needs no C library and the host build runs the very same code.
#include "platform/platform.h"

#include <stdarg.h>

// Copies the NUL too, so the target needs one byte more than the text's length.
char *copy_string(char *target, const char *source)
{
    char *out = target;
    while ((*out++ = *source++) != '\0') {
    }
    return target;
}

int16_t string_length(const char *text)
{
    int16_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

// The match is tested before the end, so searching for NUL finds the terminator.
char *find_first_char(const char *text, char wanted)
{
    for (;; ++text) {
        if (*text == wanted)
            return const_cast<char *>(text);
        if (*text == '\0')
            return nullptr;
    }
}

// Each match replaces the one before: in A:\X\Y.EXE the second backslash wins.
char *find_last_char(const char *text, char wanted)
{
    const char *found = nullptr;
    for (;; ++text) {
        if (*text == wanted)
            found = text;
        if (*text == '\0')
            return const_cast<char *>(found);
    }
}

void fill_bytes(void *target, uint8_t value, uint16_t count)
{
    uint8_t *out = static_cast<uint8_t *>(target);
    while (count-- > 0)
        *out++ = value;
}

// Copies upward, so an overlapping target must not start above the source.
void copy_bytes(void *target, const void *source, uint16_t count)
{
    uint8_t *out = static_cast<uint8_t *>(target);
    const uint8_t *in = static_cast<const uint8_t *>(source);
    while (count-- > 0)
        *out++ = *in++;
}

// Replaces each %s in turn and copies every other character as it stands, a lone % included. The
// buffer must hold the result and its NUL; the count returned leaves the NUL out, so fnx.exe's
// copy template with C:\KFONT gives 34.
int16_t format_text(char *buffer, const char *pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    char *out = buffer;
    while (*pattern != '\0') {
        if (pattern[0] == '%' && pattern[1] == 's') {
            const char *argument = va_arg(arguments, const char *);
            while (*argument != '\0')
                *out++ = *argument++;
            pattern += 2;
        } else {
            *out++ = *pattern++;
        }
    }
    *out = '\0';
    va_end(arguments);
    return static_cast<int16_t>(out - buffer);
}
