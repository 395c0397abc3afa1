// Ctrl-C while the host keyboard waits for a key: KEYBOARD_BREAK instead of a key, from then on.
#include <gtest/gtest.h>

#include "platform/host/posix/stop_request.h"
#include "platform/platform.h"
#include "stop_while_waiting.h"

namespace {

TEST(KeyboardBreak, ASigintWhileAKeyIsAwaitedEndsTheWaitWithKeyboardBreak)
{
    StopWhileWaiting stop;
    stop.interrupt_after(100);
    EXPECT_EQ(KEYBOARD_BREAK, read_keyboard());
    stop.type("x");
    EXPECT_EQ(KEYBOARD_BREAK, read_keyboard()) << "a key typed after the request does not undo it";
    EXPECT_TRUE(stop_was_taken());
}

// A request that came while the program was busy (drawing, copying) is not lost until the next
// key: the wait that follows ends at once, keys waiting or not.
TEST(KeyboardBreak, ARequestMadeBeforeTheWaitEndsItAtOnce)
{
    StopWhileWaiting stop;
    stop.type("ab");
    EXPECT_EQ('a', read_keyboard());
    request_stop();
    EXPECT_EQ(KEYBOARD_BREAK, read_keyboard());
}

TEST(KeyboardBreak, KeysComeAsEverWithoutARequest)
{
    StopWhileWaiting stop;
    stop.type("q");
    EXPECT_EQ('q', read_keyboard());
    EXPECT_FALSE(stop_was_taken());
}

}  // namespace
