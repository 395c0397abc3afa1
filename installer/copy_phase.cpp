#include "installer/companion_files.h"
#include "installer/font_list.h"
#include "installer/phases.h"
#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/screen_painting.h"
#include "ui/text_runs.h"

namespace {

const int16_t BAR_ROW = 10;
const int16_t INSTALLING_ROW = 5;
const int16_t INSTALLING_PREFIX_LENGTH = 21;
const uint8_t CELL_TO_COPY = 219;
const char CELL_COPIED[] = "\xB0";
const char COMPLETED_TEXT[] = "Installation completed!  Run FNX to download fonts";
const char TOO_MANY_FONTS_LINE[] = "ERROR! More than 72 font files found!";

char installing_text[59] = "Installing fonts to  ";
char first_search_pattern[6] = "*.sfs";

// The first file whose copy did not arrive whole, upper-cased; empty while every copy arrived.
struct CopyCheck {
    char first_failed_name[FONT_NAME_SLOT];
};

void upper_case(char *text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
    }
}

// A copy counts when the interpreter reported no failure and the destination has the size of the
// source in the current directory; the size alone would pass a failed copy over an old file.
void check_copy(const RunState *state, const char *name, int16_t command_result, CopyCheck *check)
{
    char destination[80];
    const int16_t length = string_length(state->target_path);
    // A root target already ends in its backslash.
    const char *separator = state->target_path[length - 1] == '\\' ? "" : "\\";
    format_text(destination, "%s%s%s", state->target_path, separator, name);
    const int32_t source_size = get_file_size(name);
    if (command_result == COMMAND_DONE && source_size >= 0 && get_file_size(destination) == source_size)
        return;
    if (check->first_failed_name[0] == '\0') {
        copy_string(check->first_failed_name, name);
        upper_case(check->first_failed_name);
    }
}

void mark_cell(const RunState *state, int16_t cell)
{
    set_text_position(BAR_ROW, static_cast<int16_t>(state->bar_column + cell));
    write_text(CELL_COPIED);
}

void paint_progress_bar(RunState *state)
{
    const int16_t cells = static_cast<int16_t>(state->font_count + COMPANION_FILE_COUNT);
    make_character_run(state->progress_bar, CELL_TO_COPY, cells);
    copy_string(installing_text + INSTALLING_PREFIX_LENGTH, state->target_path);
    print_centered(installing_text, ' ', INSTALLING_ROW);
    state->bar_column = print_centered(state->progress_bar, ' ', BAR_ROW);
    draw_bar_frame(BAR_ROW, static_cast<int16_t>(state->bar_column - 1), cells);
    set_text_position(BAR_ROW, state->bar_column);
}

// Runs the copy in command_line, checks it and marks its cell; false when the user interrupted it.
bool copy_one_file(RunState *state, const char *name, int16_t cell, CopyCheck *check)
{
    const int16_t result = run_command_line(state->command_line);
    if (result == COMMAND_INTERRUPTED)
        return false;
    check_copy(state, name, result, check);
    mark_cell(state, cell);
    return true;
}

// False when the user interrupted a copy; no further copy is started then.
bool copy_files(RunState *state, CopyCheck *check)
{
    for (int16_t index = 0; index < state->font_count; ++index) {
        const char *name = font_names[index];
        format_text(state->command_line, "copy %s %s\\%s >NUL", name, state->target_path, name);
        if (!copy_one_file(state, name, index, check))
            return false;
    }
    for (int16_t index = 0; index < COMPANION_FILE_COUNT; ++index) {
        const CompanionFile *companion = &companion_files[index];
        format_text(state->command_line, companion->copy_template, state->target_path);
        if (!copy_one_file(state, companion->name, static_cast<int16_t>(state->font_count + index), check))
            return false;
    }
    return true;
}

void show_completion_screen(const RunState *state)
{
    set_text_mode(TEXT_MODE_COLOUR_80X25);
    set_background_colour(COLOUR_BLUE);
    clear_screen();
    set_background_colour(COLOUR_CYAN);
    set_text_colour(COLOUR_BLACK);
    print_centered(COMPLETED_TEXT, ' ', 1);
    set_background_colour(COLOUR_BLUE);
    set_current_drive(static_cast<uint16_t>(state->target_drive));
    change_directory(state->target_path);
}

}  // namespace

int16_t run_copy_phase(RunState *state)
{
    state->drive_readback = set_current_drive(state->program_drive);
    change_directory(state->program_dir);
    // The pattern is put back before every search: collect_font_names leaves "*.dss" in it, and
    // a second run in the same process (the tests make many) would search for .dss files twice.
    copy_string(first_search_pattern, "*.sfs");
    state->font_count = collect_font_names(first_search_pattern);
    if (state->font_count == FONT_LIST_TOO_MANY)
        return show_failure_ending(TOO_MANY_FONTS_LINE);

    paint_progress_bar(state);
    CopyCheck check;
    check.first_failed_name[0] = '\0';
    if (!copy_files(state, &check))
        return show_quit_ending(state);
    if (check.first_failed_name[0] != '\0') {
        char error_line[80];
        format_text(error_line, "ERROR! File %s not copied!", check.first_failed_name);
        return show_failure_ending(error_line);
    }
    show_completion_screen(state);
    return 1;
}
