#include "installer/space_check.h"

#include "installer/files_to_copy.h"
#include "platform/platform.h"

namespace {

// A FAT directory entry; each new name in the target directory takes one.
const uint32_t DIRECTORY_ENTRY_SIZE = 32;

uint32_t whole_units(uint32_t bytes, uint32_t unit_size)
{
    return bytes / unit_size + (bytes % unit_size != 0 ? 1 : 0);
}

// The allocation units that a file of size bytes occupies; none for a file that is not there.
int32_t units_of(int32_t size, uint32_t unit_size)
{
    return size <= 0 ? 0 : static_cast<int32_t>(whole_units(static_cast<uint32_t>(size), unit_size));
}

// Units in use by the install, against what the target held before, as the copies go on.
struct SpaceNeed {
    int32_t in_use;     // after the copies so far; below 0 when replaced files were larger
    int32_t most;       // the largest in_use at any moment, during a copy included
    uint32_t new_names;
};

// The size of each file to copy and of the file of its name in the target, -1 where there is none.
struct CopySizes {
    int32_t source;
    int32_t old;
};

// Hidden and system files as well as ordinary ones: DOS's COPY cannot replace a hidden file, and
// a failed copy must never delete a file the user had there.
const int16_t ANY_FILE = 0x06;

// The size of the file at path, -1 when the directory holds no file of that name.
int32_t size_in_target(const char *path)
{
    SearchRecord record;
    if (start_directory_search(path, ANY_FILE, &record) != 0)
        return -1;
    return capped_file_size(record.size);
}

void add_copy(const CopySizes *sizes, const FreeSpace *space, SpaceNeed *need)
{
    const int32_t new_units = units_of(sizes->source, space->unit_size);
    const int32_t old_units = units_of(sizes->old, space->unit_size);
    if (sizes->old < 0)
        ++need->new_names;
    const int32_t during = need->in_use + new_units - (space->copy_keeps_old_file ? 0 : old_units);
    if (during > need->most)
        need->most = during;
    need->in_use += new_units - old_units;
}

}  // namespace

int16_t target_has_room(RunState *state)
{
    CopySizes sizes[MOST_FILES_TO_COPY];
    for (int16_t index = 0; index < count_files_to_copy(state); ++index) {
        char destination[80];
        compose_destination(state, file_to_copy(state, index), destination);
        sizes[index].source = size_of_file_to_copy(state, index);
        sizes[index].old = size_in_target(destination);
        state->target_had_file[index] = sizes[index].old >= 0 ? 1 : 0;
    }
    FreeSpace space;
    if (get_free_space(state->target_path, &space) != 0 || space.unit_size == 0)
        return 1;
    SpaceNeed need = {0, 0, 0};
    for (int16_t index = 0; index < count_files_to_copy(state); ++index)
        add_copy(&sizes[index], &space, &need);
    const uint32_t directory_units = whole_units(need.new_names * DIRECTORY_ENTRY_SIZE, space.unit_size);
    const uint32_t needed = static_cast<uint32_t>(need.most) + directory_units;
    if (needed <= space.free_units)
        return 1;
    report_space_needed(state->target_path, needed, &space);
    return 0;
}
