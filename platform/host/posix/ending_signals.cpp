#include "platform/host/posix/ending_signals.h"

sigset_t ending_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : ENDING_SIGNALS)
        sigaddset(&set, signal_number);
    sigaddset(&set, SIGINT);
    return set;
}

EndingSignalsHeld::EndingSignalsHeld()
{
    const sigset_t held = ending_signal_set();
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
