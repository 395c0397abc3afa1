#include "installer/font_list.h"

#include "platform/platform.h"

char font_names[MAX_FONT_FILES][FONT_NAME_SLOT];
uint32_t font_sizes[MAX_FONT_FILES];

namespace {

const int16_t NAME_FIELD_SIZE = 13;

// Every byte of the field, the NUL and what follows it included; only A-Z change.
void lower_case_name_field(char *name_field)
{
    for (int16_t index = 0; index < NAME_FIELD_SIZE; ++index) {
        if (name_field[index] >= 'A' && name_field[index] <= 'Z')
            name_field[index] = static_cast<char>(name_field[index] + 32);
    }
}

// Records the matches of pattern from entry count on; the new count, or FONT_LIST_TOO_MANY.
int16_t record_matches(const char *pattern, int16_t count)
{
    SearchRecord record;
    int16_t result = start_directory_search(pattern, 0, &record);
    while (result == 0) {
        if (count == MAX_FONT_FILES)
            return FONT_LIST_TOO_MANY;
        lower_case_name_field(record.name);
        copy_bytes(font_names[count], record.name, NAME_FIELD_SIZE);
        font_sizes[count] = record.size;
        ++count;
        result = continue_directory_search(&record);
    }
    return count;
}

}  // namespace

int16_t collect_font_names(char *pattern_buffer)
{
    const int16_t count = record_matches(pattern_buffer, 0);
    copy_string(pattern_buffer, "*.dss");
    if (count == FONT_LIST_TOO_MANY)
        return count;
    return record_matches(pattern_buffer, count);
}
