/*
 * Reads the DOS environment block byte by byte through far copies, since the block lies outside
 * the program's own segment, and builds changed copies of it for child programs. The helpers that
 * read or skip a string return the offset just past its NUL, so callers walk from 0 until they
 * meet the empty string that closes the list. The program's own block is never written; a changed
 * variable goes into a newly allocated block.
 */
#include "platform/dos/environment.h"

#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

namespace {

const uint16_t PSP_ENVIRONMENT_SEGMENT = 0x2C;

uint16_t environment_segment()
{
    uint16_t segment = 0;
    // In a COM program the PSP opens the data segment, so the word lies at this offset from
    // data_segment().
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
        // Bytes that do not fit are still consumed, so the returned offset is right even for a cut
        // string.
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

// The offset just past the NUL of the string at offset.
uint16_t skip_environment_string(uint16_t offset)
{
    while (environment_byte(offset++) != '\0') {
    }
    return offset;
}

// True when the environment string at offset names the same variable as entry ("NAME=value").
bool has_name_of(uint16_t offset, const char *entry)
{
    // Both strings are walked while they agree, so reaching '=' means equal names; PATHX= against
    // PATH= parts at the X.
    for (char byte; (byte = environment_byte(offset)) == *entry; ++offset, ++entry) {
        if (byte == '=')
            return true;
        if (byte == '\0')
            return false;
    }
    return false;
}

// A DOS memory block of paragraphs: its segment, or 0 when DOS has none that large.
uint16_t allocate_paragraphs(uint16_t paragraphs)
{
    CpuRegisters registers = {};
    registers.ax = 0x4800;
    registers.bx = paragraphs;
    return call_dos(&registers) == 0 ? registers.ax : 0;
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

uint16_t make_environment_with(const char *entry)
{
    uint16_t used = 0;
    while (environment_byte(used) != '\0')
        used = skip_environment_string(used);
    const int16_t entry_size = static_cast<int16_t>(string_length(entry) + 1);
    // A string about to be replaced is counted too, so the size is an upper bound. Adding 15
    // rounds up to whole paragraphs: 20 bytes used and a 4-byte entry give 40 / 16 = 2, which is
    // 32 bytes for the 25 needed.
    const uint16_t segment = allocate_paragraphs(static_cast<uint16_t>((used + entry_size + 1 + 15) / 16));
    if (segment == 0)
        return 0;
    uint16_t length = 0;
    for (uint16_t offset = 0; offset < used;) {
        const uint16_t next = skip_environment_string(offset);
        if (!has_name_of(offset, entry)) {
            // length falls behind offset once a string is left out, which closes the gap.
            copy_between_segments(segment, length, environment_segment(), offset, next - offset);
            length += next - offset;
        }
        offset = next;
    }
    copy_to_far(segment, length, entry, static_cast<uint16_t>(entry_size));
    const char closing = '\0';
    copy_to_far(segment, static_cast<uint16_t>(length + entry_size), &closing, 1);
    return segment;
}

void read_program_path(char *buffer, int16_t size)
{
    char entry[256];
    uint16_t offset = 0;
    do {
        offset = read_environment_string(offset, entry, sizeof entry);
    } while (entry[0] != '\0');
    // After the closing NUL comes a word counting further strings; the path is the first of them,
    // 2 bytes on.
    uint16_t extra_strings = 0;
    copy_from_far(&extra_strings, environment_segment(), offset, sizeof extra_strings);
    buffer[0] = '\0';
    if (extra_strings >= 1)
        read_environment_string(static_cast<uint16_t>(offset + 2), buffer, size);
}
