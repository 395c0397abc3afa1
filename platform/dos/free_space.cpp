// Free space as DOS counts it, in clusters (function 36h).
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"
#include "platform/dos/screen_keeper.h"

namespace {

const uint16_t NO_SUCH_DRIVE = 0xFFFF;

// 1 = A for a path that names its drive, 0 (the current drive) for one that does not.
uint16_t drive_of_path(const char *path)
{
    if (path[0] == '\0' || path[1] != ':')
        return 0;
    const char letter = path[0];
    if (letter >= 'a' && letter <= 'z')
        return static_cast<uint16_t>(letter - 'a' + 1);
    return static_cast<uint16_t>(letter - 'A' + 1);
}

}  // namespace

// The failure ending's line is all that DOS shows.
void report_space_needed(const char *, uint32_t, const FreeSpace *) {}

int16_t get_free_space(const char *directory, FreeSpace *space)
{
    CpuRegisters registers = {};
    registers.ax = 0x3600;
    registers.dx = drive_of_path(directory);
    call_dos_on_disk(&registers);
    if (registers.ax == NO_SUCH_DRIVE)
        return -1;
    // AX sectors per cluster, BX free clusters, CX bytes per sector.
    space->unit_size = static_cast<uint32_t>(registers.ax) * registers.cx;
    space->free_units = registers.bx;
    // COPY creates its destination afresh, which frees the clusters of the file it replaces.
    space->copy_keeps_old_file = 0;
    return 0;
}
