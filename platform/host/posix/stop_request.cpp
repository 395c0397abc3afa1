#include "platform/host/posix/stop_request.h"

#include <signal.h>

namespace {

volatile sig_atomic_t stop_was_requested = 0;

}  // namespace

void request_stop()
{
    stop_was_requested = 1;
}

bool stop_requested()
{
    return stop_was_requested != 0;
}
