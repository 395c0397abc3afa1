// No command line does anything but one copy between resolved paths: a line is either refused
// and changes nothing, or it creates or replaces exactly one file inside the drive with the
// contents of a file of the drive. Nothing outside the drive changes, no temporary is left.
#include "fuzz_check.h"
#include "fuzz_scratch_disk.h"
#include "platform/host/disk/command_interpreter.h"
#include "platform/host/disk/drive_map.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const size_t LONGEST_LINE = 160;

// What a path of the tree holds: "file:" and the contents, "link:" and the target, or "directory".
using TreeState = std::map<std::string, std::string>;

std::string contents_of(const fs::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

TreeState state_of_tree(const std::string &top)
{
    TreeState state;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(top)) {
        std::string path = entry.path().string();
        if (entry.is_symlink())
            state[path] = "link:" + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            state[path] = "directory";
        else
            state[path] = "file:" + contents_of(entry.path());
    }
    return state;
}

void restore(const std::string &path, const TreeState &before)
{
    auto old = before.find(path);
    if (old == before.end())
        fs::remove(path);
    else
        std::ofstream(path, std::ios::binary | std::ios::trunc) << old->second.substr(5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ScratchDisk &disk = scratch_disk();
    static const std::string top = fs::path(disk.drive).parent_path().string();
    static const TreeState before = state_of_tree(top);
    static const std::set<std::string> drive_files = [&disk] {
        std::set<std::string> contents;
        for (const auto &[path, held] : before)
            if (held.compare(0, 5, "file:") == 0 && lies_within(disk.drive, path))
                contents.insert(held);
        return contents;
    }();

    std::string line(reinterpret_cast<const char *>(data), size < LONGEST_LINE ? size : LONGEST_LINE);
    line = line.c_str();
    int16_t result = interpret_command_line(line.c_str(), -1);
    FUZZ_CHECK(result == 0 || result == 1);

    TreeState after = state_of_tree(top);
    std::set<std::string> changed;
    for (const auto &[path, held] : after)
        if (before.count(path) == 0 || before.at(path) != held)
            changed.insert(path);
    for (const auto &[path, held] : before)
        FUZZ_CHECK(after.count(path) == 1);  // a copy never removes anything
    FUZZ_CHECK(changed.size() <= (result == 0 ? 1u : 0u));
    for (const std::string &path : changed) {
        FUZZ_CHECK(lies_within(disk.drive, path));
        FUZZ_CHECK(fs::path(path).filename().string().rfind(".fontsetup-copy", 0) != 0);
        FUZZ_CHECK(drive_files.count(after.at(path)) == 1);
        restore(path, before);
    }
    return 0;
}
