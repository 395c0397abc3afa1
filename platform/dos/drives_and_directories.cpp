// The current drive and the current directories, kept by DOS.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"
#include "platform/dos/screen_keeper.h"

namespace {

const int16_t DOS_DIRECTORY_SIZE = 64;
const uint16_t LAST_DRIVE = 26;
const uint16_t INVALID_DRIVE = 0x0F;

// Reads the directory of drive (1 = A, 0 = the current one) without drive or leading backslash.
// Fails for a drive that does not exist.
bool read_directory(uint16_t drive, char buffer[DOS_DIRECTORY_SIZE])
{
    CpuRegisters registers = {};
    registers.ax = 0x4700;
    registers.dx = drive;
    registers.si = near_offset(buffer);
    // MS-DOS 4 and later look at the medium here.
    return call_dos_on_disk(&registers) == 0;
}

// Asks DOS's drive tables only (IOCTL 4409h, "is the drive remote"), never the medium: an empty
// floppy drive must not raise a critical error at the drive prompt. DOSBox selects an unmounted
// A: or B: without complaint, but refuses this call for them. DOS 3.0 lacks the call; then the
// drive is left to the set-and-read-back of the caller.
bool drive_exists(uint16_t drive)
{
    if (drive < 1 || drive > LAST_DRIVE)
        return false;
    CpuRegisters registers = {};
    registers.ax = 0x4409;
    registers.bx = drive;
    return call_dos(&registers) == 0 || registers.ax != INVALID_DRIVE;
}

uint16_t select_drive(uint16_t drive)
{
    CpuRegisters registers = {};
    registers.ax = 0x0E00;
    registers.dx = static_cast<uint16_t>(drive - 1);
    call_dos(&registers);
    return registers.ax & 0xFF;
}

int16_t path_call(uint16_t function, const char *path)
{
    CpuRegisters registers = {};
    registers.ax = function;
    registers.dx = near_offset(path);
    return call_dos_on_disk(&registers) == 0 ? 0 : -1;
}

}  // namespace

uint16_t get_current_drive()
{
    CpuRegisters registers = {};
    registers.ax = 0x1900;
    call_dos(&registers);
    return static_cast<uint16_t>((registers.ax & 0xFF) + 1);
}

uint16_t set_current_drive(uint16_t drive)
{
    return select_drive(drive_exists(drive) ? drive : get_current_drive());
}

char *get_current_directory(char *buffer, int16_t max_length)
{
    char directory[DOS_DIRECTORY_SIZE];
    if (!read_directory(0, directory))
        return nullptr;
    if (3 + string_length(directory) + 1 > max_length)
        return nullptr;
    char prefix[] = "A:\\";
    prefix[0] = static_cast<char>('A' + get_current_drive() - 1);
    copy_string(buffer, prefix);
    copy_string(buffer + 3, directory);
    return buffer;
}

int16_t change_directory(const char *path)
{
    return path_call(0x3B00, path);
}

int16_t make_directory(const char *path)
{
    return path_call(0x3900, path);
}

int16_t remove_directory(const char *path)
{
    return path_call(0x3A00, path);
}
