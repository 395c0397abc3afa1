/*
 * Stands in for statvfs at link time: calls go to __wrap_statvfs, which asks the real function and
 * then overwrites the block counts when the path lies under the directory of the one shared
 * figure.
 */
#include "free_space_figure.h"

#include <sys/statvfs.h>

extern "C" int __real_statvfs(const char *path, struct statvfs *status);

namespace {

struct Figure {
    bool set = false;
    std::string directory;
    uint64_t free_blocks = 0;
    uint32_t block_size = 0;
    uint64_t reserved_blocks = 0;
};
Figure figure;

// The character after the prefix must be a slash or the end, so "/tmp/a" covers "/tmp/a/b" but not
// "/tmp/ab".
bool at_or_below(const std::string &path, const std::string &directory)
{
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

}  // namespace

FreeSpaceFigure::FreeSpaceFigure(const std::string &directory, uint64_t free_blocks, uint32_t block_size,
                                 uint64_t reserved_blocks)
{
    figure = {true, directory, free_blocks, block_size, reserved_blocks};
}

FreeSpaceFigure::~FreeSpaceFigure()
{
    figure = {};
}

extern "C" int __wrap_statvfs(const char *path, struct statvfs *status)
{
    const int result = __real_statvfs(path, status);
    // A failed call keeps its result and errno.
    if (result == 0 && figure.set && at_or_below(path, figure.directory)) {
        status->f_bsize = figure.block_size;
        status->f_frsize = figure.block_size;
        status->f_bfree = figure.free_blocks + figure.reserved_blocks;
        status->f_bavail = figure.free_blocks;
    }
    return result;
}
