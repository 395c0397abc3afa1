// Lines for standard error, wrapped at blanks to fit a terminal of 80 columns.
#ifndef FONTSETUP_HOST_ERROR_LINES_H
#define FONTSETUP_HOST_ERROR_LINES_H

#include <string>

// The widest line written to standard error: one column short of 80, so that no terminal wraps.
const size_t WIDEST_ERROR_LINE = 79;

// text broken at blanks into lines of at most width characters, each ended by a newline; the
// lines after the first start with indent. A word longer than a line stays whole on its own.
std::string wrap_at_words(const std::string &text, size_t width, const std::string &indent);

// Writes "fontsetup: " and message to standard error, wrapped, the later lines indented by four.
void report_error(const std::string &message);
// Writes line (starting with its own indent, if any) to standard error, wrapped, its later
// lines indented four more.
void report_error_line(const std::string &line);

#endif
