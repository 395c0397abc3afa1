// Puts the terminal back as the shell had it on every way out: the end of main, exit(), and
// each ending signal of posix/ending_signals.h (restore, then die of the same signal), and
// discards what was typed and not read. SIGWINCH only leaves a byte in a pipe, which the key
// wait and the display watch. (Ctrl-C's request to stop and SIGPIPE ignored are the program's
// own, set where main starts the terminal.)
#ifndef FONTSETUP_HOST_TERMINAL_RESTORE_H
#define FONTSETUP_HOST_TERMINAL_RESTORE_H

#include <string>
#include <termios.h>

// Registers the restore at exit and the signal handlers; call before changing any mode. Idempotent.
void install_terminal_restore();
// The modes to set on fd on the way out (the keyboard's, from before raw mode).
void remember_terminal_modes(int fd, const termios &modes);
// The bytes to send to fd on the way out (colours, cursor, keypad mode).
void remember_display_restore(int fd, const std::string &bytes);
// Sends the remembered bytes and sets the remembered modes, then forgets both, so later calls
// do nothing until something new is remembered. Async-signal-safe.
void restore_terminal();
// The same for a stop of the job: nothing is discarded or forgotten. Async-signal-safe.
void lend_terminal();
// The terminal whose modes the restore sets, -1 when none is pending. Async-signal-safe.
int terminal_modes_fd();
// Asks for the whole screen to be painted again (after a resize or a stop). Async-signal-safe.
void request_repaint();
// Readable once a repaint is requested; -1 before install_terminal_restore.
int repaint_notification_fd();
// Empties the notification pipe; true when a repaint had been requested.
bool take_repaint_notification();

#endif
