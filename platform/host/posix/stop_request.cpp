/*
 * Keeps two flags, one raised by the SIGINT handler through request_stop and one by
 * note_stop_taken, until forget_stop_request clears both.
 */
#include "platform/host/posix/stop_request.h"
#include "platform/host/posix/ending_signals.h"

#include <signal.h>
#include <string.h>

namespace {

volatile sig_atomic_t stop_was_requested = 0;
bool taken = false;

void note_interrupt(int)
{
    request_stop();
}

}  // namespace

void request_stop()
{
    stop_was_requested = 1;
}

bool stop_requested()
{
    return stop_was_requested != 0;
}

void note_stop_taken()
{
    taken = true;
}

bool stop_was_taken()
{
    return taken;
}

void install_stop_on_interrupt()
{
    struct sigaction previous;
    // A null new action only reads the present disposition, so an inherited SIG_IGN can be seen
    // before anything is replaced.
    sigaction(SIGINT, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action;
    // Zeroed sa_flags leave SA_RESTART out.
    memset(&action, 0, sizeof action);
    action.sa_handler = note_interrupt;
    action.sa_mask = ending_signal_set();
    sigaction(SIGINT, &action, nullptr);
}

void forget_stop_request()
{
    stop_was_requested = 0;
    taken = false;
}
