// Holds a stop of the job (SIGTSTP) back from construction to destruction, for work that a stop
// must not cut in two: a file copy, a screen update. A stop that comes meanwhile takes effect
// when the previous mask is set back. Async-signal-safe.
#ifndef FONTSETUP_HOST_STOP_HELD_H
#define FONTSETUP_HOST_STOP_HELD_H

#include <signal.h>

class StopHeld {
public:
    StopHeld();
    ~StopHeld();
    StopHeld(const StopHeld &) = delete;
    StopHeld &operator=(const StopHeld &) = delete;

private:
    sigset_t previous_;
};

#endif
