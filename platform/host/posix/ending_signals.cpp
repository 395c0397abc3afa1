/*
 * Starts from an emptied set, since sigaddset needs an initialised one.
 */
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
