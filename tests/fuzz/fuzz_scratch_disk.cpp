/*
 * Makes a temporary directory tree once per process and maps two drives onto it again at each
 * request. The first call of scratch_disk runs build_tree, which keeps the tree's root in
 * scratch_root for the removal at exit; each call then resets the drive map, so nothing one fuzz
 * input did to the map reaches the next. lies_within and canonical_existing_part work on host
 * paths alone: the second follows links, the first compares the result with a directory.
 */
#include "fuzz_scratch_disk.h"

#include "fuzz_check.h"
#include "platform/host/disk/drive_map.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string scratch_root;

void remove_scratch_tree()
{
    // With an error_code, remove_all reports failure there instead of throwing, since an exception
    // leaving an exit handler would terminate the process.
    std::error_code ignored;
    fs::remove_all(scratch_root, ignored);
}

void write_file(const std::string &path, const std::string &contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

ScratchDisk build_tree()
{
    std::string pattern = (fs::temp_directory_path() / "fontsetup-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(&pattern[0]) != nullptr);
    // The temporary directory may itself be reached through a link; the canonical form lets paths
    // from realpath be compared with it as text.
    scratch_root = fs::canonical(pattern).string();
    std::atexit(remove_scratch_tree);

    ScratchDisk disk;
    disk.drive = scratch_root + "/drive";
    disk.sub = disk.drive + "/SUB";
    disk.outside = scratch_root + "/outside";
    fs::create_directories(disk.sub + "/DEEP");
    fs::create_directories(disk.outside + "/INNER");
    write_file(disk.outside + "/SECRET.TXT", "secret");
    write_file(disk.drive + "/SRC.SFS", "source font");
    write_file(disk.drive + "/Mixed.Dss", "mixed case font");
    write_file(disk.sub + "/FNX.EXE", "program");
    fs::create_directory_symlink(disk.outside, disk.drive + "/OUT");
    fs::create_directory_symlink("..", disk.drive + "/UP");
    fs::create_directory_symlink("/", disk.drive + "/ROOT");
    fs::create_directory_symlink("SUB", disk.drive + "/IN");
    fs::create_directory_symlink("../..", disk.sub + "/BACK");
    fs::create_directory_symlink("../../outside/INNER", disk.sub + "/DEEP/AWAY");
    fs::create_symlink(disk.outside + "/SECRET.TXT", disk.drive + "/SECRET.TXT");
    fs::create_symlink(disk.outside + "/NONE.TXT", disk.drive + "/DANGLE.SFS");
    fs::create_symlink("LOOP", disk.drive + "/LOOP");
    fs::create_symlink("SRC.SFS", disk.drive + "/ALIAS.SFS");
    return disk;
}

}  // namespace

const ScratchDisk &scratch_disk()
{
    static const ScratchDisk disk = build_tree();
    reset_drive_map();
    std::string error;
    FUZZ_CHECK(map_drive('C', disk.drive, &error));
    FUZZ_CHECK(map_drive('D', disk.sub, &error));
    return disk;
}

bool lies_within(const std::string &directory, const std::string &path)
{
    // The added slash keeps a sibling out: /t/drive2 does not lie within /t/drive, though it
    // begins with the same text.
    return path == directory || path.compare(0, directory.size() + 1, directory + "/") == 0;
}

std::string canonical_existing_part(const std::string &path)
{
    fs::path at = path;
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(at.c_str(), resolved) != nullptr)
            return resolved;
        // The root directory has no relative part, so the climb ends there at the latest.
        if (!at.has_relative_path())
            return at.string();
        at = at.parent_path();
    }
}
