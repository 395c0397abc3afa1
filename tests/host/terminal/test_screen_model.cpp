// The host screen model through the platform's text-screen operations.
#include <gtest/gtest.h>

#include <utility>

#include "platform/host/terminal/screen_model.h"
#include "platform/platform.h"
#include "screen_text.h"

namespace {

// Row first, then column, both counted from 1, in the order set_text_position takes them.
std::pair<int, int> text_position()
{
    return {screen_model().text_row, screen_model().text_column};
}

class ScreenModelTest : public ::testing::Test {
protected:
    // The platform calls all act on one shared model, so colours, text and position would leak
    // from test to test without this. Tests that set no mode count on what it leaves: position 1,1
    // and text colour 7.
    void SetUp() override { reset_screen_model(); }
};

TEST_F(ScreenModelTest, ModeThreeClearsToBlanksInGreyOnBlackAtTheTopLeft)
{
    // Colours, position and text are all moved off their defaults first, so the checks below can
    // tell a real reset from a model that was untouched.
    set_text_colour(15);
    set_background_colour(4);
    set_text_position(12, 40);
    write_text("xyz");

    EXPECT_EQ(0, set_text_mode(3));

    EXPECT_EQ(std::string(80, ' '), screen_bytes(12, 1, 80));
    EXPECT_TRUE(cells_have_attribute(1, 1, 80, 0x07));
    EXPECT_TRUE(cells_have_attribute(25, 1, 80, 0x07));
    EXPECT_EQ(std::make_pair(1, 1), text_position());
    // Blank cells alone would not show that the colours in force went back too; a new character
    // does.
    write_text("a");
    EXPECT_EQ(0x07, screen_cell(1, 1).attribute);
}

TEST_F(ScreenModelTest, OtherModesChangeNothing)
{
    write_text("kept");
    EXPECT_EQ(-1, set_text_mode(1));
    EXPECT_EQ("kept", screen_bytes(1, 1, 4));
}

TEST_F(ScreenModelTest, TextTakesTheColoursInForceAndCellsKeepTheirs)
{
    set_text_mode(3);
    set_text_colour(15);
    set_background_colour(1);
    write_text("A");
    set_text_colour(0);
    set_background_colour(3);
    write_text("B");

    // The background is the high four bits and the text colour the low four: 1 * 16 + 15 is 0x1F,
    // 3 * 16 + 0 is 0x30.
    EXPECT_EQ(0x1F, screen_cell(1, 1).attribute);
    EXPECT_EQ(0x30, screen_cell(1, 2).attribute);
    EXPECT_EQ("AB", screen_bytes(1, 1, 2));
}

TEST_F(ScreenModelTest, ColoursAreCutToTheirBits)
{
    set_text_colour(0x1E);       // 16 + 14: the text colour has four bits
    set_background_colour(0x0C); // 8 + 4: the background has three, no blink
    write_text("x");
    // 0x1E keeps its low four bits, 0xE, and 0x0C its low three, 4, which gives 0x4E.
    EXPECT_EQ(0x4E, screen_cell(1, 1).attribute);
}

TEST_F(ScreenModelTest, ClearScreenFillsWithBlanksInTheColoursInForce)
{
    write_text("old text");
    set_text_position(5, 5);
    set_background_colour(1);
    set_text_colour(15);
    clear_screen();

    EXPECT_EQ(std::string(80, ' '), screen_bytes(1, 1, 80));
    for (int row = 1; row <= 25; ++row)
        EXPECT_TRUE(cells_have_attribute(row, 1, 80, 0x1F)) << "row " << row;
    EXPECT_EQ(std::make_pair(5, 5), text_position());  // the position stays where it was
}

TEST_F(ScreenModelTest, WritingPastColumnEightyGoesOnAtColumnOneOfTheNextRow)
{
    set_text_position(3, 78);
    // Columns 78 to 80 take "abc"; "de" fills columns 1 and 2 of row 4, which leaves the position
    // at column 3.
    write_text("abcde");
    EXPECT_EQ("abc", screen_bytes(3, 78, 3));
    EXPECT_EQ("de", screen_bytes(4, 1, 2));
    EXPECT_EQ(std::make_pair(4, 3), text_position());
}

TEST_F(ScreenModelTest, EightyBlanksFromRowTwentyFourEndAtRowTwentyFiveAndScrollNothing)
{
    set_text_position(1, 1);
    write_text("top line");
    set_background_colour(4);
    set_text_position(24, 1);
    // The last blank lands in column 80 of row 24, so the position wraps to row 25 without a cell
    // there being written.
    write_text(std::string(80, ' ').c_str());

    EXPECT_EQ(std::make_pair(25, 1), text_position());
    EXPECT_EQ("top line", screen_bytes(1, 1, 8));
    EXPECT_TRUE(cells_have_attribute(24, 1, 80, 0x47));
    EXPECT_TRUE(cells_have_attribute(25, 1, 80, 0x07));
}

TEST_F(ScreenModelTest, NothingIsWrittenPastTheLastCell)
{
    set_text_position(1, 1);
    write_text("top");
    set_text_position(25, 79);
    // Only x and y fit; z is dropped, and the position stays on column 80 instead of wrapping.
    write_text("xyz");
    EXPECT_EQ("xy", screen_bytes(25, 79, 2));
    EXPECT_EQ("top", screen_bytes(1, 1, 3));
    EXPECT_EQ(std::make_pair(25, 80), text_position());
}

TEST_F(ScreenModelTest, PositionsOutsideTheScreenAreHeldToItsEdges)
{
    set_text_position(0, 99);
    EXPECT_EQ(std::make_pair(1, 80), text_position());
    set_text_position(30, -4);
    EXPECT_EQ(std::make_pair(25, 1), text_position());
}

TEST_F(ScreenModelTest, HighCharactersAreStoredAsTheirCodePageBytes)
{
    set_text_position(10, 1);
    write_text("\xDA\xC4\xBF\xB0\xDB");
    EXPECT_EQ("\xDA\xC4\xBF\xB0\xDB", screen_bytes(10, 1, 5));
}

} // namespace
