#include "platform/dos/environment.h"

#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t PSP_ENVIRONMENT_SEGMENT = 0x2C;

uint16_t environment_segment()
{
    uint16_t segment = 0;
    copy_from_far(&segment, data_segment(), PSP_ENVIRONMENT_SEGMENT, sizeof segment);
    return segment;
}

char environment_byte(uint16_t offset)
{
    char byte = 0;
    copy_from_far(&byte, environment_segment(), offset, 1);
    return byte;
}

// Copies the string at offset, cut to size - 1 characters, and returns the offset after its NUL.
uint16_t read_environment_string(uint16_t offset, char *buffer, int16_t size)
{
    int16_t length = 0;
    for (char byte; (byte = environment_byte(offset++)) != '\0';) {
        if (length < size - 1)
            buffer[length++] = byte;
    }
    buffer[length] = '\0';
    return offset;
}

bool starts_with(const char *text, const char *prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != *prefix)
            return false;
    }
    return true;
}

// True when the NAME=value string variable names the same variable as entry.
bool has_name_of(const char *variable, const char *entry)
{
    for (; *variable == *entry; ++variable, ++entry) {
        if (*entry == '=')
            return true;
        if (*entry == '\0')
            return false;
    }
    return false;
}

}  // namespace

bool find_environment_value(const char *name, char *buffer, int16_t size)
{
    char entry[256];
    int16_t name_length = string_length(name);
    for (uint16_t offset = 0;;) {
        offset = read_environment_string(offset, entry, sizeof entry);
        if (entry[0] == '\0')
            return false;
        if (starts_with(entry, name) && entry[name_length] == '=') {
            const char *value = entry + name_length + 1;
            int16_t length = 0;
            for (; value[length] != '\0' && length < size - 1; ++length)
                buffer[length] = value[length];
            buffer[length] = '\0';
            return true;
        }
    }
}

bool copy_environment_with(const char *entry, char *block, int16_t size)
{
    int16_t length = 0;
    for (uint16_t offset = 0; environment_byte(offset) != '\0';) {
        int16_t start = length;
        char byte;
        do {
            if (length == size)
                return false;
            byte = environment_byte(offset++);
            block[length++] = byte;
        } while (byte != '\0');
        if (has_name_of(block + start, entry))
            length = start;
    }
    int16_t entry_length = string_length(entry);
    if (length + entry_length + 2 > size)
        return false;
    copy_string(block + length, entry);
    block[length + entry_length + 1] = '\0';
    return true;
}

void read_program_path(char *buffer, int16_t size)
{
    char entry[256];
    uint16_t offset = 0;
    do {
        offset = read_environment_string(offset, entry, sizeof entry);
    } while (entry[0] != '\0');
    uint16_t extra_strings = 0;
    copy_from_far(&extra_strings, environment_segment(), offset, sizeof extra_strings);
    buffer[0] = '\0';
    if (extra_strings >= 1)
        read_environment_string(static_cast<uint16_t>(offset + 2), buffer, size);
}
