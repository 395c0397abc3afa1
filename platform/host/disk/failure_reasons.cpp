/*
 * Appends lines to one file-local vector, which readers receive as a copy and clearing empties.
 */
#include "platform/host/disk/failure_reasons.h"

namespace {

std::vector<std::string> reasons;

}  // namespace

void note_failure_reason(const std::string &line)
{
    reasons.push_back(line);
}

std::vector<std::string> failure_reason_lines()
{
    return reasons;
}

void forget_failure_reasons()
{
    reasons.clear();
}
