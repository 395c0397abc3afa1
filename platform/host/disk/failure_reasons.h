// Why a step of the run failed, in the host's own words (strerror) and with the host path: a
// directory that could not be made, a file that could not be copied. Collected here while the
// run goes on, for standard error once the terminal has been given back.
#ifndef FONTSETUP_HOST_FAILURE_REASONS_H
#define FONTSETUP_HOST_FAILURE_REASONS_H

#include <string>
#include <vector>

// line: one sentence without "fontsetup: " and without the line's end.
void note_failure_reason(const std::string &line);
// The lines in the order they were noted.
std::vector<std::string> failure_reason_lines();
void forget_failure_reasons();

#endif
