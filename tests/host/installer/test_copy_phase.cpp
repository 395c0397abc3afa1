// The copy phase inside the test process: its bar, marks, checks and endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "free_space_figure.h"
#include "golden_screen.h"
#include "installer/font_list.h"
#include "installer/phases.h"
#include "platform/host/disk/command_interpreter.h"
#include "installer_fixture.h"
#include "screen_text.h"
#include "syncfs_record.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Kept outside the fixture because the watcher is a plain function that receives nothing but the
// command line. SetUp empties it, so each test counts from zero.
std::vector<std::string> issued_lines;

void record_line(const char *command_line)
{
    issued_lines.push_back(command_line);
}

// Listed in the order in which the copy phase issues them after the fonts. Their number is the 4
// that the bar adds to the font count.
const char *const COMPANIONS[] = {"fnx.exe", "presets.pjl", "manual.exe", "manual.txt"};

// Base of the tests here. A test fills the disk with write_disk, gets a state from listed_state,
// runs run_copy_phase on it, and then looks at the screen, the target directory and issued_lines.
class CopyPhase : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        issued_lines.clear();
        watch_command_lines(record_line);
    }
    // Both hooks outlast the fixture object, so they are taken off here; otherwise a later test
    // would run with this one's watcher or interruption.
    void TearDown() override
    {
        watch_command_lines(nullptr);
        interrupt_command_lines(nullptr);
        InstallerFixture::TearDown();
    }

    // Each file gets its own content, such as "font 0" in font0.sfs, so a copy made from the wrong
    // file would be noticed.
    void write_disk(int font_count)
    {
        for (const char *name : COMPANIONS)
            disk.write_file(name, std::string("companion ") + name);
        for (int index = 0; index < font_count; ++index)
            disk.write_file("font" + std::to_string(index) + ".sfs", "font " + std::to_string(index));
    }
};

// Columns count from 1. With 20 fonts the bar has 24 cells in columns 28 to 51, and the frame's
// sides stand in 27 and 52. With an odd number of cells the spare column falls on the right: 5
// cells fill 37 to 41.
struct BarCase {
    int fonts;
    int first_cell;   // column of the bar's first cell
    int left_side;    // column of the frame's left side
    int right_side;   // column of the frame's right side
};

class ProgressBar : public CopyPhase, public ::testing::WithParamInterface<BarCase> {};

// The first copy into a directory that does not exist fails, so the bar stays on screen, no cell marked.
TEST_P(ProgressBar, CentredAndFramed)
{
    const BarCase &c = GetParam();
    write_disk(c.fonts);
    RunState state = listed_state("C:\\ABSENT");
    EXPECT_EQ(run_copy_phase(&state), 1);

    // One cell for each font and one for each of the four companions.
    const int cells = c.fonts + 4;
    EXPECT_EQ(state.font_count, c.fonts);
    EXPECT_EQ(state.bar_column, c.first_cell);
    // 0xDB is the full block of a cell not yet marked; a finished copy turns it into 0xB0.
    EXPECT_EQ(screen_bytes(10, c.first_cell, cells), std::string(cells, '\xDB'));
    EXPECT_EQ(screen_bytes(10, c.left_side, 1), "\xB3");
    EXPECT_EQ(screen_bytes(10, c.right_side, 1), "\xB3");
    EXPECT_EQ(screen_bytes(9, c.left_side, cells + 2), "\xDA" + std::string(cells, '\xC4') + "\xBF");
    EXPECT_EQ(screen_bytes(11, c.left_side, cells + 2), "\xC0" + std::string(cells, '\xC4') + "\xD9");
    EXPECT_TRUE(cells_have_attribute(10, 1, 80, 0x1F));
    // Nothing of the bar's row is left outside the frame.
    EXPECT_EQ(screen_bytes(10, 1, c.left_side - 1), std::string(c.left_side - 1, ' '));
    // With 72 fonts the frame reaches from column 1 to 78, so nothing is left to check on its left
    // and two blanks remain on its right.
    EXPECT_EQ(screen_bytes(10, c.right_side + 1, 80 - c.right_side), std::string(80 - c.right_side, ' '));
}

// The cases cover no fonts, odd and even numbers of cells, and 72 fonts, the most that the listing
// accepts; 73 end the run before a bar is drawn.
INSTANTIATE_TEST_SUITE_P(FontCounts, ProgressBar,
                         ::testing::Values(BarCase{0, 38, 37, 42}, BarCase{1, 37, 36, 42},
                                           BarCase{20, 28, 27, 52}, BarCase{50, 13, 12, 67},
                                           BarCase{72, 2, 1, 78}));

TEST_F(CopyPhase, InstallingLineNamesTheTarget)
{
    write_disk(2);
    // The completion screen would replace it; the failure ending keeps it on screen.
    RunState failing = listed_state("C:\\ABSENT");
    run_copy_phase(&failing);
    // The text and its closing blank fill columns 25 to 55. The check of column 24 below shows
    // that it starts no earlier.
    EXPECT_EQ(screen_bytes(5, 25, 31), "Installing fonts to  C:\\ABSENT ");
    EXPECT_EQ(screen_bytes(5, 24, 1), " ");
}

TEST_F(CopyPhase, FailedCopiesEndOnRedNamingTheFirstFile)
{
    write_disk(3);
    RunState state = listed_state("C:\\ABSENT");
    run_copy_phase(&state);
    // The message gives the name in capitals although the file on the disk is font0.sfs. Only the
    // message rows are compared, since the bar above them depends on the number of fonts.
    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "FONT0.SFS"}});
    EXPECT_EQ(get_current_drive(), 1);
    EXPECT_EQ(current_directory(), "A:\\");
}

TEST_F(CopyPhase, CompletionLeavesTheTargetCurrent)
{
    write_disk(1);
    fs::create_directory(target.path() / "KFONT");
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    expect_golden_screen(screen_model_dump(), "completion");
    // Drives count from 1 for A:, so 3 is C:. A finished run stays on the target, whereas the
    // failure and quit endings return to drive 1.
    EXPECT_EQ(get_current_drive(), 3);
    EXPECT_EQ(current_directory(), "C:\\KFONT");
    EXPECT_EQ(screen_model().text_colour, 0);
    EXPECT_EQ(screen_model().background_colour, 1);
    EXPECT_EQ(read_whole_file(target.path() / "KFONT" / "font0.sfs"), "font 0");
    for (const char *name : COMPANIONS)
        EXPECT_TRUE(fs::is_regular_file(target.path() / "KFONT" / name)) << name;
}

// Joining "C:\" and a file name with another backslash gives "C:\\font0.sfs"; the copy must still
// arrive in the root.
TEST_F(CopyPhase, RootTargetTakesTheDoubledBackslash)
{
    write_disk(1);
    RunState state = listed_state("C:\\");
    run_copy_phase(&state);
    expect_golden_screen(screen_model_dump(), "completion");
    EXPECT_EQ(read_whole_file(target.path() / "font0.sfs"), "font 0");
    EXPECT_EQ(current_directory(), "C:\\");
}

TEST_F(CopyPhase, IssuesOneCopyLinePerFontThenTheCompanionsInOrder)
{
    disk.write_file("COURIER.SFS", "c");
    disk.write_file("Symbol.dss", "s");
    disk.write_file("ARIAL.SFS", "a");
    fs::create_directory(target.path() / "KFONT");
    // Adds the companions alone, so the three fonts above are the only ones.
    write_disk(0);
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    // The lines carry names in lower case and sorted order, whatever the case on the disk. The
    // copy must therefore find COURIER.SFS when asked for courier.sfs.
    EXPECT_EQ(issued_lines, (std::vector<std::string>{
                                "copy arial.sfs C:\\KFONT\\arial.sfs >NUL",
                                "copy courier.sfs C:\\KFONT\\courier.sfs >NUL",
                                "copy symbol.dss C:\\KFONT\\symbol.dss >NUL",
                                "copy fnx.exe C:\\KFONT\\fnx.exe >NUL",
                                "copy presets.pjl C:\\KFONT\\presets.pjl >NUL",
                                "copy manual.exe C:\\KFONT\\manual.exe >NUL",
                                "copy manual.txt C:\\KFONT\\manual.txt >NUL",
                            }));
    // The copy keeps the name the disk gives it.
    EXPECT_EQ(read_whole_file(target.path() / "KFONT" / "Symbol.dss"), "s");
}

TEST_F(CopyPhase, RootTargetLinesHaveTwoBackslashesInARow)
{
    write_disk(0);
    disk.write_file("courier.sfs", "c");
    RunState state = listed_state("C:\\");
    run_copy_phase(&state);
    // One font and four companions make five lines, so index 4 is the last companion.
    ASSERT_EQ(issued_lines.size(), 5u);
    EXPECT_EQ(issued_lines[0], "copy courier.sfs C:\\\\courier.sfs >NUL");
    EXPECT_EQ(issued_lines[4], "copy manual.txt C:\\\\manual.txt >NUL");
}

TEST_F(CopyPhase, WithoutFontsOnlyTheCompanionsAreCopied)
{
    write_disk(0);
    fs::create_directory(target.path() / "KFONT");
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    EXPECT_EQ(issued_lines.size(), 4u);
    expect_golden_screen(screen_model_dump(), "completion");
}

TEST_F(CopyPhase, TooManyFontsEndTheRunWhenListed)
{
    write_disk(73);
    // listed_state is not used here because the listing itself is what must fail. The drive is set
    // by hand instead, so that the listing looks at A:.
    RunState state = state_for_target("C:\\KFONT");
    set_current_drive(1);
    EXPECT_EQ(list_font_files(&state), 1);
    expect_golden_rows(screen_model_dump(), "too_many_fonts", {23, 24});
}

TEST_F(CopyPhase, ACopyThatFailsStopsTheCopiesWithItsCellUnmarked)
{
    write_disk(3);
    // A directory in the way of the second font.
    fs::create_directories(target.path() / "KFONT" / "font1.sfs");
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    // The line that fails is issued and recorded too, but neither font2.sfs nor a companion is
    // tried after it.
    EXPECT_EQ(issued_lines.size(), 2u);
    // Three fonts and four companions give seven cells, of which only the first copy has marked
    // its own.
    EXPECT_EQ(screen_bytes(10, state.bar_column, 7), "\xB0\xDB\xDB\xDB\xDB\xDB\xDB");
    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "FONT1.SFS"}});
    EXPECT_EQ(read_whole_file(target.path() / "KFONT" / "font0.sfs"), "font 0");
    EXPECT_FALSE(fs::exists(target.path() / "KFONT" / "font2.sfs"));
}

// Before the command line that names fault_name: removes fault_source, so that copy fails, and
// writes fault_leftover (when set) with a part of the file, as DOS's COPY can leave one.
std::string fault_name;
// These are globals for the same reason as issued_lines: the watcher has no other way to learn
// which copy to spoil. fail_copy_of sets all of them, so nothing carries over from an earlier
// test.
std::string fault_source;
std::string fault_leftover;
void fail_the_copy(const char *command_line)
{
    issued_lines.push_back(command_line);
    // The blanks on both sides tie the match to the source name. In the destination the name
    // follows a backslash, so "C:\KFONT\font1.sfs" does not count.
    if (std::string(command_line).find(" " + fault_name + " ") == std::string::npos)
        return;
    // Removing the source makes the copy fail by itself, without a special path in the
    // interpreter.
    fs::remove(fault_source);
    if (!fault_leftover.empty())
        std::ofstream(fault_leftover) << "fon";
}

class FailingCopy : public CopyPhase {
protected:
    void fail_copy_of(const std::string &name, const std::string &leftover = "")
    {
        fault_name = name;
        fault_source = disk.file(name);
        fault_leftover = leftover;
        // Takes the place of record_line, so fail_the_copy has to record the lines as well.
        watch_command_lines(fail_the_copy);
    }
};

TEST_F(FailingCopy, ANewFileThatArrivedDamagedIsDeleted)
{
    write_disk(2);
    fs::create_directory(target.path() / "KFONT");
    // The leftover is named in capitals while the command line says font1.sfs, so the clean-up has
    // to find it without regard to case.
    fail_copy_of("font1.sfs", (target.path() / "KFONT" / "FONT1.SFS").string());
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "FONT1.SFS"}});
    // The finished copy of font0.sfs stays; only the damaged one goes.
    EXPECT_EQ(target.list("KFONT"), (std::vector<std::string>{"font0.sfs"}));
}

// No leftover is written here, so the file in the target is still the old one when the copy fails.
// Deleting whatever bears the font's name would lose it.
TEST_F(FailingCopy, AFileThereBeforeIsKeptWhenItsCopyFails)
{
    write_disk(2);
    target.write_file("KFONT/font1.sfs", "font 1 of an earlier install");
    fail_copy_of("font1.sfs");
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "FONT1.SFS"}});
    EXPECT_EQ(target.read_file("KFONT/font1.sfs"), "font 1 of an earlier install");
}

// The directory goes only if the run made it and nothing is in it. A failure at font1.sfs leaves
// font0.sfs inside, and a directory that was there before stays even when empty.
struct MadeDirectoryCase {
    const char *name;
    int16_t made_by_the_run;
    const char *failing_copy;
    bool directory_stays;
};

class MadeDirectory : public FailingCopy, public ::testing::WithParamInterface<MadeDirectoryCase> {};

TEST_P(MadeDirectory, GoesWhenTheRunEndsUnfinishedWithItEmpty)
{
    const MadeDirectoryCase &c = GetParam();
    write_disk(2);
    fs::create_directory(target.path() / "KFONT");
    fail_copy_of(c.failing_copy);
    RunState state = listed_state("C:\\KFONT");
    state.made_target_directory = c.made_by_the_run;
    // Target selection leaves the target current on its drive.
    ASSERT_EQ(change_directory("C:\\KFONT"), 0);
    // C:\KFONT is the current directory of its drive at this moment, so the run has to be able to
    // remove it in that state.
    run_copy_phase(&state);
    EXPECT_EQ(screen_bytes(24, 24, 31), "Installation was not completed!");
    EXPECT_EQ(fs::is_directory(target.path() / "KFONT"), c.directory_stays);
    EXPECT_EQ(get_current_drive(), 1);
    EXPECT_EQ(current_directory(), "A:\\");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MadeDirectory,
    ::testing::Values(MadeDirectoryCase{"MadeAndEmpty", 1, "font0.sfs", false},
                      MadeDirectoryCase{"MadeWithAFileCopied", 1, "font1.sfs", true},
                      MadeDirectoryCase{"ThereBefore", 0, "font0.sfs", true}),
    [](const ::testing::TestParamInfo<MadeDirectoryCase> &info) { return info.param.name; });

// The user stops the interpreter (Ctrl-C, or Abort at DOS's critical-error prompt) at the copy
// of the file named in the case: no later copy is started, and the run takes the quit ending.
struct InterruptCase {
    const char *interrupted_file;
    size_t lines_issued;   // up to and including the interrupted one
};

class InterruptedCopy : public CopyPhase, public ::testing::WithParamInterface<InterruptCase> {
protected:
    // Static, so that the lambda given to interrupt_command_lines can read it without a capture.
    static std::string interrupted_file;
};
std::string InterruptedCopy::interrupted_file;

TEST_P(InterruptedCopy, StopsTheCopiesAndTakesTheQuitEnding)
{
    const InterruptCase &c = GetParam();
    write_disk(2);
    fs::create_directory(target.path() / "KFONT");
    interrupted_file = c.interrupted_file;
    // Returning true stops the interpreter at that line. The line still reaches the watcher, which
    // is why lines_issued includes it.
    interrupt_command_lines([](const char *line) {
        return std::string(line).find(" " + interrupted_file + " ") != std::string::npos;
    });
    RunState state = listed_state("C:\\KFONT");
    // The quit ending makes the program's drive current again, from wherever it was left.
    set_current_drive(3);
    EXPECT_EQ(run_copy_phase(&state), 1);

    ASSERT_EQ(issued_lines.size(), c.lines_issued);
    EXPECT_NE(issued_lines.back().find(" " + std::string(c.interrupted_file) + " "), std::string::npos);
    expect_golden_screen(screen_model_dump(), "aborted");
    EXPECT_EQ(get_current_drive(), 1);
    EXPECT_EQ(current_directory(), "A:\\");
    // The copies before the interrupted one stay; nothing after it was copied.
    for (size_t index = 0; index + 1 < c.lines_issued && index < 2; ++index)
        EXPECT_TRUE(fs::is_regular_file(target.path() / "KFONT" / ("font" + std::to_string(index) + ".sfs")));
    // manual.txt is the last file to be copied, so it is absent in each case, even the one that
    // interrupts its own copy.
    EXPECT_FALSE(fs::exists(target.path() / "KFONT" / "manual.txt"));
}

INSTANTIATE_TEST_SUITE_P(Files, InterruptedCopy,
                         ::testing::Values(InterruptCase{"font0.sfs", 1}, InterruptCase{"font1.sfs", 2},
                                           InterruptCase{"fnx.exe", 3}, InterruptCase{"manual.txt", 6}),
                         [](const ::testing::TestParamInfo<InterruptCase> &info) {
                             std::string name = info.param.interrupted_file;
                             // Test names may not contain a dot, so "font0.sfs" becomes "font0".
                             return name.substr(0, name.find('.'));
                         });

// Interrupted at its first copy, the run leaves no directory of its own making behind either.
TEST_F(CopyPhase, AnInterruptedFirstCopyTakesTheEmptyDirectoryItMadeAway)
{
    write_disk(2);
    fs::create_directory(target.path() / "KFONT");
    interrupt_command_lines([](const char *line) { return std::string(line).find(" font0.sfs ") != std::string::npos; });
    RunState state = listed_state("C:\\KFONT");
    // Says that the run created KFONT, which the test did itself above. Without it the empty
    // directory would be kept as the user's.
    state.made_target_directory = 1;
    ASSERT_EQ(change_directory("C:\\KFONT"), 0);
    run_copy_phase(&state);
    expect_golden_screen(screen_model_dump(), "aborted");
    EXPECT_FALSE(fs::exists(target.path() / "KFONT"));
    EXPECT_EQ(current_directory(), "A:\\");
}

}  // namespace

namespace {

// What DOS's COPY leaves when Ctrl-C or Abort stops it half-way: the new file, truncated.
std::string truncating_file;
// Set by each test before the hook is installed; the hook needs the directory as a host path, not
// as the DOS path in the command line.
fs::path truncating_directory;

bool leave_truncated_copy(const char *line)
{
    if (std::string(line).find(" " + truncating_file + " ") == std::string::npos)
        return false;
    // The partial file is written before the interruption is reported, so it is already in place
    // when the run begins to clean up.
    std::ofstream(truncating_directory / truncating_file) << "fo";
    return true;
}

// left_in_kfont is compared with a sorted list and is not looked at when kfont_left is false.
struct TruncatedCase {
    const char *name;
    const char *interrupted_file;
    bool directory_made_by_the_run;
    bool kfont_left;
    std::vector<std::string> left_in_kfont;
};

class TruncatedCopy : public CopyPhase, public ::testing::WithParamInterface<TruncatedCase> {};

// The truncated new file goes; so does the directory the run made when it is then empty.
TEST_P(TruncatedCopy, IsDeletedBeforeTheQuitEnding)
{
    const TruncatedCase &c = GetParam();
    write_disk(2);
    fs::create_directory(target.path() / "KFONT");
    truncating_file = c.interrupted_file;
    truncating_directory = target.path() / "KFONT";
    interrupt_command_lines(leave_truncated_copy);
    RunState state = listed_state("C:\\KFONT");
    state.made_target_directory = c.directory_made_by_the_run ? 1 : 0;
    ASSERT_EQ(change_directory("C:\\KFONT"), 0);
    run_copy_phase(&state);

    expect_golden_screen(screen_model_dump(), "aborted");
    ASSERT_EQ(fs::exists(target.path() / "KFONT"), c.kfont_left);
    // Iterating over a directory that is gone would throw, so the test ends here once its absence
    // is confirmed.
    if (!c.kfont_left)
        return;
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(target.path() / "KFONT"))
        left.push_back(entry.path().filename().string());
    // The order in which directory_iterator returns entries is unspecified.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left_in_kfont);
}

// An interruption at font0.sfs leaves KFONT empty once the partial file is deleted, so it goes if
// the run made it and stays if the user did. At font1.sfs the first font is complete and keeps the
// directory in place.
INSTANTIATE_TEST_SUITE_P(
    Copies, TruncatedCopy,
    ::testing::Values(TruncatedCase{"FirstCopyInAMadeDirectory", "font0.sfs", true, false, {}},
                      TruncatedCase{"SecondCopyInAMadeDirectory", "font1.sfs", true, true, {"font0.sfs"}},
                      TruncatedCase{"FirstCopyInTheUsersDirectory", "font0.sfs", false, true, {}}),
    [](const ::testing::TestParamInfo<TruncatedCase> &info) { return std::string(info.param.name); });

// A file of the user's with a font's name survives its failed copy, an empty one too.
TEST_F(CopyPhase, AnEmptyFileOfTheUsersSurvivesItsFailedCopy)
{
    write_disk(2);
    fs::create_directory(target.path() / "KFONT");
    // With no bytes in it, the file looks like what a copy stopped at its start might leave. The
    // run can't go by size alone and must know that the file was there before.
    std::ofstream(target.path() / "KFONT" / "font0.sfs").close();
    interrupt_command_lines([](const char *line) { return std::string(line).find(" font0.sfs ") != std::string::npos; });
    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);

    expect_golden_screen(screen_model_dump(), "aborted");
    ASSERT_TRUE(fs::is_regular_file(target.path() / "KFONT" / "font0.sfs"));
    EXPECT_EQ(fs::file_size(target.path() / "KFONT" / "font0.sfs"), 0u);
}

// The copies are on the target's medium before the run ends: one syncfs, for the target's file
// system, once the last is in place; a run refused for space copied nothing and flushes nothing.
struct FlushCase {
    const char *name;
    bool earlier_install;  // KFONT holds every file already, so each copy replaces one
    bool room;             // else the target reports no free block
    bool target_apart;     // drive C: on /dev/shm, a file system other than the disk's
    // Also the expected length of the device list, so 0 means that no file system was flushed at
    // all.
    size_t syncfs_calls;
};

// GoogleTest finds this by the argument's type and shows the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const FlushCase &c, std::ostream *out)
{
    *out << c.name;
}

class FlushOfTheCopies : public CopyPhase, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FlushOfTheCopies, OneSyncfsOfTheTargetBeforeTheRunEnds)
{
    const FlushCase &c = GetParam();
    std::unique_ptr<TempDir> apart;
    std::string drive_c = target.str();
    if (c.target_apart) {
        struct stat shm_status, disk_status;
        // The case proves something only if the two devices differ; on a shared one, a flush of
        // the disk's file system would look the same as one of the target's.
        if (stat("/dev/shm", &shm_status) != 0 || stat(disk.str().c_str(), &disk_status) != 0 ||
            shm_status.st_dev == disk_status.st_dev || access("/dev/shm", W_OK) != 0)
            GTEST_SKIP() << "no writable /dev/shm apart from " << disk.str();
        apart = std::make_unique<TempDir>("/dev/shm");
        drive_c = apart->path();
        // Replaces the fixture's mapping of C:, so it has to come before the state is listed and
        // KFONT is made.
        ASSERT_TRUE(mapped('C', drive_c));
    }
    write_disk(2);
    fs::create_directory(drive_c + "/KFONT");
    if (c.earlier_install)
        for (const fs::directory_entry &file : fs::directory_iterator(disk.path()))
            fs::copy_file(file.path(), drive_c + "/KFONT/" + file.path().filename().string());
    // Held by pointer because only one case needs it, and declared at this level so that the
    // figure is still in force while the copy phase runs.
    std::unique_ptr<FreeSpaceFigure> no_room;
    if (!c.room)
        no_room = std::make_unique<FreeSpaceFigure>(drive_c, 0, 4096);
    RunState state = listed_state("C:\\KFONT");
    SyncfsRecord syncfs_calls;
    run_copy_phase(&state);

    if (c.room)
        expect_golden_screen(screen_model_dump(), "completion");
    else
        expect_golden_rows(screen_model_dump(), "not_enough_space", {23, 24},
                           {{"TARGET", "C:\\KFONT"}, {"DRIVE", "C:"}});
    struct stat target_status;
    ASSERT_EQ(stat(drive_c.c_str(), &target_status), 0);
    // The parentheses matter: they build a list of syncfs_calls copies of the device number, while
    // braces would make a list of the two values. For the refused run the list is empty.
    EXPECT_EQ(syncfs_calls.devices(), std::vector<dev_t>(c.syncfs_calls, target_status.st_dev));
}

// Three finished runs flush once each, whether the copies are new, replace older files or lie on
// another file system. The run without a free block ends before its first copy and flushes
// nothing.
INSTANTIATE_TEST_SUITE_P(Endings, FlushOfTheCopies,
                         ::testing::Values(FlushCase{"FreshInstall", false, true, false, 1},
                                           FlushCase{"Reinstall", true, true, false, 1},
                                           FlushCase{"TargetOnAnotherFileSystem", false, true, true, 1},
                                           FlushCase{"RefusedForSpace", false, false, false, 0}),
                         [](const ::testing::TestParamInfo<FlushCase> &info) { return info.param.name; });

}  // namespace
