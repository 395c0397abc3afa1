// edit_field driven by keys through the real host keyboard, checked in its buffer and on screen.
#include <gtest/gtest.h>

#include <string>

#include "key_feed.h"
#include "platform/platform.h"
#include "screen_text.h"
#include "ui/keys.h"
#include "ui/line_editor.h"

namespace {

// Each EditCase is one whole run of edit_field: the buffer gets the initial text, a KeyFeed
// supplies the keys, and the return value, text, cursor cell and painted field are compared with
// the row. A row's keys end with Enter or Esc, or simply run out, which counts as Esc. The last
// test leaves the editor out and checks the key codes that read_key returns.
const int ROW = 10;
const int COLUMN = 52;

struct EditCase {
    // Becomes part of the test's name through the lambda that closes the list, so it must be
    // unique there and hold only characters googletest accepts in a name.
    const char *name;
    const char *initial;
    // Both the cells on screen and the most characters the field holds. The expected text must not
    // be longer, because the test subtracts its size from this to get the count of padding blanks.
    int16_t width;
    std::string keys;
    const char *text;
    int16_t result;
    int16_t cursor;  // the cell the cursor stands on at the end
};

class EditField : public ::testing::TestWithParam<EditCase> {
protected:
    void SetUp() override { start_bright_white_on_blue(); }
};

TEST_P(EditField, KeysGiveTextCursorAndField)
{
    const EditCase &c = GetParam();
    char buffer[80] = {};
    copy_string(buffer, c.initial);
    KeyFeed feed(c.keys);
    EXPECT_EQ(edit_field(ROW, COLUMN, buffer, c.width), c.result);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(screen_model().text_row, ROW);
    // The cursor is counted from 0, so the last cell of a field of 20 is 19 and stands at column
    // 52 + 19 = 71.
    EXPECT_EQ(screen_model().text_column, COLUMN + c.cursor);
    EXPECT_EQ(screen_model().background_colour, 1);

    // The field keeps its editing colours and shows the text, blanks after it.
    const std::string shown = std::string(c.text) + std::string(c.width - std::string(c.text).size(), ' ');
    EXPECT_EQ(screen_bytes(ROW, COLUMN, c.width), shown);
    EXPECT_TRUE(cells_have_attribute(ROW, COLUMN, COLUMN + c.width - 1, 0x3F));
    // Everything right of the field up to column 80 must lack the field's colours: columns 72 to
    // 80 for a width of 20, and 53 to 80 for a width of 1.
    EXPECT_TRUE(cells_have_attribute(ROW, COLUMN + c.width, 80, 0x07));
}

const std::string ENTER = "\r";
const std::string ESC = "\x1b";
// Twenty letters, which exactly fill a field of width 20 and leave an insertion no room.
const char FULL[] = "ABCDEFGHIJKLMNOPQRST";

// In BackspaceBeyondTheTextKeepsTheLength, seven Rights put the cursor on 7 while the length is 5;
// Backspace moves it to 6, Left to 5, and x is appended there, giving KFONTX and cursor 6. Had
// Backspace shortened the length to 4, cell 5 would lie beyond the text and x would be lost. In a
// field of one cell the cursor stays on 0, so a typed letter replaces the one there, or fills the
// cell again after Delete.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditField,
    ::testing::Values(
        EditCase{"EnterKeepsTheDefault", "KFONT", 20, ENTER, "KFONT", EDIT_ACCEPT, 0},
        EditCase{"TypingInsertsBeforeTheFirstCharacter", "KFONT", 20, "x" + ENTER, "XKFONT", EDIT_ACCEPT, 1},
        EditCase{"DeletingTheDefaultThenTyping", "KFONT", 20, repeated(DELETE, 5) + "fonts" + ENTER, "FONTS",
                 EDIT_ACCEPT, 5},
        EditCase{"DigitsHyphenBackslashUnderscoreAsTyped", "", 20, "a1-\\_" + ENTER, "A1-\\_", EDIT_ACCEPT, 5},
        EditCase{"RefusedKeysChangeNothing", "KFONT", 20,
                 " .:/*?\t" + extended_key(';') + extended_key('G') + extended_key('O') + extended_key('I') +
                     extended_key('Q') + extended_key('H') + "\xE0" + ENTER,
                 "KFONT", EDIT_ACCEPT, 0},
        EditCase{"AppendsAtTheEndInInsertMode", "KFONT", 20, repeated(RIGHT, 5) + "x" + ENTER, "KFONTX",
                 EDIT_ACCEPT, 6},
        EditCase{"OverwriteModeReplaces", "KFONT", 20, INSERT + "xy" + ENTER, "XYONT", EDIT_ACCEPT, 2},
        EditCase{"OverwriteModeAppendsAtTheEnd", "KFONT", 20, INSERT + repeated(RIGHT, 5) + "x" + ENTER, "KFONTX",
                 EDIT_ACCEPT, 6},
        EditCase{"SecondInsertTurnsInsertModeOn", "KFONT", 20, INSERT + INSERT + "x" + ENTER, "XKFONT",
                 EDIT_ACCEPT, 1},
        EditCase{"FullFieldReplacesEvenInInsertMode", FULL, 20, "x" + ENTER, "XBCDEFGHIJKLMNOPQRST", EDIT_ACCEPT,
                 1},
        EditCase{"LastCellKeepsReplacingItself", FULL, 20, repeated(RIGHT, 19) + "xyz" + ENTER,
                 "ABCDEFGHIJKLMNOPQRSZ", EDIT_ACCEPT, 19},
        EditCase{"RightStopsOnTheLastCell", "KFONT", 20, repeated(RIGHT, 25) + ENTER, "KFONT", EDIT_ACCEPT, 19},
        EditCase{"LeftStopsOnTheFirstCell", "KFONT", 20, RIGHT + repeated(LEFT, 3) + ENTER, "KFONT", EDIT_ACCEPT, 0},
        EditCase{"TypingBeyondTheTextStoresNothingButMoves", "KFONT", 20, repeated(RIGHT, 7) + "x" + ENTER, "KFONT",
                 EDIT_ACCEPT, 8},
        EditCase{"BackspaceBeyondTheTextOnlyMovesLeft", "KFONT", 20, repeated(RIGHT, 7) + "\b" + ENTER, "KFONT",
                 EDIT_ACCEPT, 6},
        EditCase{"BackspaceBeyondTheTextKeepsTheLength", "KFONT", 20,
                 repeated(RIGHT, 7) + "\b" + LEFT + "x" + ENTER, "KFONTX", EDIT_ACCEPT, 6},
        EditCase{"DeleteBeyondTheTextChangesNothing", "KFONT", 20, repeated(RIGHT, 7) + DELETE + ENTER, "KFONT",
                 EDIT_ACCEPT, 7},
        EditCase{"BackspaceOnTheFirstCellDoesNothing", "KFONT", 20, "\b" + ENTER, "KFONT", EDIT_ACCEPT, 0},
        EditCase{"BackspaceAfterTheTextRemovesTheLastCharacter", "KFONT", 20, repeated(RIGHT, 5) + "\b" + ENTER,
                 "KFON", EDIT_ACCEPT, 4},
        EditCase{"Backspace127IsBackspaceToo", "KFONT", 20, repeated(RIGHT, 2) + "\x7f" + ENTER, "KONT", EDIT_ACCEPT,
                 1},
        EditCase{"DeleteOnTheLastCharacter", "KFONT", 20, repeated(RIGHT, 4) + DELETE + ENTER, "KFON", EDIT_ACCEPT,
                 4},
        EditCase{"EscapeKeepsTheEdits", "KFONT", 20, "x" + ESC, "XKFONT", EDIT_CANCEL, 1},
        EditCase{"EndOfInputIsEscape", "KFONT", 20, "", "KFONT", EDIT_CANCEL, 0},
        EditCase{"EmptyTextIsAccepted", "KFONT", 20, repeated(DELETE, 5) + ENTER, "", EDIT_ACCEPT, 0},
        EditCase{"DriveFieldTypedLetterReplacesTheDefault", "C", 1, "d" + ENTER, "D", EDIT_ACCEPT, 0},
        EditCase{"DriveFieldCursorNeverMoves", "C", 1, LEFT + RIGHT + "\b" + ENTER, "C", EDIT_ACCEPT, 0},
        EditCase{"DriveFieldDeleteEmptiesIt", "C", 1, DELETE + ENTER, "", EDIT_ACCEPT, 0},
        EditCase{"DriveFieldTakesACharacterAfterDelete", "C", 1, DELETE + "e" + ENTER, "E", EDIT_ACCEPT, 0},
        EditCase{"DriveFieldTakesDigits", "C", 1, "7" + ENTER, "7", EDIT_ACCEPT, 0}),
    [](const ::testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

TEST(ReadKey, ExtendedKeysComeAsScanCodeTimes256)
{
    KeyFeed feed("\x1b\r\bqQ" + LEFT + RIGHT + extended_key('\x85') + "\xE0");
    // The feed holds nine keys and ten are expected: the last 27 is what read_key returns once the
    // input is used up. 0x8500 is above 32767 and becomes -31488 in 16 signed bits, so the cast is
    // needed to allow it in this list. A lone 0xE0 comes back as an ordinary key, not as the start
    // of a longer one.
    const int16_t expected[] = {27, 13, 8, 113, 81, KEY_LEFT, KEY_RIGHT, int16_t(0x8500), 0xE0, 27};
    for (int16_t key : expected)
        EXPECT_EQ(read_key(), key);
}

}  // namespace
