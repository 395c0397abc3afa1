// Directory searches, and the file tests built on them.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"
#include "platform/dos/screen_keeper.h"

namespace {

// The record must be the DTA at every call: running a program moves the DTA elsewhere.
void use_as_transfer_area(SearchRecord *record)
{
    CpuRegisters registers = {};
    registers.ax = 0x1A00;
    registers.dx = near_offset(record);
    call_dos(&registers);
}

int16_t search_call(CpuRegisters *registers, SearchRecord *record)
{
    // This uses registers of its own, so the ones the caller has prepared for the search stay as
    // they are.
    use_as_transfer_area(record);
    return call_dos_on_disk(registers) == 0 ? 0 : static_cast<int16_t>(registers->ax);
}

}  // namespace

int16_t start_directory_search(const char *pattern, int16_t attribute_mask, SearchRecord *record)
{
    CpuRegisters registers = {};
    registers.ax = 0x4E00;
    registers.cx = static_cast<uint16_t>(attribute_mask);
    registers.dx = near_offset(pattern);
    return search_call(&registers, record);
}

// DOS keeps its place in the record itself, so it must be the one start_directory_search() filled,
// unchanged since.
int16_t continue_directory_search(SearchRecord *record)
{
    CpuRegisters registers = {};
    registers.ax = 0x4F00;
    return search_call(&registers, record);
}

int32_t get_file_size(const char *path)
{
    SearchRecord record;
    // Mask 0 leaves out hidden files, system files and directories, so these count as missing and
    // give -1. A pattern with wildcards gives the size of its first match.
    if (start_directory_search(path, 0, &record) != 0)
        return -1;
    return capped_file_size(record.size);
}

int16_t test_file(const char *path)
{
    // An empty file has size 0 and so passes.
    return get_file_size(path) >= 0 ? 0 : -1;
}

int16_t delete_file(const char *path)
{
    CpuRegisters registers = {};
    registers.ax = 0x4100;
    registers.dx = near_offset(path);
    return call_dos_on_disk(&registers) == 0 ? 0 : -1;
}
