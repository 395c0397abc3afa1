// The signals that end a run. Each first gives the terminal back (terminal_restore) and none may
// cut a file copy short (file_copy): both take the list from here, so they cannot differ.
#ifndef FONTSETUP_HOST_ENDING_SIGNALS_H
#define FONTSETUP_HOST_ENDING_SIGNALS_H

#include <signal.h>

// SIGPIPE: the bells on standard output may meet a closed pipe, as in `fontsetup | head -c 1`.
inline constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// All of ENDING_SIGNALS, for sigprocmask and sa_mask.
sigset_t ending_signal_set();

// Holds the ending signals from construction to destruction: one that comes meanwhile takes
// effect when the previous mask is set back. Async-signal-safe.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    sigset_t previous_;
};

#endif
