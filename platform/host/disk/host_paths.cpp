/*
 * Pure string work on slashes: joining puts in exactly one, splitting cuts at the last.
 */
#include "platform/host/disk/host_paths.h"

std::string host_path_in(const std::string &directory, const std::string &name)
{
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string parent_directory(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at 0 is the root itself; cutting there would leave an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}
