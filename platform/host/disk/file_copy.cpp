#include "platform/host/disk/file_copy.h"

#include "platform/host/disk/host_paths.h"
#include "platform/host/posix/ending_signals.h"
#include "platform/host/posix/stop_held.h"
#include "platform/host/posix/write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t KERNEL_COPY_CHUNK = 1 << 30;
const size_t BUFFER_SIZE = 1 << 16;
const char TEMPORARY_PREFIX[] = ".fontsetup-copy-";  // a dot name: no directory search shows it

// The errors by which the kernel says that a method does not serve these two files.
bool method_refused(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOTSUP;
}

// One call of a kernel copy: bytes moved (0 at the source's end) or -1 with errno.
using KernelCopyStep = ssize_t (*)(int source_fd, int destination_fd);

ssize_t copy_file_range_step(int source_fd, int destination_fd)
{
    return copy_file_range(source_fd, nullptr, destination_fd, nullptr, KERNEL_COPY_CHUNK, 0);
}

ssize_t sendfile_step(int source_fd, int destination_fd)
{
    return sendfile(destination_fd, source_fd, nullptr, KERNEL_COPY_CHUNK);
}

// Each copier returns 0 at the source's end, -1 when its method is refused, or an errno.
int copy_by_kernel(KernelCopyStep step, int source_fd, int destination_fd)
{
    for (;;) {
        ssize_t copied = step(source_fd, destination_fd);
        if (copied > 0)
            continue;
        if (copied == 0)
            return 0;
        if (errno != EINTR)
            return method_refused(errno) ? -1 : errno;
    }
}

int copy_by_read_write(int source_fd, int destination_fd)
{
    char buffer[BUFFER_SIZE];
    for (;;) {
        ssize_t count = read(source_fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count == 0 ? 0 : errno;
        errno = 0;
        if (!write_all(destination_fd, buffer, static_cast<size_t>(count)))
            return errno != 0 ? errno : EIO;
    }
}

CopyOutcome outcome_of_error(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return CopyOutcome::PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return CopyOutcome::ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return CopyOutcome::DISK_FULL;
    default:
        return CopyOutcome::FAILED;
    }
}

// What open() would give a new file; the mask is read once, as reading it means setting it.
mode_t new_file_mode()
{
    static const mode_t mode = [] {
        mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Gives the filled temporary the source's times and, when it was made with another mode, the mode
// of a new file.
int finish_temporary(int source_fd, const struct stat &source_status, int temporary_fd, bool set_mode)
{
    int error = copy_descriptor_contents(source_fd, temporary_fd, CopyMethod::COPY_FILE_RANGE);
    const struct timespec times[2] = {source_status.st_atim, source_status.st_mtim};
    if (error == 0 && set_mode && fchmod(temporary_fd, new_file_mode()) != 0)
        error = errno;
    if (error == 0 && futimens(temporary_fd, times) != 0)
        error = errno;
    return error;
}

// A file of destination's name that is the source itself, or that may not be written, is kept.
CopyOutcome check_replaced_file(const struct stat &source_status, const std::string &destination)
{
    struct stat status;
    if (stat(destination.c_str(), &status) != 0)
        return CopyOutcome::COPIED;
    if (status.st_dev == source_status.st_dev && status.st_ino == source_status.st_ino)
        return CopyOutcome::SAME_FILE;
    if (S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0)
        return CopyOutcome::ACCESS_DENIED;
    return CopyOutcome::COPIED;
}

std::string descriptor_path(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the unnamed file a dot name beside destination, so that rename can put it in place.
int link_under_temporary_name(int temporary_fd, const std::string &destination, std::string *temporary)
{
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = host_path_in(parent_directory(destination),
                                  TEMPORARY_PREFIX + std::to_string(getpid()) + "-" + std::to_string(++serial));
        if (linkat(AT_FDCWD, descriptor_path(temporary_fd).c_str(), AT_FDCWD, temporary->c_str(),
                   AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// A new name takes the unnamed file in one link; a name in use is replaced through a temporary
// name and a rename. -1 when the file system cannot give an unnamed file a name.
int publish_unnamed_file(int temporary_fd, const struct stat &source_status, const std::string &destination,
                         CopyOutcome *refused, NamingWitness *witness)
{
    const std::string directory = parent_directory(destination);
    bool seen_before = witness != nullptr && stat(directory.c_str(), &witness->before) == 0;
    if (linkat(AT_FDCWD, descriptor_path(temporary_fd).c_str(), AT_FDCWD, destination.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
        if (seen_before)
            witness->named = stat(directory.c_str(), &witness->after) == 0;
        return 0;
    }
    if (errno != EEXIST)
        return errno == ENOENT || errno == EXDEV || errno == EPERM || method_refused(errno) ? -1 : errno;
    *refused = check_replaced_file(source_status, destination);
    if (*refused != CopyOutcome::COPIED)
        return 0;
    std::string temporary;
    int error = link_under_temporary_name(temporary_fd, destination, &temporary);
    if (error == 0 && rename(temporary.c_str(), destination.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
    }
    return error;
}

// The copy as an unnamed file (O_TMPFILE), named only when whole; -1 when the file system has
// no unnamed files or they cannot be named here.
int copy_as_unnamed_file(int source_fd, const struct stat &source_status, const std::string &destination,
                         CopyOutcome *refused, NamingWitness *witness)
{
    int temporary_fd = open(parent_directory(destination).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (temporary_fd < 0)
        return errno == EISDIR || method_refused(errno) ? -1 : errno;
    int error = finish_temporary(source_fd, source_status, temporary_fd, false);
    if (error == 0)
        error = publish_unnamed_file(temporary_fd, source_status, destination, refused, witness);
    if (close(temporary_fd) != 0 && error == 0)
        error = errno;
    return error;
}

// The copy as a dot-named temporary file renamed into place.
int copy_as_named_temporary(int source_fd, const struct stat &source_status, const std::string &destination,
                            CopyOutcome *refused)
{
    *refused = check_replaced_file(source_status, destination);
    if (*refused != CopyOutcome::COPIED)
        return 0;
    std::string temporary = host_path_in(parent_directory(destination), TEMPORARY_PREFIX + std::string("XXXXXX"));
    int temporary_fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (temporary_fd < 0)
        return errno;
    int error = finish_temporary(source_fd, source_status, temporary_fd, true);
    if (close(temporary_fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), destination.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

CopyOutcome copy_from_open_source(int source_fd, const std::string &destination, NamingWitness *witness)
{
    struct stat source_status;
    if (fstat(source_fd, &source_status) != 0 || !S_ISREG(source_status.st_mode))
        return CopyOutcome::SOURCE_NOT_FOUND;
    CopyOutcome refused = CopyOutcome::COPIED;
    int error = copy_as_unnamed_file(source_fd, source_status, destination, &refused, witness);
    if (error == -1 && lseek(source_fd, 0, SEEK_SET) == 0)
        error = copy_as_named_temporary(source_fd, source_status, destination, &refused);
    if (error == -1)
        error = errno;
    if (error == 0)
        return refused;
    return outcome_of_error(error);
}

CopyOutcome copy_from_source(const std::string &source, const std::string &destination, NamingWitness *witness)
{
    int source_fd = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source_fd < 0)
        return errno == EACCES ? CopyOutcome::ACCESS_DENIED : CopyOutcome::SOURCE_NOT_FOUND;
    CopyOutcome outcome = copy_from_open_source(source_fd, destination, witness);
    close(source_fd);
    return outcome;
}

}  // namespace

CopyOutcome copy_file_atomically(const std::string &source, const std::string &destination, NamingWitness *witness)
{
    if (witness != nullptr)
        witness->named = false;
    EndingSignalsHeld held;
    StopHeld stop_held;  // a stop of the job waits until the file is whole
    return copy_from_source(source, destination, witness);
}

int copy_descriptor_contents(int source_fd, int destination_fd, CopyMethod first_method)
{
    int result = -1;
    if (first_method == CopyMethod::COPY_FILE_RANGE)
        result = copy_by_kernel(copy_file_range_step, source_fd, destination_fd);
    if (result == -1 && first_method != CopyMethod::READ_WRITE)
        result = copy_by_kernel(sendfile_step, source_fd, destination_fd);
    if (result == -1)
        result = copy_by_read_write(source_fd, destination_fd);
    return result;
}
