// The painting helpers drawn onto the real host screen model.
#include <gtest/gtest.h>

#include <string>

#include "golden_screen.h"
#include "platform/platform.h"
#include "screen_text.h"
#include "ui/screen_painting.h"

namespace {

// Painted cells carry attribute 0x1F, background 1 in the high four bits and text colour 15 in the
// low four. Cells still at 0x07 were not painted, which is how the tests find the limits of each
// helper.
class ScreenPainting : public ::testing::Test {
protected:
    void SetUp() override { start_bright_white_on_blue(); }
};

// The two columns differ only for lengths 79 and 80, where the returned padding is 0 but the text
// still starts in column 1.
struct CenteredCase {
    int length;
    int first_text_column;  // where the text starts
    int result;
};

class PrintCentered : public ScreenPainting, public ::testing::WithParamInterface<CenteredCase> {};

TEST_P(PrintCentered, FillsTheWholeRowAroundTheText)
{
    const CenteredCase &c = GetParam();
    std::string text;
    // Cycling through the alphabet makes a shifted or lost character visible, which a run of one
    // letter would hide.
    for (int index = 0; index < c.length; ++index)
        text += static_cast<char>('a' + index % 26);
    const int row = 7;
    EXPECT_EQ(print_centered(text.c_str(), '.', row), c.result);

    // For length 57 the text starts in column 11, so 10 fill cells stand before it and 80 - 10 -
    // 57 = 13 after it.
    const int before = c.first_text_column - 1;
    const int after = 80 - before - c.length;
    EXPECT_EQ(screen_bytes(row, 1, 80), std::string(before, '.') + text + std::string(after, '.'));
    EXPECT_TRUE(cells_have_attribute(row, 1, 80, 0x1F));
    EXPECT_TRUE(cells_have_attribute(row - 1, 1, 80, 0x07)) << "the row above is untouched";
    EXPECT_TRUE(cells_have_attribute(row + 1, 1, 80, 0x07)) << "the row below is untouched";
    // Writing through column 80 moves the position on to column 1 of the next row.
    EXPECT_EQ(screen_model().text_row, row + 1);
    EXPECT_EQ(screen_model().text_column, 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PrintCentered,
                         ::testing::Values(CenteredCase{0, 40, 40}, CenteredCase{1, 39, 39},
                                           CenteredCase{50, 15, 15}, CenteredCase{57, 11, 11},
                                           CenteredCase{78, 1, 1}, CenteredCase{79, 1, 0},
                                           CenteredCase{80, 1, 0}));

// The marker in row 1 would move away if filling row 24 up to column 80 scrolled the screen.
TEST_F(ScreenPainting, PrintCenteredOnRow24LeavesThePositionOnRow25WithoutScrolling)
{
    set_text_position(1, 1);
    write_text("top");
    print_centered("", ' ', 24);
    EXPECT_EQ(screen_bytes(1, 1, 3), "top");
    EXPECT_EQ(screen_model().text_row, 25);
    EXPECT_EQ(screen_model().text_column, 1);
}

TEST_F(ScreenPainting, BarFrameSurroundsTheInteriorWithoutTouchingIt)
{
    // The 24 characters fill columns 15 to 38, exactly between the sides at 14 and 39, so a side
    // one cell off would damage the text.
    set_text_position(10, 15);
    write_text("inside-the-frame-24-cell");
    draw_bar_frame(10, 14, 24);
    EXPECT_EQ(screen_bytes(9, 14, 26), "\xDA" + std::string(24, '\xC4') + "\xBF");
    // The escape \xB3 ends before the i because that is no hex digit; a text starting with a to f
    // would be absorbed into it.
    EXPECT_EQ(screen_bytes(10, 14, 26), "\xB3inside-the-frame-24-cell\xB3");
    EXPECT_EQ(screen_bytes(11, 14, 26), "\xC0" + std::string(24, '\xC4') + "\xD9");
    EXPECT_EQ(screen_bytes(9, 13, 1), " ");
    EXPECT_EQ(screen_bytes(9, 40, 1), " ");
    EXPECT_TRUE(cells_have_attribute(9, 14, 39, 0x1F));
    EXPECT_TRUE(cells_have_attribute(9, 1, 13, 0x07));
}

TEST_F(ScreenPainting, WidestBarFrameReachesColumn78)
{
    // The right side stands at 1 + 76 + 1 = 78, so columns 79 and 80 stay blank.
    draw_bar_frame(10, 1, 76);
    EXPECT_EQ(screen_bytes(9, 1, 1), "\xDA");
    EXPECT_EQ(screen_bytes(9, 78, 1), "\xBF");
    EXPECT_EQ(screen_bytes(11, 78, 1), "\xD9");
    EXPECT_EQ(screen_bytes(9, 79, 2), "  ");
}

TEST_F(ScreenPainting, TitleScreenBandsAndColours)
{
    // Other colours are in force beforehand, so the expected ones can only come from
    // show_title_screen itself.
    set_text_colour(0);
    set_background_colour(4);
    show_title_screen();
    // The band shows each title line whole and centred, as every screen before the copies does.
    expect_golden_rows(screen_model_dump(), "missing_companion", {1, 2, 3});
    for (int row = 4; row <= 24; ++row) {
        EXPECT_TRUE(cells_have_attribute(row, 1, 80, 0x1F)) << row;
        EXPECT_EQ(screen_bytes(row, 1, 80), std::string(80, ' ')) << row;
    }
    EXPECT_TRUE(cells_have_attribute(25, 1, 80, 0x07));
    EXPECT_EQ(screen_model().text_colour, 15);
    EXPECT_EQ(screen_model().background_colour, 1);
}

}  // namespace
