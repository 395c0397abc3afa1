// The real keyboard: keys read through read_keyboard from a pipe and from a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/host/keyboard/keyboard.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/platform.h"

namespace {

// The bytes read_keyboard gives for input written whole into a pipe, then count more reads.
std::vector<int> keys_from_pipe(const std::string &input, size_t reads)
{
    int ends[2];
    EXPECT_EQ(0, pipe(ends));
    EXPECT_EQ(static_cast<ssize_t>(input.size()), write(ends[1], input.data(), input.size()));
    close(ends[1]);
    use_keyboard_input(ends[0]);
    std::vector<int> keys;
    for (size_t read = 0; read < reads; ++read)
        keys.push_back(read_keyboard());
    close(ends[0]);
    use_keyboard_input(0);
    return keys;
}

TEST(KeyboardFromPipe, GivesThePcByteStreamThenEscForever)
{
    std::string input = std::string("\0K", 2) + "ab\r\x1b[3~\x7f";
    EXPECT_EQ((std::vector<int>{0, 0x4B, 'a', 'b', 13, 0, 0x53, 8, 27, 27, 27}), keys_from_pipe(input, 11));
}

TEST(KeyboardFromPipe, EmptyInputGivesEsc)
{
    EXPECT_EQ((std::vector<int>{27, 27}), keys_from_pipe("", 2));
}

TEST(KeyboardFromPipe, ASequenceSplitAcrossWritesIsWaitedForWithoutTiming)
{
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    pid_t writer = fork();
    if (writer == 0) {
        (void)!write(ends[1], "\x1b[", 2);
        usleep(300 * 1000);  // far longer than a terminal's Esc wait
        (void)!write(ends[1], "Dq", 2);
        _exit(0);
    }
    close(ends[1]);
    use_keyboard_input(ends[0]);
    EXPECT_EQ(0, read_keyboard());
    EXPECT_EQ(0x4B, read_keyboard());
    EXPECT_EQ('q', read_keyboard());
    EXPECT_EQ(27, read_keyboard());
    waitpid(writer, nullptr, 0);
    close(ends[0]);
    use_keyboard_input(0);
}

// A keyboard on the slave side of a pseudo-terminal; the test types on the master side.
class KeyboardOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
        ASSERT_EQ(0, tcgetattr(slave, &original));
        start_keyboard(slave, {}, false);
    }
    void TearDown() override
    {
        restore_terminal();
        use_keyboard_input(0);
        close(master);
        close(slave);
    }
    void type(const std::string &bytes) { ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size())); }

    int master = -1;
    int slave = -1;
    termios original;
};

TEST_F(KeyboardOnTerminal, RawModeWithoutEchoKeepsCtrlCAndRestoreUndoesIt)
{
    termios raw;
    ASSERT_EQ(0, tcgetattr(slave, &raw));
    EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO));
    EXPECT_NE(0u, raw.c_lflag & ISIG);

    restore_terminal();
    termios restored;
    ASSERT_EQ(0, tcgetattr(slave, &restored));
    EXPECT_EQ(original.c_lflag, restored.c_lflag);
    EXPECT_EQ(original.c_iflag, restored.c_iflag);
    restore_terminal();  // a second time changes nothing
    ASSERT_EQ(0, tcgetattr(slave, &restored));
    EXPECT_EQ(original.c_lflag, restored.c_lflag);
}

TEST_F(KeyboardOnTerminal, ALoneEscIsRecognisedAfterAShortWait)
{
    type("\x1b");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(27, read_keyboard());
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(ESCAPE_WAIT_MILLISECONDS - 5));
    // Well above the wait itself: a loaded machine schedules late, and the fault this catches
    // (waiting for a further key) would wait far longer.
    EXPECT_LT(waited, std::chrono::milliseconds(ESCAPE_WAIT_MILLISECONDS + 250));
}

TEST_F(KeyboardOnTerminal, SequencesTypedFastStayWholeAndTheNextKeysStay)
{
    type("\x1b[D\x1b[2~\x1bOCa\r\x7f");
    std::vector<int> keys;
    for (int read = 0; read < 9; ++read)
        keys.push_back(read_keyboard());
    EXPECT_EQ((std::vector<int>{0, 0x4B, 0, 0x52, 0, 0x4D, 'a', 13, 8}), keys);
}

TEST_F(KeyboardOnTerminal, EscAndALetterTypedTogetherAreOneAltKey)
{
    type("\x1bxk");
    std::vector<int> keys;
    for (int read = 0; read < 3; ++read)
        keys.push_back(read_keyboard());
    EXPECT_EQ((std::vector<int>{0, 0x2D, 'k'}), keys);
}

TEST_F(KeyboardOnTerminal, EscThenALetterTypedLaterAreTwoKeys)
{
    type("\x1b");
    EXPECT_EQ(27, read_keyboard());
    type("[");
    EXPECT_EQ('[', read_keyboard());
}

} // namespace
