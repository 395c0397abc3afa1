// Keys from standard input as DOS reads them (read_keyboard of platform.h). A terminal is put
// in raw mode without echo, Ctrl-C still sending SIGINT; a pipe or a file is read as it comes.
// Once the user asked to stop (posix/stop_request.h), every read gives KEYBOARD_BREAK.
#ifndef FONTSETUP_HOST_KEYBOARD_H
#define FONTSETUP_HOST_KEYBOARD_H

#include "platform/host/keyboard/key_decoder.h"

// How long a terminal may take between an Esc and the rest of its sequence; a lone Esc is
// recognised after this.
const int ESCAPE_WAIT_MILLISECONDS = 50;

// Reads keys from fd. When fd is a terminal it goes into raw mode (its modes are handed to
// restore_terminal first) and an Esc waits briefly for a sequence; sequences are tried first.
void start_keyboard(int fd, const std::vector<KeySequence> &sequences, bool utf8_input);
// Reads keys from fd as from a pipe, with a fresh state: no raw mode, no waiting. For tests.
void use_keyboard_input(int fd);

#endif
