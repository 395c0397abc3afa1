#include "installer/files_to_copy.h"
#include "installer/phases.h"
#include "installer/space_check.h"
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
const char NO_INTERPRETER_LINE[] = "ERROR! Cannot run the command interpreter!";

char installing_text[59] = "Installing fonts to  ";

enum CopyOutcome { COPY_ARRIVED, COPY_FAILED, COPY_NOT_STARTED, COPY_INTERRUPTED };

void upper_case(char *text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
    }
}

// A copy counts when the interpreter reported no failure and the destination has the size of the
// source in the current directory. A new file that did not arrive whole, its copy failed or
// stopped by the user, is deleted again (DOS's COPY can leave one truncated, or sized but without
// its data); a file the target held before the copies is never deleted.
CopyOutcome copy_file(RunState *state, int16_t index)
{
    const char *name = file_to_copy(state, index);
    char destination[80];
    compose_destination(state, name, destination);
    compose_copy_command(state, index);
    const int16_t result = run_command_line(state->command_line);
    if (result == COMMAND_NOT_STARTED)
        return COPY_NOT_STARTED;
    const int32_t source_size = get_file_size(name);
    const bool whole = source_size >= 0 && get_file_size(destination) == source_size;
    if (result == COMMAND_DONE && whole)
        return COPY_ARRIVED;
    const bool interrupted = result == COMMAND_INTERRUPTED;
    if (!(interrupted && whole) && !state->target_had_file[index])
        delete_file(destination);
    return interrupted ? COPY_INTERRUPTED : COPY_FAILED;
}

void mark_cell(const RunState *state, int16_t cell)
{
    set_text_position(BAR_ROW, static_cast<int16_t>(state->bar_column + cell));
    write_text(CELL_COPIED);
}

void paint_progress_bar(RunState *state)
{
    const int16_t cells = count_files_to_copy(state);
    make_character_run(state->progress_bar, CELL_TO_COPY, cells);
    copy_string(installing_text + INSTALLING_PREFIX_LENGTH, state->target_path);
    print_centered(installing_text, ' ', INSTALLING_ROW);
    state->bar_column = print_centered(state->progress_bar, ' ', BAR_ROW);
    draw_bar_frame(BAR_ROW, static_cast<int16_t>(state->bar_column - 1), cells);
    set_text_position(BAR_ROW, state->bar_column);
}

// Copies until the first copy that fails: every later copy onto a failing target only adds damage.
// A copy the user interrupted ends the run as Q at a question does. 1 when every file arrived,
// else an ending has been shown and 0 returned.
int16_t copy_files(RunState *state)
{
    for (int16_t index = 0; index < count_files_to_copy(state); ++index) {
        const CopyOutcome outcome = copy_file(state, index);
        if (outcome == COPY_INTERRUPTED) {
            remove_made_target_directory(state);
            show_quit_ending(state);
            return 0;
        }
        if (outcome == COPY_NOT_STARTED) {
            end_unfinished_install(state, NO_INTERPRETER_LINE);
            return 0;
        }
        if (outcome == COPY_FAILED) {
            char name[14];
            copy_string(name, file_to_copy(state, index));
            upper_case(name);
            char error_line[80];
            format_text(error_line, "ERROR! File %s not copied!", name);
            end_unfinished_install(state, error_line);
            return 0;
        }
        mark_cell(state, index);
    }
    return 1;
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
    paint_progress_bar(state);
    if (!target_has_room(state)) {
        char error_line[80];
        char drive[2] = {state->target_path[0], '\0'};
        format_text(error_line, "ERROR! Not enough space on drive %s:!", drive);
        return end_unfinished_install(state, error_line);
    }
    if (copy_files(state))
        show_completion_screen(state);
    return 1;
}
