#include "platform/host/disk/flush_copies.h"

#include "platform/host/disk/directory_listing.h"

#include <cerrno>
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

int flush_copied_files()
{
    int first_error = 0;
    for (const std::string &directory : copied_into) {
        const int fd = directory_descriptor(directory);
        if (fd < 0 || syncfs(fd) != 0)
            first_error = first_error != 0 ? first_error : (fd < 0 ? ENOENT : errno);
    }
    copied_into.clear();
    return first_error;
}
