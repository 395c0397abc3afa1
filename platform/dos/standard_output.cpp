// Bells through DOS's standard output handle, so a redirection sends them where the user asked.
#include "platform/platform.h"
#include "platform/dos/dos_handles.h"

int16_t write_standard_output(const char *text)
{
    write_to_handle(STANDARD_OUTPUT, text);
    return 0;
}
