// Ctrl-C asks the run to stop as Esc at a field or Q at a question would, rather than ending the
// process: the SIGINT handler only notes the request, and the key wait and the file copy that it
// interrupts look at it and end their work.
#ifndef FONTSETUP_HOST_STOP_REQUEST_H
#define FONTSETUP_HOST_STOP_REQUEST_H

// Async-signal-safe: for the signal handler.
void request_stop();

// True once request_stop has been called in this run.
bool stop_requested();

#endif
