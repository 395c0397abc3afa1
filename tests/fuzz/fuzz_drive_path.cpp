// No DOS path, however made and from whichever current directory, resolves outside the directory
// of the drive it names: neither by its text nor through a symbolic link on the way.
#include "fuzz_check.h"
#include "fuzz_scratch_disk.h"
#include "platform/host/disk/drive_map.h"

#include <string>

namespace {

// Current directories to resolve relative paths from, the link-reached ones included.
const char *const START_DIRECTORIES[] = {"C:\\", "C:\\SUB\\DEEP", "C:\\IN", "D:\\", "D:\\DEEP"};

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool has_dot_component(const std::string &path)
{
    return path.find("/./") != std::string::npos || path.find("/../") != std::string::npos ||
           ends_with(path, "/.") || ends_with(path, "/..");
}

void check_resolution(const std::string &dos_path, const ScratchDisk &disk)
{
    std::string host_path;
    if (!resolve_dos_path(dos_path.c_str(), &host_path))
        return;
    char letter = dos_path.size() >= 2 && dos_path[1] == ':' ? dos_path[0] : current_drive_letter();
    std::string root = (letter == 'D' || letter == 'd') ? disk.sub : disk.drive;
    FUZZ_CHECK(lies_within(root, host_path));
    FUZZ_CHECK(!has_dot_component(host_path));
    FUZZ_CHECK(lies_within(root, canonical_existing_part(host_path)));
    FUZZ_CHECK(!lies_within(disk.outside, canonical_existing_part(host_path)));
}

}  // namespace

// Input: which current directory, which current drive, then the path's bytes (cut at a NUL).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const ScratchDisk &disk = scratch_disk();
    const size_t starts = sizeof START_DIRECTORIES / sizeof START_DIRECTORIES[0];
    FUZZ_CHECK(change_drive_directory(START_DIRECTORIES[data[0] % starts]));
    FUZZ_CHECK(select_current_drive((data[0] / starts) % 2 == 0 ? 'C' : 'D'));
    std::string dos_path(reinterpret_cast<const char *>(data) + 1, size - 1);
    dos_path = dos_path.c_str();
    check_resolution(dos_path, disk);
    // The same path made current, then resolved from there, must stay inside as well.
    if (change_drive_directory(dos_path.c_str()))
        check_resolution(".", disk);
    return 0;
}
