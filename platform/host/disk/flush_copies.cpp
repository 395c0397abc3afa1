#include "platform/host/disk/flush_copies.h"

#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/failure_reasons.h"
#include "platform/host/disk/replaced_files.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> copied_into;

}  // namespace

void note_copied_into(const std::string &host_directory)
{
    for (const std::string &directory : copied_into)
        if (directory == host_directory)
            return;
    copied_into.push_back(host_directory);
}

void forget_copies_to_flush()
{
    copied_into.clear();
}

// A flush that fails cannot take the completion screen back; it is told on standard error.
int flush_copied_files()
{
    // The replaced files' freed blocks go to the medium in the same flush.
    wait_for_released_files();
    int first_error = 0;
    for (const std::string &directory : copied_into) {
        const int fd = directory_descriptor(directory);
        const int error = fd < 0 ? ENOENT : syncfs(fd) != 0 ? errno : 0;
        if (error != 0)
            note_failure_reason("the files copied to " + directory + " could not be written to the medium: " +
                                strerror(error));
        if (first_error == 0)
            first_error = error;
    }
    copied_into.clear();
    return first_error;
}
