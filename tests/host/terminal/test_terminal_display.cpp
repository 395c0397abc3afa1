// The screen on a terminal: what the display sends to a pseudo-terminal, and the real binary
// under one (size refusal, terminal modes and colours given back on every way out, resizes).
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/host/terminal/screen_model.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/platform.h"
#include "program_run.h"

namespace {

const char *const ALTERNATE_SCREEN_SEQUENCES[] = {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"};

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

int count_of(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Reads fd until what has arrived holds part ("" for never), or until nothing more has come
// for quiet_ms.
std::string read_terminal(int fd, const std::string &part, int quiet_ms)
{
    std::string bytes;
    pollfd watched = {fd, POLLIN, 0};
    while ((part.empty() || !contains(bytes, part)) && poll(&watched, 1, quiet_ms) > 0) {
        char buffer[4096];
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

std::string read_until_quiet(int fd, int quiet_ms = 100)
{
    return read_terminal(fd, "", quiet_ms);
}

std::string read_until(int fd, const std::string &part)
{
    return read_terminal(fd, part, 5000);
}

void paint_framed_screen()
{
    set_text_mode(3);
    set_background_colour(1);
    set_text_colour(15);
    clear_screen();
    set_text_position(10, 5);
    write_text("\xDA\xC4\xC4\xBF Hello \xB0\xB0\xDB\xDB");
    set_text_position(11, 7);
}

// A whole row in the colours in force, text at its start.
void print_row(int16_t row, const std::string &text)
{
    set_text_position(row, 1);
    write_text((text + std::string(80 - text.size(), ' ')).c_str());
}

// The display on the slave side of a pseudo-terminal, read back on the master side.
class DisplayOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        winsize size = {25, 80, 0, 0};
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &size));
        termios modes;
        tcgetattr(slave, &modes);
        cfmakeraw(&modes);  // the bytes as sent, without the line discipline's output changes
        tcsetattr(slave, TCSANOW, &modes);
        reset_screen_model();
    }
    void TearDown() override
    {
        stop_terminal_display();
        restore_terminal();
        close(master);
        close(slave);
    }
    std::string present_and_read()
    {
        present_screen();
        return read_until_quiet(master, 30);
    }

    int master = -1;
    int slave = -1;
};

TEST_F(DisplayOnTerminal, FirstPaintClearsAndDrawsInColourWithoutTheAlternateScreen)
{
    start_terminal_display(slave, DisplaySettings{true, true, "<keypad on>", "<keypad off>"});
    paint_framed_screen();
    std::string sent = present_and_read();

    for (const char *sequence : ALTERNATE_SCREEN_SEQUENCES)
        EXPECT_FALSE(contains(sent, sequence));
    EXPECT_EQ(0u, sent.find("<keypad on>"));
    EXPECT_TRUE(contains(sent, "\x1b[H\x1b[2J"));
    EXPECT_TRUE(contains(sent, "\x1b[97;44m"));  // bright white on blue
    EXPECT_TRUE(contains(sent, "┌──┐ Hello ░░██"));
    EXPECT_EQ(1, count_of(sent, "\x1b[?25l"));    // the cursor hides while drawing,
    EXPECT_TRUE(contains(sent, "\x1b[11;7H\x1b[?25h"));  // then shows at the text position
    EXPECT_EQ(1, count_of(sent, "\x1b[97;44m")) << "one colour change for the whole blue screen";
}

TEST_F(DisplayOnTerminal, AnUnchangedScreenSendsNothingAndAChangedCellLittle)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    present_and_read();

    EXPECT_EQ("", present_and_read());

    set_text_position(20, 40);
    write_text("x");
    set_text_position(20, 41);
    std::string sent = present_and_read();
    EXPECT_EQ("\x1b[?25l\x1b[20;40Hx\x1b[?25h", sent);

    set_text_position(5, 5);
    EXPECT_EQ("\x1b[5;5H", present_and_read()) << "a cursor move alone";
}

TEST_F(DisplayOnTerminal, AdjacentCellsNeedNoCursorMovesAndColoursChangeOnlyWhenTheyDo)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    present_and_read();
    set_text_position(3, 10);
    set_background_colour(4);
    write_text("ab");
    set_background_colour(1);
    write_text("cd");
    std::string sent = present_and_read();
    EXPECT_EQ("\x1b[?25l\x1b[3;10H\x1b[97;41mab\x1b[97;44mcd\x1b[?25h", sent);
}

TEST_F(DisplayOnTerminal, WithoutUtf8FramesAndBlocksBecomeAsciiLookAlikes)
{
    start_terminal_display(slave, DisplaySettings{false, true, "", ""});
    paint_framed_screen();
    std::string sent = present_and_read();
    EXPECT_TRUE(contains(sent, "+--+ Hello ..##"));
    for (char byte : sent)
        EXPECT_EQ(0, static_cast<unsigned char>(byte) & 0x80);
}

TEST_F(DisplayOnTerminal, ARepaintSendsTheWholeScreenAgain)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    present_and_read();
    repaint_terminal_display();
    std::string sent = read_until_quiet(master, 30);
    EXPECT_TRUE(contains(sent, "\x1b[H\x1b[2J"));
    EXPECT_TRUE(contains(sent, "┌──┐ Hello"));
}

TEST_F(DisplayOnTerminal, TheWayOutResetsColoursShowsTheCursorBelowTheScreenAndLeavesKeypadMode)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", "<keypad off>"});
    paint_framed_screen();
    present_and_read();
    restore_terminal();
    EXPECT_EQ("\x1b[0m\x1b[25;1H\x1b[?25h<keypad off>", read_until_quiet(master, 30));
    restore_terminal();
    EXPECT_EQ("", read_until_quiet(master, 30)) << "only once";
}

// The run's own ending on a terminal of 25 rows: the shell goes on at the text position, on rows
// cleared to the terminal's colours; on a taller one below the screen.
TEST_F(DisplayOnTerminal, TheRunsEndingLeavesTheCursorAtTheTextPositionOnATerminalOf25Rows)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", "<keypad off>"});
    paint_framed_screen();
    present_and_read();
    stop_terminal_display();
    restore_terminal();
    EXPECT_EQ("\x1b[0m\x1b[11;7H\x1b[J\x1b[?25h<keypad off>", read_until_quiet(master, 30));

    winsize taller = {26, 80, 0, 0};
    ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &taller));
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    present_and_read();
    stop_terminal_display();
    restore_terminal();
    EXPECT_EQ("\x1b[0m\x1b[26;1H\x1b[?25h", read_until_quiet(master, 30));
}

// Without colours: not one colour sequence, and what has a background of its own in reverse video.
TEST_F(DisplayOnTerminal, WithoutColoursFieldsAndBarsAreInReverseVideo)
{
    start_terminal_display(slave, DisplaySettings{true, false, "", ""});
    paint_framed_screen();
    set_text_position(23, 1);
    set_background_colour(4);
    write_text("bar");
    set_background_colour(3);
    write_text("field");
    set_background_colour(1);
    write_text("plain");
    std::string sent = present_and_read();
    EXPECT_FALSE(std::regex_search(sent, std::regex("\x1b\\[[0-9;]*(3|4|9|10)[0-9](;[0-9]+)*m"))) << sent;
    EXPECT_TRUE(contains(sent, "\x1b[0;7mbarfield\x1b[0mplain")) << sent;
}

// While the terminal is too small the notice shows and nothing else; once it is large enough
// again, the whole screen, with what changed meanwhile.
TEST_F(DisplayOnTerminal, ATooSmallTerminalShowsTheNoticeUntilItIsLargeEnough)
{
    install_terminal_restore();
    take_repaint_notification();
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    present_and_read();

    winsize small = {20, 70, 0, 0};
    ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &small));
    request_repaint();
    std::string notice = present_and_read();
    EXPECT_TRUE(contains(notice, "\x1b[H\x1b[2J")) << notice;
    EXPECT_TRUE(contains(notice, "\x1b[10;21HEnlarge the terminal to 80x24")) << notice;
    write_text("typed");
    EXPECT_EQ("", present_and_read()) << "nothing of the screen while too small";

    winsize enough = {25, 80, 0, 0};
    ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &enough));
    request_repaint();
    std::string sent = present_and_read();
    EXPECT_TRUE(contains(sent, "\x1b[H\x1b[2J"));
    EXPECT_TRUE(contains(sent, "┌──┐ Hello"));
    EXPECT_TRUE(contains(sent, "typed"));
}

// With bce the first paint erases in the colours of most of the screen and sends only what
// differs from that: the blue field costs one erase, not 1900 blanks.
TEST_F(DisplayOnTerminal, WithBackgroundEraseTheFirstPaintErasesInTheCommonestColours)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", "", true});
    paint_framed_screen();
    std::string sent = present_and_read();
    EXPECT_EQ(0u, sent.find("\x1b[?25l\x1b[97;44m\x1b[H\x1b[2J")) << sent;
    EXPECT_TRUE(contains(sent, "\x1b[10;5H┌──┐ Hello ░░██")) << sent;
    EXPECT_LT(sent.size(), 100u) << sent;
}

// A row's blanks up to its end go with one erase where the terminal erases in the background
// colour; a few changed cells are cheaper as themselves.
TEST_F(DisplayOnTerminal, ARunOfBlanksToTheRowsEndIsOneErase)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", "", true});
    paint_framed_screen();
    present_and_read();
    set_text_position(10, 1);
    set_background_colour(4);
    write_text(std::string(80, ' ').c_str());
    set_text_position(11, 7);
    EXPECT_EQ("\x1b[?25l\x1b[10;1H\x1b[97;41m\x1b[K\x1b[11;7H\x1b[?25h", present_and_read());
    set_background_colour(1);
    set_text_position(10, 78);
    write_text("   ");
    set_text_position(11, 7);
    EXPECT_EQ("\x1b[?25l\x1b[10;78H\x1b[97;44m   \x1b[11;7H\x1b[?25h", present_and_read());
}

// The background of every cell of a terminal with bce as the bytes sent leave it: an ANSI colour
// 0-15, or -1 for the terminal's own. It knows what the display sends and no more.
class BackgroundsOnTerminal {
public:
    BackgroundsOnTerminal(int rows, int columns) : rows(rows), columns(columns), cells(rows, std::vector<int>(columns, -1)) {}

    void take(const std::string &bytes)
    {
        for (size_t at = 0; at < bytes.size(); ++at) {
            unsigned char byte = static_cast<unsigned char>(bytes[at]);
            if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
                size_t final = at + 2;
                while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7e))
                    ++final;
                ASSERT_LT(final, bytes.size()) << "a sequence cut short";
                take_sequence(bytes.substr(at + 2, final - at - 2), bytes[final]);
                at = final;
            } else if (byte == 0x1b) {
                ++at;  // a two-byte sequence, such as the keypad's ESC =
            } else if (byte == '\r') {
                column = 1;
            } else if (byte == '\n') {
                row = std::min(row + 1, rows);
            } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {  // a glyph's first byte
                fill(row, column, column);
                column = std::min(column + 1, columns + 1);
            }
        }
    }

    // The first cell whose background differs from the model's, or outside the screen from the
    // terminal's own; with model null, only those outside count.
    std::string first_difference(const ScreenModel *model) const
    {
        const int ANSI_OF_PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                bool on_screen = r <= SCREEN_ROWS && c <= SCREEN_COLUMNS;
                if (on_screen && !model)
                    continue;
                int wanted = on_screen ? ANSI_OF_PC_COLOUR[(model->cells[r - 1][c - 1].attribute >> 4) & 7] : -1;
                if (cells[r - 1][c - 1] != wanted)
                    return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " +
                           std::to_string(cells[r - 1][c - 1]) + ", not " + std::to_string(wanted);
            }
        return "";
    }

private:
    void take_sequence(const std::string &parameters, char final)
    {
        if (!parameters.empty() && parameters[0] == '?')
            return;
        std::vector<int> numbers;
        std::stringstream words(parameters);
        for (std::string word; std::getline(words, word, ';');)
            numbers.push_back(word.empty() ? 0 : std::stoi(word));
        int first = numbers.empty() ? 0 : numbers[0];
        if (final == 'H') {
            row = std::max(first, 1);
            column = numbers.size() > 1 ? std::max(numbers[1], 1) : 1;
        } else if (final == 'G') {
            column = std::max(first, 1);
        } else if (final == 'm') {
            for (int number : numbers.empty() ? std::vector<int>{0} : numbers)
                background = number == 0 || number == 49 ? -1
                           : number >= 40 && number <= 47 ? number - 40
                           : number >= 100 && number <= 107 ? number - 100 + 8 : background;
        } else if (final == 'K' && first == 0) {
            fill(row, column, columns);
        } else if (final == 'J' && first == 2) {
            for (int r = 1; r <= rows; ++r)
                fill(r, 1, columns);
        } else if (final == 'J' && first == 0) {
            fill(row, column, columns);
            for (int r = row + 1; r <= rows; ++r)
                fill(r, 1, columns);
        } else if (final == 'X') {
            fill(row, column, column + std::max(first, 1) - 1);
        }
    }
    void fill(int r, int from, int to)
    {
        for (int c = from; c <= std::min(to, columns); ++c)
            cells[r - 1][c - 1] = background;
    }

    int rows, columns;
    std::vector<std::vector<int>> cells;
    int row = 1, column = 1, background = -1;
};

// On a terminal larger than the screen an erase in the colours in force would fill past column 80
// or row 25 to the terminal's edges: there the terminal keeps its own colours through a first
// paint, a coloured row, a screen changed mostly, a repaint and the way out, and the screen still
// shows right.
TEST_F(DisplayOnTerminal, OnALargerTerminalNothingColouredPassesTheScreensEdges)
{
    const winsize sizes[] = {{40, 120, 0, 0}, {25, 120, 0, 0}, {40, 80, 0, 0}, {25, 80, 0, 0}, {24, 80, 0, 0}};
    for (const winsize &size : sizes) {
        SCOPED_TRACE(std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row));
        ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &size));
        reset_screen_model();
        BackgroundsOnTerminal terminal(size.ws_row, size.ws_col);
        start_terminal_display(slave, DisplaySettings{true, true, "", "", true});
        paint_framed_screen();
        set_background_colour(4);
        print_row(24, "ERROR! File FNX.EXE not found!");
        terminal.take(present_and_read());
        EXPECT_EQ("", terminal.first_difference(&screen_model())) << "first paint";
        set_background_colour(2);
        print_row(10, "");
        terminal.take(present_and_read());
        EXPECT_EQ("", terminal.first_difference(&screen_model())) << "a coloured row";
        set_background_colour(3);
        clear_screen();
        terminal.take(present_and_read());
        EXPECT_EQ("", terminal.first_difference(&screen_model())) << "a screen changed mostly";
        repaint_terminal_display();
        terminal.take(read_until_quiet(master, 30));
        EXPECT_EQ("", terminal.first_difference(&screen_model())) << "a repaint";
        stop_terminal_display();
        restore_terminal();
        terminal.take(read_until_quiet(master, 30));
        EXPECT_EQ("", terminal.first_difference(nullptr)) << "the way out";
    }
}

// Blanks differ only in a text colour that does not show: nothing to send. The completion
// screen's working field is 17, the title screen's 1F.
TEST_F(DisplayOnTerminal, BlanksThatDifferOnlyInTheirTextColourAreNotSent)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    present_and_read();
    set_text_colour(7);
    set_text_position(20, 1);
    write_text(std::string(80, ' ').c_str());
    set_text_position(11, 7);
    EXPECT_EQ("", present_and_read());
}

// A progress cell written where the cursor stands costs its glyph alone: no hiding, no move.
TEST_F(DisplayOnTerminal, ACellWrittenAtTheCursorCostsItsGlyphAlone)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    present_and_read();
    set_text_position(11, 7);
    write_text("\xB0");
    EXPECT_EQ("░", present_and_read());
}

// On 24 rows the screen's rows 1-24 are drawn and row 25 stays in the model; the run's ending
// with the cursor on row 25 is a line feed below row 24.
TEST_F(DisplayOnTerminal, ATerminalOf24RowsShowsRows1To24)
{
    winsize size = {24, 80, 0, 0};
    ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &size));
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    set_text_position(25, 1);
    write_text("row 25");
    set_text_position(24, 1);
    write_text("row 24");
    set_text_position(25, 1);
    std::string sent = present_and_read();
    EXPECT_TRUE(contains(sent, "row 24")) << sent;
    EXPECT_FALSE(contains(sent, "row 25")) << sent;
    EXPECT_FALSE(contains(sent, "\x1b[25;")) << sent;
    stop_terminal_display();
    restore_terminal();
    EXPECT_EQ("\x1b[0m\x1b[24;1H\r\n\x1b[J\x1b[?25h", read_until_quiet(master, 30));
}

// Too small at the end: the terminal is given back, then the ending's message bars are written
// as plain lines, since the screen never showed them.
TEST_F(DisplayOnTerminal, AnEndingTheTerminalCouldNotShowIsWrittenAsLines)
{
    start_terminal_display(slave, DisplaySettings{true, true, "", ""});
    paint_framed_screen();
    set_background_colour(4);
    print_row(23, "ERROR! File FNX.EXE not found!");
    print_row(24, "Installation was not completed!");
    winsize small = {20, 60, 0, 0};
    ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &small));
    stop_terminal_display();
    restore_terminal();
    tell_unshown_ending();
    std::string sent = read_until_quiet(master, 30);
    EXPECT_TRUE(contains(sent, "\x1b[H\x1b[2J")) << sent;
    EXPECT_TRUE(sent.size() >= 63 &&
                sent.substr(sent.size() - 63) == "ERROR! File FNX.EXE not found!\nInstallation was not completed!\n")
        << sent;
}

TEST(TerminalSize, ATerminalSmallerThanTheScreenIsToldApart)
{
    struct SizeCase {
        unsigned short rows, columns;
        bool holds;
    };
    const SizeCase cases[] = {{25, 80, true}, {50, 132, true}, {24, 80, true}, {25, 79, false}, {23, 80, false}, {0, 0, true}};
    for (const SizeCase &test : cases) {
        winsize size = {test.rows, test.columns, 0, 0};
        int master, slave;
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &size));
        EXPECT_EQ(test.holds, terminal_holds_screen(slave)) << test.columns << "x" << test.rows;
        close(master);
        close(slave);
    }
}

// The drive prompt's field shows once the title screen is painted and the first key is awaited.
const char DRIVE_PROMPT[] = "install";

// The real binary with a pseudo-terminal as its controlling terminal, standard input and output;
// standard error goes to a pipe.
class ProgramOnTerminal : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        for (int fd : {master, slave, error_pipe})
            if (fd >= 0)
                close(fd);
    }

    // standard_output: the descriptor the program writes its bells to, -1 for the terminal.
    void start(unsigned short rows, unsigned short columns, const std::vector<std::string> &arguments,
               const char *language = "C.UTF-8", int standard_output = -1)
    {
        winsize size = {rows, columns, 0, 0};
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, &size));
        ASSERT_EQ(0, tcgetattr(slave, &original_modes));
        int error_ends[2];
        ASSERT_EQ(0, pipe(error_ends));
        std::vector<std::string> words = {FONTSETUP_BINARY, "--screen-dump", results.str() + "/screen.txt"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        child = fork();
        if (child == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(standard_output >= 0 ? standard_output : slave, 1);
            dup2(error_ends[1], 2);
            signal(SIGPIPE, SIG_DFL);  // as a shell's pipeline leaves it
            const rlimit no_core = {0, 0};  // SIGQUIT would dump one
            setrlimit(RLIMIT_CORE, &no_core);
            setenv("TERM", "xterm", 1);
            setenv("LANG", language, 1);
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            std::vector<char *> argv;
            for (std::string &word : words)
                argv.push_back(&word[0]);
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(error_ends[1]);
        error_pipe = error_ends[0];
    }

    // The default run on the sample disk, Enter at both prompts; sent: all it sent the terminal.
    void run_whole_default(unsigned short rows, unsigned short columns, std::string *sent)
    {
        start(rows, columns, {"--source", disk, "--drive", "C=" + target.str()});
        *sent = read_until(master, DRIVE_PROMPT);
        ASSERT_TRUE(contains(*sent, DRIVE_PROMPT)) << *sent;
        type("\r");
        *sent += read_until_quiet(master, 100);
        type("\r");
        EXPECT_EQ(1, wait_for_end());
        *sent += read_until_quiet(master, 50);
    }

    // Waits for the end: the exit status, or 128 + the signal that ended it.
    int wait_for_end()
    {
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Fills the terminal's output until it takes no more, so the program's next write waits.
    void fill_terminal_output()
    {
        // A description of its own, so that O_NONBLOCK does not reach the program's.
        const int filler = open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(filler, 0);
        const std::string junk(4096, 'j');
        // The terminal moves bytes on between its buffers a little later: full is when a pause
        // has made no room.
        for (bool took = true; took; usleep(20 * 1000)) {
            took = false;
            while (write(filler, junk.data(), junk.size()) > 0)
                took = true;
        }
        close(filler);
    }

    void type(const std::string &keys) { ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master, keys.data(), keys.size())); }

    // True when the terminal's modes are those it had before the run.
    bool modes_given_back()
    {
        termios now;
        return tcgetattr(slave, &now) == 0 && now.c_lflag == original_modes.c_lflag &&
               now.c_iflag == original_modes.c_iflag;
    }

    ScratchDirectory results;
    ScratchDirectory target;
    pid_t child = -1;
    int master = -1;
    int slave = -1;
    int error_pipe = -1;
    termios original_modes;
    const std::string disk = FONTSETUP_EXAMPLES "/disk";
};

TEST_F(ProgramOnTerminal, ASmallerTerminalIsRefusedBeforeAnythingIsPainted)
{
    start(25, 79, {"--source", disk, "--drive", "C=" + target.str()});
    EXPECT_EQ(2, wait_for_end());
    std::string error = read_until_quiet(error_pipe);
    EXPECT_TRUE(contains(error, "79x25")) << error;
    EXPECT_TRUE(contains(error, "80x24")) << error;
    EXPECT_EQ("", read_until_quiet(master, 50));
    EXPECT_TRUE(modes_given_back());
}

TEST_F(ProgramOnTerminal, AWholeRunLeavesTheLastScreenAndASaneTerminal)
{
    std::string sent;
    ASSERT_NO_FATAL_FAILURE(run_whole_default(25, 80, &sent));

    for (const char *sequence : ALTERNATE_SCREEN_SEQUENCES)
        EXPECT_FALSE(contains(sent, sequence));
    EXPECT_TRUE(contains(sent, "Installation completed!"));
    size_t way_out = sent.rfind("\x1b[0m\x1b[2;1H\x1b[J\x1b[?25h");
    ASSERT_NE(std::string::npos, way_out) << "colours reset, the rows below the message cleared, cursor shown";
    EXPECT_EQ(std::string::npos, sent.find("\x1b[2J", way_out)) << "the message is not cleared on the way out";
    EXPECT_TRUE(modes_given_back());
    EXPECT_TRUE(std::filesystem::exists(target.path() / "KFONT" / "fnx.exe"));
}

TEST_F(ProgramOnTerminal, ANonUtf8LocaleGetsOnlyAscii)
{
    start(25, 80, {"--source", disk, "--drive", "C=" + target.str()}, "C");
    std::string sent = read_until(master, DRIVE_PROMPT);
    type("\r\r");
    EXPECT_EQ(1, wait_for_end());
    sent += read_until_quiet(master, 50);
    ASSERT_TRUE(contains(sent, "Installation completed!"));
    for (char byte : sent)
        ASSERT_EQ(0, static_cast<unsigned char>(byte) & 0x80);
}

TEST_F(ProgramOnTerminal, SignalsThatEndTheRunGiveTheTerminalBackFirst)
{
    for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
        start(25, 80, {"--source", disk, "--drive", "C=" + target.str()});
        ASSERT_TRUE(contains(read_until(master, DRIVE_PROMPT), DRIVE_PROMPT)) << signal_number;
        kill(child, signal_number);
        EXPECT_EQ(128 + signal_number, wait_for_end()) << sigabbrev_np(signal_number);
        std::string sent = read_until_quiet(master, 50);
        EXPECT_TRUE(contains(sent, "\x1b[0m\x1b[25;1H\x1b[?25h")) << sigabbrev_np(signal_number);
        EXPECT_TRUE(modes_given_back()) << sigabbrev_np(signal_number);
        TearDown();
        master = slave = error_pipe = -1;
    }
}

// Ctrl-C typed at the drive field, or SIGINT sent, ends the run as Esc would: the abort screen,
// status 1, the terminal given back as at the run's own ending, and a word on standard error.
TEST_F(ProgramOnTerminal, CtrlCAtAFieldIsAQuit)
{
    for (bool typed : {true, false}) {
        start(25, 80, {"--source", disk, "--drive", "C=" + target.str()});
        ASSERT_TRUE(contains(read_until(master, DRIVE_PROMPT), DRIVE_PROMPT));
        if (typed)
            type("\x03");
        else
            kill(child, SIGINT);
        EXPECT_EQ(1, wait_for_end()) << typed;
        std::string sent = read_until_quiet(master, 50);
        EXPECT_TRUE(contains(sent, "aborted by user")) << sent;
        EXPECT_TRUE(contains(sent, "\x1b[0m\x1b[2;1H\x1b[J\x1b[?25h")) << sent;
        EXPECT_TRUE(modes_given_back());
        EXPECT_TRUE(contains(read_until_quiet(error_pipe, 50), "stopped by Ctrl-C; no file was copied"));
        TearDown();
        master = slave = error_pipe = -1;
    }
}

// The terminal takes no more output, so the restore that SIGTERM starts waits in its write; a
// SIGINT then must wait for it too, not end the run with the terminal still raw.
TEST_F(ProgramOnTerminal, ASecondSignalWaitsUntilTheTerminalIsGivenBack)
{
    start(25, 80, {"--source", disk, "--drive", "C=" + target.str()});
    ASSERT_TRUE(contains(read_until(master, DRIVE_PROMPT), DRIVE_PROMPT));
    fill_terminal_output();
    kill(child, SIGTERM);
    usleep(100 * 1000);
    kill(child, SIGINT);
    usleep(100 * 1000);
    std::string sent = read_until_quiet(master, 200);
    wait_for_end();
    EXPECT_TRUE(contains(sent, "\x1b[0m\x1b[25;1H\x1b[?25h"));
    EXPECT_TRUE(modes_given_back());
}

// The terminal takes no more output while the field's update after a key waits in its write; an
// ending signal then waits for the update, so the restore never lands inside its sequences.
TEST_F(ProgramOnTerminal, AnEndingSignalWaitsForTheScreenUpdateBeingSent)
{
    start(25, 80, {"--source", disk, "--drive", "C=" + target.str()});
    ASSERT_TRUE(contains(read_until(master, DRIVE_PROMPT), DRIVE_PROMPT));
    fill_terminal_output();
    type("b");
    usleep(100 * 1000);
    kill(child, SIGTERM);
    usleep(100 * 1000);
    std::string sent = read_until_quiet(master, 200);
    EXPECT_EQ(128 + SIGTERM, wait_for_end());
    size_t restore = sent.find("\x1b[0m\x1b[25;1H\x1b[?25h");
    ASSERT_NE(std::string::npos, restore);
    std::string update = sent.substr(0, restore);
    update.erase(0, update.find_last_of('j') + 1);
    EXPECT_TRUE(contains(update, "B")) << "the field's update before the terminal is given back: " << update;
    EXPECT_TRUE(modes_given_back());
}

// The bell is dropped and the question still waits for its key.
TEST_F(ProgramOnTerminal, AClosedPipeOnStandardOutputDoesNotEndTheRun)
{
    int bell_pipe[2];
    ASSERT_EQ(0, pipe(bell_pipe));
    close(bell_pipe[0]);  // like `fontsetup | head -c 0`: the first bell finds no reader
    start(25, 80, {"--source", disk, "--drive", "C=" + target.str()}, "C.UTF-8", bell_pipe[1]);
    close(bell_pipe[1]);
    ASSERT_TRUE(contains(read_until(master, DRIVE_PROMPT), DRIVE_PROMPT));
    type("d\r");  // no drive D: the bad-drive question rings the bell
    ASSERT_TRUE(contains(read_until(master, "Illegal fix drive name"), "Illegal fix drive name"));
    type("q");
    EXPECT_EQ(1, wait_for_end());
    EXPECT_TRUE(contains(read_until_quiet(master, 50), "aborted by user"));
    EXPECT_TRUE(modes_given_back());
}

// A whole run on a terminal larger than the screen whose entry says bce (xterm): every cell
// outside 80x25 keeps the terminal's own colours, through the title screen, the copy and the way
// out, where the shell's prompt goes on below the screen.
TEST_F(ProgramOnTerminal, AWholeRunOnALargerTerminalLeavesWhatLiesOutsideTheScreenUncoloured)
{
    std::string sent;
    ASSERT_NO_FATAL_FAILURE(run_whole_default(30, 100, &sent));

    EXPECT_TRUE(contains(sent, "Installation completed!"));
    BackgroundsOnTerminal terminal(30, 100);
    terminal.take(sent);
    EXPECT_EQ("", terminal.first_difference(nullptr));
}

TEST_F(ProgramOnTerminal, AResizeWhileWaitingForAKeyRepaintsTheWholeScreen)
{
    start(25, 80, {"--source", disk, "--drive", "C=" + target.str()});
    ASSERT_TRUE(contains(read_until(master, DRIVE_PROMPT), DRIVE_PROMPT));
    winsize larger = {30, 100, 0, 0};
    ASSERT_EQ(0, ioctl(master, TIOCSWINSZ, &larger));  // the kernel sends SIGWINCH
    std::string sent = read_until(master, DRIVE_PROMPT);
    EXPECT_TRUE(contains(sent, "\x1b[H\x1b[2J"));
    EXPECT_TRUE(contains(sent, DRIVE_PROMPT));
    type("\x1b");
    EXPECT_EQ(1, wait_for_end());
    // The terminal is taller than the screen now: the cursor goes to the line below it.
    EXPECT_TRUE(contains(read_until_quiet(master, 50), "\x1b[26;1H\x1b[?25h"));
}

} // namespace
