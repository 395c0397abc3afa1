// Ctrl-C asks the run to stop as Esc at a field or Q at a question would, rather than ending the
// process: the SIGINT handler only notes the request, and the key wait and the file copy that it
// interrupts look at it and end their work.
#ifndef FONTSETUP_HOST_STOP_REQUEST_H
#define FONTSETUP_HOST_STOP_REQUEST_H

// Async-signal-safe: for the signal handler.
void request_stop();

// True once request_stop has been called in this run.
bool stop_requested();

// The key wait and the interpreter say so when they end their work for the request, so that
// the run's end can tell a stop from a request that came after the last wait.
void note_stop_taken();
bool stop_was_taken();

// SIGINT calls request_stop from now on, without SA_RESTART, so that a wait it interrupts
// returns; a SIGINT that was ignored at start (a background job) stays ignored.
void install_stop_on_interrupt();

// Forgets a request, for tests that run the installer more than once in one process.
void forget_stop_request();

#endif
