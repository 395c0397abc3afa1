/*
 * Gathers pairs of path and reason in one list shared by the whole process; reading the lines
 * leaves it as it is, and only the clearing call empties it.
 */
#include "platform/host/disk/left_out_files.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<std::pair<std::string, std::string>> left_out;

}  // namespace

void note_left_out_file(const std::string &host_path, const std::string &reason)
{
    // Only the path is compared, so a known file keeps its first reason.
    bool known = std::any_of(left_out.begin(), left_out.end(),
                             [&](const std::pair<std::string, std::string> &file) { return file.first == host_path; });
    if (!known)
        left_out.push_back({host_path, reason});
}

std::vector<std::string> left_out_file_lines()
{
    std::vector<std::string> lines;
    for (const auto &file : left_out)
        lines.push_back(file.first + ": " + file.second);
    return lines;
}

void forget_left_out_files()
{
    left_out.clear();
}
