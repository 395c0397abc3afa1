/*
 * Calls to syncfs land in the wrapper below, which notes the device while a SyncfsRecord lives,
 * then flushes for real.
 */
#include "syncfs_record.h"

#include <sys/stat.h>
#include <unistd.h>

extern "C" int __real_syncfs(int fd);

namespace {

// One state for the whole process, so keep one SyncfsRecord at a time: constructing or destroying
// another clears the list.
bool recording = false;
std::vector<dev_t> devices_flushed;

}  // namespace

SyncfsRecord::SyncfsRecord()
{
    devices_flushed.clear();
    recording = true;
}

SyncfsRecord::~SyncfsRecord()
{
    recording = false;
    devices_flushed.clear();
}

std::vector<dev_t> SyncfsRecord::devices() const
{
    return devices_flushed;
}

extern "C" int __wrap_syncfs(int fd)
{
    if (recording) {
        struct stat status;
        devices_flushed.push_back(fstat(fd, &status) == 0 ? status.st_dev : 0);
    }
    // Plain syncfs here would be linked back to this wrapper and recurse.
    return __real_syncfs(fd);
}
