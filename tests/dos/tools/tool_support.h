// What the DOS test tools share: their command tail, files, the cursor.
#ifndef FONTSETUP_TESTS_DOS_TOOL_SUPPORT_H
#define FONTSETUP_TESTS_DOS_TOOL_SUPPORT_H

#include <stdint.h>

const int16_t TAIL_SIZE = 128;

// The command tail as an ASCIZ text, without its count byte and carriage return.
void read_command_tail(char tail[TAIL_SIZE]);

// Copies the word that starts at or after text (words are separated by blanks) into word and
// returns the text after it.
const char *take_word(const char *text, char *word);

// Creates or truncates the file name and writes count bytes to it; false on any failure.
bool write_file(const char *name, const void *data, uint16_t count);

// The same for an ASCIZ text, without its NUL.
bool write_text(const char *name, const char *text);

// The exit status of the child that ended last (DOS function 4Dh).
uint8_t child_exit_status();

// Runs program (a full path) with our own command tail and FCBs, as a stand-in for the command
// interpreter hands its work on: the program's exit status, or 1 when it could not be started.
int16_t run_with_our_tail(const char *program);

// The cursor of page 0, counted from 0.
void read_cursor(uint8_t *row, uint8_t *column);

#endif
