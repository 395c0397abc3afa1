#include "platform/host/disk/file_copy.h"

#include "platform/host/disk/replaced_files.h"
#include "platform/host/posix/signals_held.h"
#include "platform/host/posix/stop_request.h"
#include "platform/host/posix/write_all.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that a requested stop is seen within a few milliseconds on a slow medium.
const size_t KERNEL_COPY_CHUNK = 8 << 20;
const size_t BUFFER_SIZE = 1 << 16;
const char TEMPORARY_PREFIX[] = ".fontsetup-copy-";  // a dot name: no directory search shows it

// The errors by which the kernel says that a method does not serve these two files.
bool method_refused(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOTSUP;
}

size_t next_chunk(size_t chunk, off_t limit, off_t copied)
{
    return limit >= 0 && static_cast<off_t>(chunk) > limit - copied ? static_cast<size_t>(limit - copied) : chunk;
}

// One call of a copy method: bytes moved (0 at the source's end) or -1 with errno.
using CopyStep = ssize_t (*)(int source_fd, int destination_fd, size_t most);

ssize_t copy_file_range_step(int source_fd, int destination_fd, size_t most)
{
    return copy_file_range(source_fd, nullptr, destination_fd, nullptr, most, 0);
}

ssize_t sendfile_step(int source_fd, int destination_fd, size_t most)
{
    return sendfile(destination_fd, source_fd, nullptr, most);
}

ssize_t read_write_step(int source_fd, int destination_fd, size_t most)
{
    char buffer[BUFFER_SIZE];
    ssize_t count = read(source_fd, buffer, most < sizeof buffer ? most : sizeof buffer);
    if (count <= 0)
        return count;
    errno = 0;
    if (!write_all(destination_fd, buffer, static_cast<size_t>(count))) {
        if (errno == 0)
            errno = EIO;
        return -1;
    }
    return count;
}

// 0 at the source's end or the limit, -1 when the method is refused, or an errno (EINTR for a
// requested stop).
int copy_by(CopyStep step, size_t chunk, int source_fd, int destination_fd, off_t limit, off_t *copied)
{
    for (;;) {
        if (stop_requested())
            return EINTR;
        if (limit >= 0 && *copied >= limit)
            return 0;
        ssize_t count = step(source_fd, destination_fd, next_chunk(chunk, limit, *copied));
        if (count > 0) {
            *copied += count;
            continue;
        }
        if (count == 0)
            return 0;
        if (errno != EINTR)
            return method_refused(errno) && step != read_write_step ? -1 : errno;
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
    case EINTR:
        return CopyOutcome::INTERRUPTED;
    default:
        return CopyOutcome::FAILED;
    }
}

CopyResult failed(CopyOutcome outcome, int error)
{
    CopyResult result = {};
    result.outcome = outcome;
    result.error = error;
    return result;
}

CopyResult failed_with_errno(int error)
{
    return failed(outcome_of_error(error), error);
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

// The file in the destination's way, and whether it may be replaced: only a writable ordinary
// file that is not the source itself. A link is looked through for the source only.
// known is what the caller's listing says of it, or null to ask.
CopyOutcome check_file_in_the_way(FileInDirectory destination, const struct stat &source_status,
                                  const struct stat *known, struct stat *old)
{
    if (known != nullptr)
        *old = *known;
    else if (fstatat(destination.directory_fd, destination.name, old, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? CopyOutcome::COPIED : outcome_of_error(errno);
    struct stat followed = *old;
    if (S_ISLNK(old->st_mode) && fstatat(destination.directory_fd, destination.name, &followed, 0) != 0)
        return CopyOutcome::FAILED;
    if (followed.st_dev == source_status.st_dev && followed.st_ino == source_status.st_ino)
        return CopyOutcome::SAME_FILE;
    if (!S_ISREG(old->st_mode))
        return CopyOutcome::FAILED;
    return (old->st_mode & 0222) == 0 ? CopyOutcome::ACCESS_DENIED : CopyOutcome::COPIED;
}

std::string temporary_name()
{
    static unsigned serial = 0;
    static const std::string prefix = TEMPORARY_PREFIX + std::to_string(getpid()) + "-";
    return prefix + std::to_string(++serial);
}

std::string descriptor_path(int fd)
{
    char path[32];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return path;
}

// One copy under way: the open source and the copy being written.
struct CopyUnderWay {
    int source_fd;
    struct stat source;
    FileInDirectory destination;
    int copy_fd;
    bool unnamed;               // an O_TMPFILE; else it has the name in temporary
    std::string temporary;
    struct stat old;            // the file in the way, when in_use
    bool in_use;
    off_t copied;
};

// Renames the dot-named copy to its name. A new file's copy must not replace one that came
// meanwhile, which the caller then looks at as a file in the way (EEXIST); where the file system
// cannot rename without replacing, the name is looked at just before.
int rename_into_place(const CopyUnderWay *copy)
{
    const int directory = copy->destination.directory_fd;
    if (!copy->in_use) {
        if (renameat2(directory, copy->temporary.c_str(), directory, copy->destination.name, RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return -1;
        struct stat there;
        if (fstatat(directory, copy->destination.name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
    }
    return renameat(directory, copy->temporary.c_str(), directory, copy->destination.name);
}

// A stop requested at the last moment still leaves nothing; otherwise the copy gets its name.
int link_into_place(CopyUnderWay *copy)
{
    SignalsHeld held(ending_signals_and_stop());
    if (stop_requested())
        return EINTR;
    if (copy->unnamed && !copy->in_use) {
        if (linkat(AT_FDCWD, descriptor_path(copy->copy_fd).c_str(), copy->destination.directory_fd,
                   copy->destination.name, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        return errno;
    }
    if (copy->unnamed) {
        copy->temporary = temporary_name();
        if (linkat(AT_FDCWD, descriptor_path(copy->copy_fd).c_str(), copy->destination.directory_fd,
                   copy->temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
    }
    // The file replaced is freed when this last descriptor on it is closed, after the rename.
    const int replaced = copy->in_use ? openat(copy->destination.directory_fd, copy->destination.name,
                                               O_PATH | O_NOFOLLOW | O_CLOEXEC)
                                      : -1;
    if (rename_into_place(copy) == 0) {
        if (replaced >= 0)
            release_in_background(replaced);
        return 0;
    }
    int error = errno;
    if (replaced >= 0)
        close(replaced);
    unlinkat(copy->destination.directory_fd, copy->temporary.c_str(), 0);
    return error;
}

// Opens the copy: unnamed where the file system can, else under a dot name.
int open_copy(CopyUnderWay *copy)
{
    copy->unnamed = true;
    copy->copy_fd = openat(copy->destination.directory_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (copy->copy_fd >= 0)
        return 0;
    if (errno != EISDIR && !method_refused(errno))
        return errno;
    copy->unnamed = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        copy->temporary = temporary_name();
        copy->copy_fd = openat(copy->destination.directory_fd, copy->temporary.c_str(),
                               O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (copy->copy_fd >= 0)
            return fchmod(copy->copy_fd, new_file_mode()) == 0 ? 0 : errno;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Times that cannot be set (some network and FUSE mounts) leave the copy's own: no failure.
void keep_source_times(CopyUnderWay *copy, struct stat *placed)
{
    const struct timespec times[2] = {copy->source.st_atim, copy->source.st_mtim};
    if (futimens(copy->copy_fd, times) == 0) {
        placed->st_atim = copy->source.st_atim;
        placed->st_mtim = copy->source.st_mtim;
        return;
    }
    clock_gettime(CLOCK_REALTIME, &placed->st_mtim);
    placed->st_atim = placed->st_mtim;
}

int fill_and_place_copy(CopyUnderWay *copy, struct stat *placed)
{
    int error = open_copy(copy);
    if (error != 0)
        return error;
    const mode_t mode = copy->in_use ? copy->old.st_mode & 07777 : new_file_mode();
    error = copy_descriptor_contents(copy->source_fd, copy->copy_fd, CopyMethod::COPY_FILE_RANGE,
                                     copy->source.st_size, &copy->copied);
    if (error == 0 && copy->in_use && mode != new_file_mode() && fchmod(copy->copy_fd, mode) != 0)
        error = errno;
    // The medium starts taking the copy now, while the next is made, so the flush at the end of
    // the run waits for little.
    if (error == 0 && !copy->in_use)
        sync_file_range(copy->copy_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (error == 0) {
        keep_source_times(copy, placed);
        placed->st_mode = S_IFREG | mode;
        placed->st_size = copy->copied;
        error = link_into_place(copy);
    }
    if (error != 0 && !copy->unnamed)
        unlinkat(copy->destination.directory_fd, copy->temporary.c_str(), 0);
    if (close(copy->copy_fd) != 0 && error == 0)
        error = errno;
    return error;
}

CopyResult copy_from_open_source(CopyUnderWay *copy, bool name_in_use, const struct stat *known)
{
    if (fstat(copy->source_fd, &copy->source) != 0 || !S_ISREG(copy->source.st_mode))
        return failed(CopyOutcome::SOURCE_NOT_FOUND, 0);
    copy->in_use = false;
    if (name_in_use) {
        CopyOutcome in_the_way = check_file_in_the_way(copy->destination, copy->source, known, &copy->old);
        if (in_the_way != CopyOutcome::COPIED)
            return failed(in_the_way, 0);
        copy->in_use = true;
    }
    CopyResult result = {};
    int error = fill_and_place_copy(copy, &result.placed);
    // A file of that name came after all: the copy starts again to replace it.
    if (error == EEXIST && !name_in_use && lseek(copy->source_fd, 0, SEEK_SET) == 0)
        return copy_from_open_source(copy, true, nullptr);
    // The space of files replaced before may not be free yet; once it is, the copy has it.
    if (outcome_of_error(error) == CopyOutcome::DISK_FULL && replaced_files_pending() &&
        lseek(copy->source_fd, 0, SEEK_SET) == 0) {
        wait_for_released_files();
        return copy_from_open_source(copy, name_in_use, known);
    }
    if (error != 0)
        return failed_with_errno(error);
    result.outcome = CopyOutcome::COPIED;
    result.source = copy->source;
    result.replaced = copy->in_use;
    return result;
}

}  // namespace

CopyResult copy_file_between(FileInDirectory source, FileInDirectory destination, const struct stat *in_the_way)
{
    if (stop_requested())
        return failed(CopyOutcome::INTERRUPTED, EINTR);
    if (destination.directory_fd < 0)
        return failed(CopyOutcome::PATH_NOT_FOUND, ENOENT);
    // O_NONBLOCK: a FIFO of the source's name must not hang the run; nothing else heeds it.
    const int source_fd = openat(source.directory_fd, source.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source_fd < 0)
        return failed(errno == EACCES ? CopyOutcome::ACCESS_DENIED : CopyOutcome::SOURCE_NOT_FOUND, errno);
    CopyUnderWay copy = {};
    copy.source_fd = source_fd;
    copy.destination = destination;
    CopyResult result = copy_from_open_source(&copy, in_the_way != nullptr, in_the_way);
    close(source_fd);
    return result;
}

int copy_descriptor_contents(int source_fd, int destination_fd, CopyMethod first_method, off_t limit, off_t *copied)
{
    off_t counted = 0;
    if (copied == nullptr)
        copied = &counted;
    *copied = 0;
    int result = -1;
    if (first_method == CopyMethod::COPY_FILE_RANGE)
        result = copy_by(copy_file_range_step, KERNEL_COPY_CHUNK, source_fd, destination_fd, limit, copied);
    if (result == -1 && first_method != CopyMethod::READ_WRITE)
        result = copy_by(sendfile_step, KERNEL_COPY_CHUNK, source_fd, destination_fd, limit, copied);
    if (result == -1)
        result = copy_by(read_write_step, BUFFER_SIZE, source_fd, destination_fd, limit, copied);
    return result;
}
