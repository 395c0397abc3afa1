// The state of one run, owned by run_installer and handed to its phases (installer/phases.h).
#ifndef FONTSETUP_INSTALLER_RUN_STATE_H
#define FONTSETUP_INSTALLER_RUN_STATE_H

#include <stdint.h>

// Font files and companion files: the most one run copies.
const int16_t MOST_FILES_TO_COPY = 76;

struct RunState {
    char program_path[80];    // the first argument, cut at its last backslash: the program's directory
    char program_dir[80];     // the directory the run works from
    uint16_t program_drive;   // the drive the run works from, 1 = A
    char dir_name[30];        // the directory-name field, at most 20 characters
    char target_path[34];     // the drive-letter field, then the target's full path, e.g. C:\KFONT
    int16_t target_drive;     // the typed letter's code less 64
    uint16_t drive_readback;  // the current drive read back after setting target_drive; each
                              // set_current_drive's answer lands here too and is never read
    int16_t ask_again;        // 1 while a prompt loop repeats, 0 when done, else the key of a question
    int16_t edit_result;      // EDIT_ACCEPT or EDIT_CANCEL of the last edit
    int16_t font_count;       // names recorded in font_names
    int16_t bar_column;       // column of the progress bar's first cell
    char command_line[80];    // one composed copy command
    char progress_bar[80];    // font_count + 4 full blocks
    int16_t made_target_directory;  // 1 when this run made the target directory
    // 1 for each file to copy (fonts, then companions) that the target held before the copies.
    int8_t target_had_file[MOST_FILES_TO_COPY];
};

#endif
