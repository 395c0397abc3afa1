// Holds the signals that end a run and a stop of the job (SIGTSTP) together, in one pair of mask
// calls, for the short steps that none of them may cut in two: a finished copy linked into
// place, a screen update, the terminal given back.
#ifndef FONTSETUP_HOST_SIGNALS_HELD_H
#define FONTSETUP_HOST_SIGNALS_HELD_H

#include <signal.h>

// A signal that comes meanwhile takes effect when the previous mask is set back. Async-signal-safe.
class EndingSignalsAndStopHeld {
public:
    EndingSignalsAndStopHeld();
    ~EndingSignalsAndStopHeld();
    EndingSignalsAndStopHeld(const EndingSignalsAndStopHeld &) = delete;
    EndingSignalsAndStopHeld &operator=(const EndingSignalsAndStopHeld &) = delete;

private:
    sigset_t previous_;
};

#endif
