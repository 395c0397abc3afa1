// The installer writes only bells to its standard output; they go out at once, unbuffered,
// so that a bell sounds with its message and a pipe on standard output can count them.
#include "platform/platform.h"
#include "platform/host/posix/write_all.h"

#include <string.h>
#include <unistd.h>

int16_t write_standard_output(const char *text)
{
    return write_all(STDOUT_FILENO, text, strlen(text)) ? 0 : -1;
}
