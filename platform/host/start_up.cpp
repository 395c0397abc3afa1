#include "platform/host/start_up.h"
#include "platform/host/disk/drive_map.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char PROGRAM_NAME_ON_DISK[] = "SETUP.EXE";

bool canonical_directory(const std::string &path, std::string *canonical)
{
    struct stat status;
    char resolved[PATH_MAX];
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || realpath(path.c_str(), resolved) == nullptr)
        return false;
    *canonical = resolved;
    return true;
}

} // namespace

std::string directory_of_program()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string program(path, static_cast<size_t>(length));
    size_t slash = program.rfind('/');
    return slash == 0 ? "/" : program.substr(0, slash);
}

bool map_drives(const Options &options, std::string *error)
{
    reset_drive_map();
    for (const DriveOption &drive : options.drives) {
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
        if (drive_is_mapped('A')) {
            *error = "the source directory " + source + " lies in no mapped drive and A: is mapped"
                     " elsewhere; map a drive that holds it, or leave A: free for it";
            return false;
        }
        if (!map_drive('A', source, error))
            return false;
        directory = dos_path_of_host_directory(source);
    }
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';  // a root (A:\) has its backslash already
    *program_path = directory + PROGRAM_NAME_ON_DISK;
    if (program_path->size() > LONGEST_PROGRAM_PATH) {
        *error = "the DOS path " + *program_path + " is longer than " + std::to_string(LONGEST_PROGRAM_PATH) +
                 " characters; map a drive nearer to the source directory";
        return false;
    }
    return true;
}
