// A free-space figure a test sets for one directory: statvfs of that directory, or of anything
// below it, then reports free_blocks of block_size bytes available (f_bavail) and, beside them,
// reserved_blocks kept for the superuser (f_bfree counts both), as ext4 keeps them.
// So the space check's edges run without a small file system of their own, which needs root.
// The test binary is linked with --wrap=statvfs; the figure lasts while the object lives.
#ifndef FONTSETUP_TESTS_FREE_SPACE_FIGURE_H
#define FONTSETUP_TESTS_FREE_SPACE_FIGURE_H

#include <cstdint>
#include <string>

class FreeSpaceFigure {
public:
    FreeSpaceFigure(const std::string &directory, uint64_t free_blocks, uint32_t block_size,
                    uint64_t reserved_blocks = 0);
    ~FreeSpaceFigure();
    FreeSpaceFigure(const FreeSpaceFigure &) = delete;
    FreeSpaceFigure &operator=(const FreeSpaceFigure &) = delete;
};

#endif
