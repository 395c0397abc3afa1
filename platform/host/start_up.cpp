/*
 * Settles which host directory is the installer's source and which DOS path leads to it.
 * map_drives resets the drive table, so it belongs before find_program_path, which looks the
 * source up in that table and may add A: to it. The program's own directory, read from
 * /proc/self/exe, is the first choice for a default source. The two drive functions report failure
 * as false with a message in error.
 */
#include "platform/host/start_up.h"
#include "installer/companion_files.h"
#include "platform/host/disk/drive_map.h"

#include <dirent.h>
#include <strings.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char PROGRAM_NAME_ON_DISK[] = "SETUP.EXE";

// Leaves canonical untouched on failure. realpath resolves symbolic links and dot parts, so one
// directory has one spelling.
bool canonical_directory(const std::string &path, std::string *canonical)
{
    struct stat status;
    char resolved[PATH_MAX];
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || realpath(path.c_str(), resolved) == nullptr)
        return false;
    *canonical = resolved;
    return true;
}

// Whether an ordinary file of directory has the name, in any case, as a DOS disk may write it.
bool holds_file(const std::string &directory, const char *name)
{
    DIR *listing = opendir(directory.c_str());
    if (listing == nullptr)
        return false;
    bool found = false;
    while (dirent *entry = readdir(listing)) {
        struct stat status;
        // The name is compared first, so only matching entries cost a stat. stat follows symbolic
        // links, so a link to an ordinary file counts.
        if (strcasecmp(entry->d_name, name) == 0 &&
            stat((directory + "/" + entry->d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(listing);
    return found;
}

bool holds_companion_files(const std::string &directory)
{
    for (const CompanionFile &file : companion_files)
        if (!holds_file(directory, file.name))
            return false;
    return true;
}

} // namespace

std::string default_source_directory()
{
    std::string program = directory_of_program();
    // When neither directory has the whole set, the program's directory still wins.
    if (holds_companion_files(program) || !holds_companion_files("."))
        return program;
    return ".";
}

std::string path_of_program()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so its result gives the string's length; a failure (-1)
    // becomes the empty string.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string directory_of_program()
{
    std::string program = path_of_program();
    if (program.empty())
        return ".";
    size_t slash = program.rfind('/');
    // A slash at 0 means the program lies in the root, where substr(0, 0) would give an empty
    // path; /opt/x/setup gives /opt/x.
    return slash == 0 ? "/" : program.substr(0, slash);
}

bool map_drives(const Options &options, std::string *error)
{
    reset_drive_map();
    for (const DriveOption &drive : options.drives) {
        // The option is put before map_drive's own message, so that the user sees which --drive
        // failed.
        if (!map_drive(drive.letter, drive.directory, error)) {
            *error = std::string("--drive ") + drive.letter + "=" + drive.directory + ": " + *error;
            return false;
        }
    }
    if (drive_is_mapped('C'))
        return true;
    char working_directory[PATH_MAX];
    if (getcwd(working_directory, sizeof working_directory) == nullptr) {
        *error = "the current directory cannot be read; give drive C: with --drive C=DIR";
        return false;
    }
    return map_drive('C', working_directory, error);
}

bool find_program_path(const std::string &source_directory, std::string *program_path, std::string *error)
{
    std::string source;
    if (!canonical_directory(source_directory, &source)) {
        *error = "--source " + source_directory + ": not a directory";
        return false;
    }
    std::string directory = dos_path_of_host_directory(source);
    if (directory.empty()) {
        // A: is mounted only while it is free, so a drive the user put there is not replaced.
        if (drive_is_mapped('A')) {
            *error = "the source directory " + source + " lies in no mapped drive and A: is mapped"
                     " elsewhere; map a drive that holds it, or leave A: free for it";
            return false;
        }
        if (!map_drive('A', source, error))
            return false;
        // Asked again, because A: now covers the source.
        directory = dos_path_of_host_directory(source);
    }
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';  // a root (A:\) has its backslash already
    *program_path = directory + PROGRAM_NAME_ON_DISK;
    // SETUP.EXE takes 9 of the 79 characters, so the directory with its closing backslash may take
    // at most 70.
    if (program_path->size() > LONGEST_PROGRAM_PATH) {
        *error = "the DOS path " + *program_path + " is longer than " + std::to_string(LONGEST_PROGRAM_PATH) +
                 " characters; map a drive nearer to the source directory";
        return false;
    }
    return true;
}
