// Writing a whole byte run to a descriptor, also from a signal handler.
#ifndef FONTSETUP_HOST_WRITE_ALL_H
#define FONTSETUP_HOST_WRITE_ALL_H

#include <stddef.h>

// Retries partial writes and interruptions; false when the descriptor refuses the bytes.
// Async-signal-safe: it calls write() and nothing else.
bool write_all(int fd, const char *bytes, size_t count);

#endif
