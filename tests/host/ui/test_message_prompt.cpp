// message_prompt on the real host screen model, keys through the real host keyboard.
#include <gtest/gtest.h>

#include <string>

#include "golden_screen.h"
#include "key_feed.h"
#include "platform/platform.h"
#include "screen_text.h"
#include "ui/keys.h"
#include "ui/message_prompt.h"
#include "ui/screen_painting.h"

namespace {

// The fixture paints the title screen and marks row 22, so that clearing the bar on rows 23 and 24
// can be told from clearing too much. Answers runs the same fixture with parameters, one key
// sequence per prompt, while the abort test covers a kind that returns at once and leaves its
// screen standing.
class MessagePrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_screen_model();
        show_title_screen();
        set_text_position(22, 1);
        write_text("row 22 stays");
    }

    void expect_message_bar_cleared()
    {
        for (int row = 23; row <= 24; ++row) {
            EXPECT_EQ(screen_bytes(row, 1, 80), std::string(80, ' ')) << row;
            EXPECT_TRUE(cells_have_attribute(row, 1, 80, 0x1F)) << row;
        }
        EXPECT_EQ(screen_bytes(22, 1, 12), "row 22 stays");
        EXPECT_EQ(screen_model().text_row, 25);
        EXPECT_EQ(screen_model().text_column, 1);
        EXPECT_EQ(screen_model().background_colour, 1);
    }
};

struct AnswerCase {
    int16_t kind;
    std::string keys;
    int16_t answer;
};

class Answers : public MessagePrompt, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, ReturnTheKeyAsReadAndClearTheBar)
{
    KeyFeed feed(GetParam().keys);
    EXPECT_EQ(message_prompt(GetParam().kind), GetParam().answer);
    expect_message_bar_cleared();
}

// Letters come back in the case they were typed, q as 113 and Q as 81, so a caller has to accept
// both. No input at all gives KEY_ESCAPE, and kind 9, passed as a bare number, still waits for a
// key and leaves the bar cleared.
INSTANTIATE_TEST_SUITE_P(
    Keys, Answers,
    ::testing::Values(AnswerCase{PROMPT_BAD_DRIVE, "q", 113}, AnswerCase{PROMPT_BAD_DRIVE, "Q", 81},
                      AnswerCase{PROMPT_BAD_DRIVE, "\r", KEY_ENTER}, AnswerCase{PROMPT_DIR_EXISTS, "i", 105},
                      AnswerCase{PROMPT_DIR_EXISTS, "I", 73}, AnswerCase{PROMPT_DIR_EXISTS, "\x1b", KEY_ESCAPE},
                      AnswerCase{PROMPT_DIR_EXISTS, LEFT, KEY_LEFT}, AnswerCase{PROMPT_DIR_EXISTS, "", KEY_ESCAPE},
                      AnswerCase{9, "q", 113}));

TEST_F(MessagePrompt, AbortPaintsTheLastScreenWithoutReadingAKey)
{
    // Had the prompt consumed this x, the read_key at the end would find no input and return
    // KEY_ESCAPE.
    KeyFeed feed("x");
    EXPECT_EQ(message_prompt(PROMPT_ABORTED), 1);
    expect_golden_screen(screen_model_dump(), "aborted");
    EXPECT_EQ(screen_model().background_colour, 1);
    EXPECT_EQ(read_key(), 'x') << "the key is still waiting";
}

}  // namespace
