// Free space of the host file system that holds a drive's directory, in its fundamental blocks.
#include "platform/platform.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/failure_reasons.h"

#include <limits>
#include <string>
#include <sys/statvfs.h>

int16_t get_free_space(const char *directory, FreeSpace *space)
{
    std::string host_path;
    struct statvfs status;
    if (!resolve_dos_path(directory, &host_path) || statvfs(host_path.c_str(), &status) != 0 ||
        status.f_frsize == 0)
        return -1;
    // What df shows as available, for root too: whether root may use the blocks kept for the
    // superuser depends on capabilities and on whom they are kept for, which statvfs cannot tell.
    const fsblkcnt_t free_blocks = status.f_bavail;
    const fsblkcnt_t most = std::numeric_limits<uint32_t>::max();
    space->unit_size = static_cast<uint32_t>(status.f_frsize);
    space->free_units = static_cast<uint32_t>(free_blocks < most ? free_blocks : most);
    // The copy writes a temporary beside the old file and renames it over it at the end.
    space->copy_keeps_old_file = 1;
    return 0;
}

namespace {

uint64_t kilobytes(uint64_t units, uint32_t unit_size)
{
    return (units * unit_size + 1023) / 1024;
}

}  // namespace

void report_space_needed(const char *directory, uint32_t needed_units, const FreeSpace *space)
{
    std::string host_path;
    if (!resolve_dos_path(directory, &host_path))
        host_path = directory;
    note_failure_reason("not enough space for the install in " + host_path + ": " +
                        std::to_string(kilobytes(needed_units, space->unit_size)) + " KB needed, " +
                        std::to_string(kilobytes(space->free_units, space->unit_size)) + " KB free");
}
