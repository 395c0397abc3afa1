// Ctrl-C through the real host keyboard: Esc at a field, Q at a question.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "screen_text.h"
#include "stop_while_waiting.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_prompt.h"
#include "ui/screen_painting.h"

namespace {

// Each test arms the interrupt first and then makes the call that waits for a key, since nothing
// after that call runs until it returns. The result and the state left behind are compared
// afterwards.
class BreakKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_screen_model();
        show_title_screen();
    }
    StopWhileWaiting stop;
};

TEST_F(BreakKey, AtAFieldIsEsc)
{
    char buffer[21] = "KFONT";
    stop.type("AB");
    stop.interrupt_after(100);
    EXPECT_EQ(EDIT_CANCEL, edit_field(10, 52, buffer, 20));
    // A and B go in before the default one after the other, AKFONT and then ABKFONT, and
    // cancelling does not bring the default back.
    EXPECT_EQ(std::string("ABKFONT"), buffer) << "the keys before Ctrl-C were typed";
    EXPECT_EQ(1, screen_model().background_colour) << "blue again, as after Esc";
}

TEST_F(BreakKey, AtAQuestionIsAKeyOfItsOwn)
{
    stop.interrupt_after(100);
    EXPECT_EQ(KEY_BREAK, message_prompt(PROMPT_DIR_EXISTS));
    EXPECT_EQ(screen_bytes(23, 1, 80), std::string(80, ' ')) << "the bar is cleared as after any key";
}

}  // namespace
