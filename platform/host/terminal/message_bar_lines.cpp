/*
 * Goes through the screen from top to bottom, keeps the rows whose every cell has a red or cyan
 * background and returns their trimmed text. One cell on another background rules out its whole
 * row.
 */
#include "platform/host/terminal/message_bar_lines.h"
#include "platform/host/terminal/cp437_glyphs.h"

namespace {

const int BACKGROUND_RED = 4;
const int BACKGROUND_CYAN = 3;

bool is_message_bar(const ScreenCell *row)
{
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        // The mask drops the attribute's top bit: 0x4F gives 4, which is red, and 0x1F gives 1,
        // which rules the row out.
        int background = (row[column].attribute >> 4) & 7;
        if (background != BACKGROUND_RED && background != BACKGROUND_CYAN)
            return false;
    }
    return true;
}

std::string row_text(const ScreenCell *row, bool utf8)
{
    int first = 0, last = SCREEN_COLUMNS - 1;
    // On a blank row first passes last, so the second loop does not run and the text stays empty,
    // which message_bar_lines then leaves out.
    while (first <= last && (row[first].character == ' ' || row[first].character == 0))
        ++first;
    while (last >= first && (row[last].character == ' ' || row[last].character == 0))
        --last;
    std::string text;
    for (int column = first; column <= last; ++column) {
        if (utf8)
            append_cp437_utf8(&text, row[column].character);
        else
            text.push_back(cp437_ascii_look_alike(row[column].character));
    }
    return text;
}

}  // namespace

std::vector<std::string> message_bar_lines(const ScreenModel &model, bool utf8)
{
    std::vector<std::string> lines;
    for (const auto &row : model.cells) {
        if (!is_message_bar(row))
            continue;
        std::string text = row_text(row, utf8);
        if (!text.empty())
            lines.push_back(text);
    }
    return lines;
}
