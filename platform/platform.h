// The one interface between the installer and the machine it runs on.
// installer/ and ui/ call nothing else; each back-end (host/, dos/) supplies all of it, each
// section below in a file of the section's name: text_screen.cpp, keyboard.cpp,
// standard_output.cpp, drives_and_directories.cpp, file_search.cpp, free_space.cpp,
// command_interpreter.cpp (the host keeps them in its folders by concern); the byte strings are one shared byte_strings.cpp.
#ifndef FONTSETUP_PLATFORM_H
#define FONTSETUP_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

// ---- Text screen: 80x25 cells, rows and columns counted from 1 ----

const int16_t SCREEN_ROWS = 25;
const int16_t SCREEN_COLUMNS = 80;
const int16_t TEXT_MODE_COLOUR_80X25 = 3;  // the PC's colour text mode of that size

int16_t set_text_mode(int16_t mode);             // only mode 3: clears to blanks on black, colours 7/0, position (1,1)
int16_t set_text_colour(int16_t colour);         // 0-15, for text written afterwards
int16_t set_background_colour(int16_t colour);   // 0-7, for text written and screens cleared afterwards
int16_t clear_screen();                          // every cell a blank in the colours in force
int16_t set_text_position(int16_t row, int16_t column);  // the visible cursor follows
int16_t write_text(const char *text);            // past column 80 goes on at column 1 of the next row; never scrolls

// ---- Keyboard ----

// Waits for one key without echo: its character code 0-255; a key without one gives 0, then its scan code.
// Keys redirected from a file or a pipe come byte for byte; past the end of it every key is Esc (27).
int16_t read_keyboard();

// What read_keyboard gives instead of a key when the user asked to stop the run while it waited:
// Ctrl-C or Ctrl-Break on DOS, SIGINT on the host.
const int16_t KEYBOARD_BREAK = -1;

// ---- Standard output: only bells ever go there ----

int16_t write_standard_output(const char *text);

// ---- Drives and directories; drive numbers count from 1 = A ----

uint16_t get_current_drive();
uint16_t set_current_drive(uint16_t drive);      // a drive that does not exist changes nothing; returns the count of drive letters
char *get_current_directory(char *buffer, int16_t max_length);  // "C:\" or "C:\KFONT"; null when it does not fit
int16_t change_directory(const char *path);      // 0 done, -1 failed; the current drive stays
int16_t make_directory(const char *path);        // 0 made, -1 failed
int16_t remove_directory(const char *path);      // 0 removed, -1 failed; DOS refuses one not empty or current on its drive

// ---- Files and the directory search ----

// Both are a directory search for path with mask 0, as DOS's find-first makes them: a wildcard
// matches, and the first ordinary file found is the one meant. A name part past 8.3 is cut as DOS
// cuts it; names that differ only in case are one name.
int16_t test_file(const char *path);             // 0 when an ordinary file matches path, -1 otherwise
int32_t get_file_size(const char *path);         // capped_file_size of that file, -1 when none matches
int16_t delete_file(const char *path);           // 0 deleted, -1 failed; only a writable ordinary file

// The one rule for a file's size wherever a signed 32-bit size is wanted: sizes past its largest
// value read as that value, never as a negative number. Presence is told apart, never by the size.
inline int32_t capped_file_size(uint32_t size)
{
    return size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

// The MS-DOS find record (functions 4Eh/4Fh), 43 bytes; the first 21 carry the search from call to call.
struct SearchRecord {
    uint8_t search_state[21];
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];                               // NAME.EXT in upper case, NUL-terminated
} __attribute__((packed));
static_assert(offsetof(SearchRecord, attribute) == 21, "SearchRecord must match the DOS find record");
static_assert(offsetof(SearchRecord, time) == 22, "SearchRecord must match the DOS find record");
static_assert(offsetof(SearchRecord, date) == 24, "SearchRecord must match the DOS find record");
static_assert(offsetof(SearchRecord, size) == 26, "SearchRecord must match the DOS find record");
static_assert(offsetof(SearchRecord, name) == 30, "SearchRecord must match the DOS find record");
static_assert(sizeof(SearchRecord) == 43, "SearchRecord must match the DOS find record");

// The MS-DOS error numbers of a search, which the host gives too.
const int16_t SEARCH_PATH_NOT_FOUND = 3;   // no such drive or directory
const int16_t SEARCH_NO_MORE_FILES = 18;   // no entry (more) matches

// 0 when an entry matched (its name is in the record), the platform's error number otherwise.
// Mask 0 finds ordinary files only: no directories, hidden or system files, no volume label.
int16_t start_directory_search(const char *pattern, int16_t attribute_mask, SearchRecord *record);
int16_t continue_directory_search(SearchRecord *record);

// ---- Free space ----

// The room left on a drive, counted in its allocation units: a file of any size takes whole units.
struct FreeSpace {
    uint32_t unit_size;           // bytes per unit (a cluster on FAT)
    uint32_t free_units;
    // 1 when a copy onto an existing file keeps the old one until the new one is whole (the host's
    // temporary and rename); 0 when the copy frees the old file's units first, as DOS's COPY does.
    int16_t copy_keeps_old_file;
};

// The free space of the drive that holds directory (a DOS path). 0, or -1 when it cannot be told.
int16_t get_free_space(const char *directory, FreeSpace *space);

// What an install refused for want of room needed there, in space's units, for the platform to
// tell beside the screen's own line where it can (the host: standard error after the run).
void report_space_needed(const char *directory, uint32_t needed_units, const FreeSpace *space);

// ---- Command interpreter ----

// What running a command line gave. MS-DOS's COMMAND.COM reports no failure of its COPY, so
// there COMMAND_DONE says only that the interpreter ran to its end.
const int16_t COMMAND_DONE = 0;
const int16_t COMMAND_FAILED = 1;       // the interpreter reported that the command failed
const int16_t COMMAND_NOT_STARTED = 2;  // no interpreter could be run at all
const int16_t COMMAND_INTERRUPTED = 3;  // the user stopped it (Ctrl-C, Ctrl-Break, SIGINT)

// Runs one command line as after the interpreter's /c switch and returns when it has ended.
int16_t run_command_line(const char *command_line);

// ---- Byte strings; no length is checked, the caller's buffer holds the longest result ----

char *copy_string(char *target, const char *source);
int16_t string_length(const char *text);
char *find_first_char(const char *text, char wanted);   // null when absent
char *find_last_char(const char *text, char wanted);    // null when absent
void fill_bytes(void *target, uint8_t value, uint16_t count);
void copy_bytes(void *target, const void *source, uint16_t count);
// Each "%s" of the pattern takes the next string argument; everything else is copied. Returns the length.
int16_t format_text(char *buffer, const char *pattern, ...);

#endif
