// Host paths put together and taken apart, without looking at any disk.
#ifndef FONTSETUP_HOST_HOST_PATHS_H
#define FONTSETUP_HOST_HOST_PATHS_H

#include <string>

// name inside directory: "/x" in the root, "/a/x" below it.
std::string host_path_in(const std::string &directory, const std::string &name);
// The directory that holds path: "/" for a name in the root, "." for a bare name.
std::string parent_directory(const std::string &path);

#endif
