#include "platform/host/posix/signals_held.h"

#include "platform/host/posix/ending_signals.h"

EndingSignalsAndStopHeld::EndingSignalsAndStopHeld()
{
    sigset_t held = ending_signal_set();
    sigaddset(&held, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsAndStopHeld::~EndingSignalsAndStopHeld()
{
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
