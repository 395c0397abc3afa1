// Holds a set of signals from construction to destruction, in one pair of mask calls, for the
// short steps that none of them may cut in two: a finished copy linked into place, a screen
// update, the terminal given back.
#ifndef FONTSETUP_HOST_SIGNALS_HELD_H
#define FONTSETUP_HOST_SIGNALS_HELD_H

#include <signal.h>

// A signal that comes meanwhile takes effect when the previous mask is set back. Async-signal-safe.
class SignalsHeld {
public:
    explicit SignalsHeld(const sigset_t &held);
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t previous_;
};

// The ending signals (ending_signal_set) and a stop of the job (SIGTSTP), for the steps that a
// stop must not cut in two either. The terminal's restore, which the stop itself runs, holds the
// ending signals alone.
sigset_t ending_signals_and_stop();

#endif
