// The current drive, each drive's current directory, making and removing directories, over the drive map.
#include "platform/platform.h"
#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/host_paths.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/failure_reasons.h"
#include "platform/host/disk/flush_copies.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const uint16_t DRIVE_LETTER_COUNT = 26;

uint16_t get_current_drive()
{
    // Drives count from 1 here: 'C' gives 3.
    return static_cast<uint16_t>(current_drive_letter() - 'A' + 1);
}

namespace {

// Moving on flushes the copies made so far and looks at the directories afresh.
void leave_where_the_run_was()
{
    flush_copied_files();
    check_listings_again();
}

}  // namespace

uint16_t set_current_drive(uint16_t drive)
{
    leave_where_the_run_was();
    // Drive 3 selects 'C'; a number outside 1 to 26, like an unmapped letter, leaves the current
    // drive as it was.
    if (drive >= 1 && drive <= DRIVE_LETTER_COUNT)
        select_current_drive(static_cast<char>('A' + drive - 1));
    // The same count comes back even when the drive did not change.
    return DRIVE_LETTER_COUNT;
}

char *get_current_directory(char *buffer, int16_t max_length)
{
    std::string directory = current_dos_directory();
    // The extra 1 is for the terminating null: C:\KFONT needs a max_length of 9. A negative length
    // is ruled out first, as the cast would make it huge and let the copy through.
    if (max_length < 0 || directory.size() + 1 > static_cast<size_t>(max_length))
        return nullptr;
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return buffer;
}

int16_t change_directory(const char *path)
{
    leave_where_the_run_was();
    return change_drive_directory(path) ? 0 : -1;
}

int16_t make_directory(const char *path)
{
    std::string host_path;
    // Resolving succeeds for a name that does not exist yet, which is kept but cut to 8.3.
    if (!resolve_dos_path(path, &host_path)) {
        note_failure_reason(std::string("the directory ") + path + " could not be made: its path leads off its drive");
        return -1;
    }
    if (mkdir(host_path.c_str(), 0777) != 0) {
        note_failure_reason("the directory " + host_path + " could not be made: " + strerror(errno));
        return -1;
    }
    forget_directory_listing(parent_directory(host_path));
    return 0;
}

int16_t remove_directory(const char *path)
{
    std::string host_path;
    // rmdir refuses a directory that is not empty; unlike in make_directory, no reason is noted.
    if (!resolve_dos_path(path, &host_path) || rmdir(host_path.c_str()) != 0)
        return -1;
    forget_directory_listing(parent_directory(host_path));
    forget_directory_listing(host_path);  // a directory made again at this path starts empty
    return 0;
}
