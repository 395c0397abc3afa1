#include "installer/phases.h"
#include "platform/platform.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_prompt.h"
#include "ui/screen_painting.h"

namespace {

const char DRIVE_PROMPT[] = "Enter fix drive designator to install 7Q fonts: ";
const char DIRECTORY_PROMPT[] = "Enter directory name to install 7Q fonts: ";
const int16_t PROMPT_ROW = 10;
const int16_t KEY_LOWER_Q = 'q';
const int16_t KEY_UPPER_Q = 'Q';
const int16_t KEY_LOWER_I = 'i';
const int16_t KEY_UPPER_I = 'I';

bool is_quit_key(int16_t key)
{
    return key == KEY_LOWER_Q || key == KEY_UPPER_Q || key == KEY_BREAK;
}

// 1 when the typed drive exists and is now current; target_path then reads "X:\".
int16_t accept_drive(RunState *state)
{
    // A gives 1; an emptied field's NUL gives -64, which no drive has.
    state->target_drive = static_cast<int16_t>(static_cast<int8_t>(state->target_path[0]) - ('A' - 1));
    // Setting the drive answers with the count of drive letters and says nothing of a drive that
    // does not exist, so that answer is overwritten at once by the drive read back.
    state->drive_readback = set_current_drive(static_cast<uint16_t>(state->target_drive));
    state->drive_readback = get_current_drive();
    if (state->drive_readback != state->target_drive)
        return 0;
    copy_string(state->target_path + 1, ":\\");
    return 1;
}

// 0 once a drive is accepted, 1 when the run has ended.
int16_t select_drive(RunState *state)
{
    // ask_again holds the bad-drive question's key. The loop does not test it: a question
    // answered with key value 0 must ask again too.
    for (;;) {
        copy_string(state->target_path, "C");
        set_text_position(PROMPT_ROW, 14);
        write_text(DRIVE_PROMPT);
        state->edit_result = edit_field(PROMPT_ROW, 62, state->target_path, 1);
        if (state->edit_result == EDIT_CANCEL) {
            // Nothing has changed yet, so there is nothing to make current again.
            message_prompt(PROMPT_ABORTED);
            return 1;
        }
        if (accept_drive(state)) {
            state->ask_again = 0;
            return 0;
        }
        state->ask_again = message_prompt(PROMPT_BAD_DRIVE);
        if (is_quit_key(state->ask_again))
            return show_quit_ending(state);
    }
}

// Makes the absent target directory and enters it; a directory that cannot be entered ends the run.
int16_t make_target_directory(RunState *state)
{
    state->made_target_directory = make_directory(state->target_path) == 0 ? 1 : 0;
    if (change_directory(state->target_path) == 0)
        return 0;
    char error_line[80];
    format_text(error_line, "ERROR! Cannot create directory %s!", state->target_path);
    return end_unfinished_install(state, error_line);
}

// 0 once the target directory is settled, 1 when the run has ended.
int16_t select_directory(RunState *state)
{
    state->ask_again = 1;
    for (;;) {
        copy_string(state->dir_name, "KFONT");
        set_text_position(PROMPT_ROW, 10);
        write_text(DIRECTORY_PROMPT);
        state->edit_result = edit_field(PROMPT_ROW, 52, state->dir_name, 20);
        if (state->edit_result == EDIT_CANCEL)
            return show_quit_ending(state);
        copy_string(state->target_path + 3, state->dir_name);
        if (change_directory(state->target_path) != 0) {
            state->ask_again = 0;
            return make_target_directory(state);
        }
        // ask_again holds the answer's key until it is settled: every key but the quit and the
        // install keys, Enter and Esc among them, asks for the directory again.
        state->ask_again = message_prompt(PROMPT_DIR_EXISTS);
        if (is_quit_key(state->ask_again))
            return show_quit_ending(state);
        if (state->ask_again == KEY_LOWER_I || state->ask_again == KEY_UPPER_I) {
            state->ask_again = 0;
            return 0;
        }
    }
}

}  // namespace

int16_t select_target(RunState *state)
{
    if (select_drive(state))
        return 1;
    return select_directory(state);
}
