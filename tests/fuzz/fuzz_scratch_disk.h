// A scratch tree for the drive-map fuzz targets, made once per fuzzing process: a drive directory
// with subdirectories, files and symbolic links that point inside it, above it and far outside,
// and an outside directory that nothing may ever reach.
#ifndef FONTSETUP_FUZZ_SCRATCH_DISK_H
#define FONTSETUP_FUZZ_SCRATCH_DISK_H

#include <string>

struct ScratchDisk {
    std::string drive;    // canonical host directory of drive C:
    std::string sub;      // drive/SUB, also mapped as drive D:
    std::string outside;  // beside the drive, never to be reached
};

// Builds the tree on the first call (removed at exit) and maps C: and D: afresh on every call.
const ScratchDisk &scratch_disk();

// True when path equals directory or lies below it, compared by text.
bool lies_within(const std::string &directory, const std::string &path);

// The canonical form of path's deepest existing ancestor (path itself when it exists).
std::string canonical_existing_part(const std::string &path);

#endif
