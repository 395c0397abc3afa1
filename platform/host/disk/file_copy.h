// Copying one host file onto another so that the destination name only ever shows a whole copy.
#ifndef FONTSETUP_HOST_FILE_COPY_H
#define FONTSETUP_HOST_FILE_COPY_H

#include <string>
#include <sys/stat.h>

enum class CopyOutcome {
    COPIED,
    SOURCE_NOT_FOUND,   // missing, not an ordinary file, or a symbolic link
    SAME_FILE,          // source and destination are one file
    PATH_NOT_FOUND,     // the destination's directory does not exist
    ACCESS_DENIED,
    DISK_FULL,
    FAILED,
};

// Writes the copy as an unnamed file in destination's directory and links it in place when whole;
// where the file system has no unnamed files, or a file is replaced, a dot-named temporary is
// renamed into place instead. The temporary is removed on every failure. A file without write
// permission (DOS's read-only attribute) is not replaced: ACCESS_DENIED. The copy keeps the
// source's modification time and gets the mode of a new file.
// The ending signals (posix/ending_signals.h) and a stop of the job wait until the copy and its
// clean-up are over.
// What stat said of the destination's directory just before and just after a new name was
// linked to the finished copy; named is false when the copy was put in place any other way.
struct NamingWitness {
    bool named;
    struct stat before;
    struct stat after;
};
CopyOutcome copy_file_atomically(const std::string &source, const std::string &destination,
                                 NamingWitness *witness = nullptr);

enum class CopyMethod { COPY_FILE_RANGE, SENDFILE, READ_WRITE };

// Copies source_fd from its offset to its end onto destination_fd, by first_method and then by
// the later methods wherever the kernel refuses one for these files. 0, or the failure's errno.
int copy_descriptor_contents(int source_fd, int destination_fd, CopyMethod first_method);

#endif
