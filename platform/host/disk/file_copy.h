// Copying one host file onto another so that the destination name only ever shows a whole copy.
#ifndef FONTSETUP_HOST_FILE_COPY_H
#define FONTSETUP_HOST_FILE_COPY_H

#include <sys/stat.h>

enum class CopyOutcome {
    COPIED,
    SOURCE_NOT_FOUND,   // missing, not an ordinary file, or a symbolic link
    SAME_FILE,          // source and destination are one file
    PATH_NOT_FOUND,     // the destination's directory does not exist
    ACCESS_DENIED,      // no permission, a read-only file system, or a file without write permission
    DISK_FULL,
    INTERRUPTED,        // the user asked to stop (stop_request.h) while it copied
    FAILED,             // anything else, such as a directory, FIFO or device in the destination's way
};

// What one copy did.
struct CopyResult {
    CopyOutcome outcome;
    int error;          // the errno behind a failure, 0 when there is none to tell
    // COPIED: the file now at the destination's name, as this copy made it: an ordinary file of
    // the bytes copied, with its mode and times (st_dev and st_ino are not filled in).
    struct stat placed;
    struct stat source;  // COPIED: what fstat said of the source as it was copied
    bool replaced;      // COPIED over a file of that name
};

// A name inside a directory opened by the caller.
struct FileInDirectory {
    int directory_fd;
    const char *name;
};

// Writes the copy as an unnamed file (O_TMPFILE) in the destination's directory and links it in
// place when whole; a file of that name is replaced through a dot-named temporary and a rename,
// and so is every file where the file system has no unnamed files. Nothing of the copy is left
// behind by a failure or a stop. An ordinary file without write permission (DOS's read-only
// attribute) and anything that is no ordinary file are not replaced. The copy keeps the source's
// times where the file system lets them be set; a replaced file keeps its mode, a new one gets
// the mode of a new file. in_the_way is what the caller knows (lstat's word) of a file at the
// destination's name, null when it knows of none.
// A replaced file's blocks are freed by the release thread (replaced_files.h); a copy that finds
// the disk full while some are not yet freed waits for them and is made again.
// Only linking the finished copy into place holds the ending signals and a stop of the job back;
// between chunks of the copy a requested stop ends it: INTERRUPTED.
CopyResult copy_file_between(FileInDirectory source, FileInDirectory destination, const struct stat *in_the_way);

enum class CopyMethod { COPY_FILE_RANGE, SENDFILE, READ_WRITE };

// Copies source_fd from its offset onto destination_fd until its end, or until limit bytes when
// limit is not negative, by first_method and then by the later methods wherever the kernel
// refuses one for these files; *copied counts the bytes. 0, the failure's errno, or EINTR when a
// stop was requested meanwhile.
int copy_descriptor_contents(int source_fd, int destination_fd, CopyMethod first_method, off_t limit = -1,
                             off_t *copied = nullptr);

#endif
