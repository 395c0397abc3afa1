/*
 * Sets the saved mask back rather than unblocking SIGTSTP, so an outer hold survives.
 */
#include "platform/host/posix/stop_held.h"

StopHeld::StopHeld()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &previous_);
}

StopHeld::~StopHeld()
{
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
