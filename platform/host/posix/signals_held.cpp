/*
 * Saves the caller's mask on construction and sets that same mask back on destruction, so nested
 * holds unwind in reverse order.
 */
#include "platform/host/posix/signals_held.h"

#include "platform/host/posix/ending_signals.h"

SignalsHeld::SignalsHeld(const sigset_t &held)
{
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld()
{
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

sigset_t ending_signals_and_stop()
{
    sigset_t held = ending_signal_set();
    sigaddset(&held, SIGTSTP);
    return held;
}
