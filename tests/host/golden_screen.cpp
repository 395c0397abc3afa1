/*
 * Compares screen dumps with stored text files, or rewrites those files from the dumps. Reading
 * fills each placeholder with its value, and updating does the reverse, both through
 * replace_in_text_rows, which centres the changed row again because its length may change. Dumps
 * and files are compared as lists of lines, where line n is text for 1 to 25 and the attributes of
 * row n - 25 for 26 to 50.
 */
#include "golden_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const int TEXT_ROWS = 25;
const int COLUMNS = 80;

std::string golden_path(const std::string &name) { return std::string(FONTSETUP_GOLDEN) + "/" + name + ".txt"; }

// A final newline starts no further line, so a dump with or without one compares equal.
std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string join_lines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The text of a message line centred on its row as the installer centres it, blanks around it.
std::string centred_row(const std::string &line)
{
    const size_t first = line.find_first_not_of(' ');
    const std::string text = first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') + 1 - first);
    // A text of 31 characters gets (80 - 31) / 2 - 1 = 23 blanks and so starts in column 24. From
    // 79 characters on the result would be negative and is held at 0.
    const int blanks = std::max((COLUMNS - static_cast<int>(text.size())) / 2 - 1, 0);
    std::string row = std::string(blanks, ' ') + text;
    return row.size() < COLUMNS ? row + std::string(COLUMNS - row.size(), ' ') : row;
}

// Replaces from by to in the first text row that holds it, and centres that row again.
void replace_in_text_rows(std::vector<std::string> *lines, const std::string &from, const std::string &to)
{
    // Stopping after the text rows keeps a short value from being replaced within the attribute or
    // cursor lines.
    for (int row = 0; row < TEXT_ROWS && row < static_cast<int>(lines->size()); ++row) {
        std::string &line = (*lines)[row];
        const size_t at = line.find(from);
        if (at != std::string::npos) {
            line = centred_row(line.replace(at, from.size(), to));
            return;
        }
    }
}

// The lines of the dump that differ from the golden screen's, numbered as in the file.
std::string differing_lines(const std::string &dump, const std::string &golden)
{
    const std::vector<std::string> shown = split_lines(dump), wanted = split_lines(golden);
    std::string report;
    // Running to the longer of the two reports missing and surplus lines as well.
    for (size_t line = 0; line < std::max(shown.size(), wanted.size()); ++line) {
        const std::string shown_line = line < shown.size() ? shown[line] : "(none)";
        const std::string wanted_line = line < wanted.size() ? wanted[line] : "(none)";
        if (shown_line != wanted_line)
            report += "line " + std::to_string(line + 1) + "\n  shown  |" + shown_line + "|\n  golden |" +
                      wanted_line + "|\n";
    }
    return report;
}

}  // namespace

std::string golden_screen(const std::string &name, const GoldenValues &values)
{
    std::ifstream file(golden_path(name), std::ios::binary);
    // ADD_FAILURE does not end the test. The content stays empty, and the comparison that follows
    // sets the dump against "(none)".
    if (!file)
        ADD_FAILURE() << "no golden screen " << golden_path(name);
    std::ostringstream content;
    content << file.rdbuf();
    std::vector<std::string> lines = split_lines(content.str());
    for (const GoldenValue &value : values)
        replace_in_text_rows(&lines, "{" + value.placeholder + "}", value.value);
    return join_lines(lines);
}

void expect_golden_screen(const std::string &dump, const std::string &name, const GoldenValues &values)
{
    const char *update = std::getenv("FONTSETUP_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::vector<std::string> lines = split_lines(dump);
        // Values are put back in the order given, so one that is part of another, as "C:" is of
        // "C:\KFONT", has to come after it.
        for (const GoldenValue &value : values)
            replace_in_text_rows(&lines, value.value, "{" + value.placeholder + "}");
        std::ofstream(golden_path(name), std::ios::binary | std::ios::trunc) << join_lines(lines);
        return;
    }
    const std::string differences = differing_lines(dump, golden_screen(name, values));
    EXPECT_TRUE(differences.empty())
        << differences << "the screen differs from " << golden_path(name)
        << " (lines 1-25 text, 26-50 attributes, 51 cursor; FONTSETUP_UPDATE_GOLDEN=1 rewrites it)";
}

void expect_golden_rows(const std::string &dump, const std::string &name, const std::vector<int> &rows,
                        const GoldenValues &values)
{
    const std::vector<std::string> shown = split_lines(dump), golden = split_lines(golden_screen(name, values));
    for (int row : rows)
        for (int line : {row, row + TEXT_ROWS}) {
            const size_t index = static_cast<size_t>(line - 1);
            EXPECT_EQ(index < shown.size() ? shown[index] : "(none)", index < golden.size() ? golden[index] : "(none)")
                << "line " << line << " of " << golden_path(name);
        }
}
