// The signals that end a run. Each first gives the terminal back (terminal_restore) and none may
// cut a file copy short (file_copy): both take the list from here, so they cannot differ.
#ifndef FONTSETUP_HOST_ENDING_SIGNALS_H
#define FONTSETUP_HOST_ENDING_SIGNALS_H

#include <signal.h>

// Ctrl-C (SIGINT) is not among them: it asks the run to stop (posix/stop_request.h), and
// SIGPIPE is ignored, so a bell that meets a closed pipe is dropped.
inline constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGQUIT};

// All of ENDING_SIGNALS and SIGINT, for sigprocmask and sa_mask: a request to stop is held with
// them, so it lands between two copies or screen updates, never inside one.
sigset_t ending_signal_set();

#endif
