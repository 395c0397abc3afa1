/*
 * Fills each line with as many words as fit and writes the result to standard error; both writers
 * share the wrapper and differ in the prefix and the later lines' indent.
 */
#include "platform/host/error_lines.h"

#include <stdio.h>

namespace {

// Deeper than the two blanks of a listed entry, so a continued line is told from the next entry.
const char CONTINUATION[] = "    ";

}  // namespace

std::string wrap_at_words(const std::string &text, size_t width, const std::string &indent)
{
    size_t first = text.find_first_not_of(' ');
    // Blank or empty text has no word to place and goes out unwrapped, whatever its width.
    if (first == std::string::npos)
        return text + "\n";
    std::string wrapped;
    std::string line = text.substr(0, first);
    bool line_has_word = false;
    for (size_t start = first; start <= text.size();) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        // Blanks in a row give empty words, so they shrink to one.
        if (word.empty())
            continue;
        // The 1 is the joining blank: at width 10, a line of 6 takes a word of 3, but 4 starts a
        // new line.
        if (line_has_word && line.size() + 1 + word.size() > width) {
            wrapped += line + "\n";
            line = indent;
            line_has_word = false;
        }
        line += (line_has_word ? " " : "") + word;
        line_has_word = true;
    }
    return wrapped + line + "\n";
}

void report_error(const std::string &message)
{
    fputs(wrap_at_words("fontsetup: " + message, WIDEST_ERROR_LINE, CONTINUATION).c_str(), stderr);
}

void report_error_line(const std::string &line)
{
    size_t own_indent = line.find_first_not_of(' ');
    // A line indented by two continues at six.
    std::string indent = std::string(own_indent == std::string::npos ? 0 : own_indent, ' ') + CONTINUATION;
    fputs(wrap_at_words(line, WIDEST_ERROR_LINE, indent).c_str(), stderr);
}
