/*
 * Maps one index onto two tables: below font_count it picks a collected font, from there on a
 * companion. The space check, the copy loop and the bar share this numbering, so font_count must
 * be settled first.
 */
#include "installer/files_to_copy.h"

#include "installer/companion_files.h"
#include "installer/font_list.h"
#include "platform/platform.h"

int16_t count_files_to_copy(const RunState *state)
{
    return static_cast<int16_t>(state->font_count + COMPANION_FILE_COUNT);
}

const char *file_to_copy(const RunState *state, int16_t index)
{
    if (index < state->font_count)
        return font_names[index];
    // With 10 fonts, index 12 gives companion 2, manual.exe.
    return companion_files[index - state->font_count].name;
}

// 72 + 4 = 76 keeps every index inside target_had_file and the space check's sizes.
static_assert(MAX_FONT_FILES + COMPANION_FILE_COUNT == MOST_FILES_TO_COPY, "a run copies fonts and companions");

int32_t size_of_file_to_copy(const RunState *state, int16_t index)
{
    if (index >= state->font_count)
        return get_file_size(file_to_copy(state, index));
    return capped_file_size(font_sizes[index]);
}

void compose_copy_command(RunState *state, int16_t index)
{
    if (index < state->font_count) {
        const char *name = font_names[index];
        format_text(state->command_line, "copy %s %s\\%s >NUL", name, state->target_path, name);
        return;
    }
    format_text(state->command_line, companion_files[index - state->font_count].copy_template,
                state->target_path);
}

void compose_destination(const RunState *state, const char *name, char *buffer)
{
    // The path must not be empty, because its last character is read next.
    const int16_t length = string_length(state->target_path);
    // A root target already ends in its backslash.
    const char *separator = state->target_path[length - 1] == '\\' ? "" : "\\";
    format_text(buffer, "%s%s%s", state->target_path, separator, name);
}
