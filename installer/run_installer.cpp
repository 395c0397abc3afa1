#include "installer/run_installer.h"

#include "installer/companion_files.h"
#include "installer/font_list.h"
#include "installer/phases.h"
#include "platform/platform.h"
#include "ui/screen_painting.h"

namespace {

const char TOO_MANY_FONTS_LINE[] = "ERROR! More than 72 font files found!";

char first_search_pattern[6] = "*.sfs";

// The program's path comes from outside: keep what fits and never write past the buffer.
void copy_program_path(char *target, int16_t size, const char *source)
{
    int16_t length = 0;
    while (source != nullptr && source[length] != '\0' && length < size - 1) {
        target[length] = source[length];
        ++length;
    }
    target[length] = '\0';
}

uint16_t drive_of_letter(char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return static_cast<uint16_t>(letter - ('A' - 1));
    return static_cast<uint16_t>(static_cast<uint8_t>(letter) - ('a' - 1));
}

// Takes the program's directory and drive from its path, where the path names them.
void find_program_directory(RunState *state)
{
    char *last_backslash = find_last_char(state->program_path, '\\');
    if (last_backslash == nullptr)
        return;
    // A root keeps its backslash: "A:" alone would leave the drive in whatever directory it was.
    const bool is_root = last_backslash == state->program_path || last_backslash[-1] == ':';
    if (is_root)
        last_backslash[1] = '\0';
    else
        last_backslash[0] = '\0';
    copy_string(state->program_dir, state->program_path);

    const char *colon = find_first_char(state->program_path, ':');
    if (colon != nullptr && colon != state->program_path)
        state->program_drive = drive_of_letter(colon[-1]);
}

// 1 when every companion file lies in the current directory; otherwise the failure ending shows.
int16_t companion_files_present()
{
    for (int16_t index = 0; index < COMPANION_FILE_COUNT; ++index) {
        if (test_file(companion_files[index].name) != 0) {
            show_failure_ending(companion_files[index].missing_line);
            return 0;
        }
    }
    return 1;
}

}  // namespace

int16_t list_font_files(RunState *state)
{
    // The pattern is put back before every search: collect_font_names leaves "*.dss" in it, and
    // a second run in the same process (the tests make many) would search for .dss files twice.
    copy_string(first_search_pattern, "*.sfs");
    state->font_count = collect_font_names(first_search_pattern);
    if (state->font_count != FONT_LIST_TOO_MANY)
        return 0;
    return show_failure_ending(TOO_MANY_FONTS_LINE);
}

int16_t run_installer(int16_t argument_count, char **argument_vector)
{
    RunState state;
    fill_bytes(&state, 0, sizeof state);
    copy_program_path(state.program_path, sizeof state.program_path,
                      argument_count > 0 ? argument_vector[0] : nullptr);
    state.program_drive = get_current_drive();
    get_current_directory(state.program_dir, sizeof state.program_dir);
    find_program_directory(&state);

    show_title_screen();
    state.drive_readback = set_current_drive(state.program_drive);
    change_directory(state.program_dir);
    if (!companion_files_present() || list_font_files(&state))
        return 1;

    state.ask_again = 1;
    if (select_target(&state))
        return 1;
    run_copy_phase(&state);
    return 1;
}
