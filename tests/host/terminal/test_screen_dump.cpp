// The --screen-dump format, from the screen model.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/host/terminal/screen_dump.h"
#include "platform/host/terminal/screen_model.h"
#include "platform/platform.h"

namespace {

std::vector<std::string> dump_lines()
{
    std::vector<std::string> lines;
    std::istringstream stream(format_screen_dump(screen_model()));
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

TEST(ScreenDump, HoldsTextAttributesAndCursorInFiftyOneLines)
{
    set_text_mode(3);
    set_background_colour(1);
    set_text_colour(15);
    set_text_position(2, 1);
    write_text("Hello");
    set_text_position(10, 79);
    write_text("\xDA\xC4\xB0");  // a corner and a line at the row's end, a shade on the next row
    set_text_position(24, 7);

    std::string dump = format_screen_dump(screen_model());
    std::vector<std::string> lines = dump_lines();
    ASSERT_EQ(51u, lines.size());
    EXPECT_EQ('\n', dump.back());

    EXPECT_EQ(std::string(80, ' '), lines[0]);
    EXPECT_EQ("Hello" + std::string(75, ' '), lines[1]);  // nothing trimmed
    EXPECT_EQ(std::string(78, ' ') + "┌─", lines[9]);
    EXPECT_EQ("░" + std::string(79, ' '), lines[10]);

    std::string grey_row;
    for (int column = 0; column < 80; ++column)
        grey_row += "07";
    EXPECT_EQ(grey_row, lines[25]);
    EXPECT_EQ("1F1F1F1F1F07", lines[26].substr(0, 12));
    EXPECT_EQ("1F1F", lines[34].substr(156, 4));
    EXPECT_EQ("1F07", lines[35].substr(0, 4));
    EXPECT_EQ("cursor 24 7", lines[50]);
}

TEST(ScreenDump, ControlBytesInCellsStayOneGlyphEach)
{
    set_text_mode(3);
    write_text("\x01\x0A\x7F");
    std::vector<std::string> lines = dump_lines();
    ASSERT_EQ(51u, lines.size());  // a line feed in a cell does not break the line
    EXPECT_EQ("☺◙⌂" + std::string(77, ' '), lines[0]);
    EXPECT_EQ("cursor 1 4", lines[50]);
}

} // namespace
