// Whole runs of the real binary: keys on a pipe, the sample disk copied to a scratch directory,
// another scratch directory as drive C:, and the final screen read from the dump.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

const std::string ENTER = "\r";
const std::string ESCAPE = "\x1b";
const std::string DELETE_KEY = std::string("\0S", 2);
const std::string LEFT_KEY = std::string("\0K", 2);
const std::string DELETE_DEFAULT_DIRECTORY = DELETE_KEY + DELETE_KEY + DELETE_KEY + DELETE_KEY + DELETE_KEY;

const char *const SAMPLE_FILES[] = {"courier.sfs", "tmsrmn10.sfs", "helv12b.sfs", "symbol.dss",
                                    "lineprt.dss", "fnx.exe",      "presets.pjl", "manual.exe",
                                    "manual.txt"};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { copy_sample_disk(disk); }

    ProgramRun run(const std::string &keys)
    {
        return run_fontsetup({"--source", disk.str(), "--drive", "C=" + target.str()}, keys);
    }

    void expect_title_band(const ScreenDump &screen)
    {
        EXPECT_EQ(screen.text(1, 15, 50), "    Ux Quillmax 7Q downloadable fonts installation");
        for (int row = 1; row <= 3; ++row)
            EXPECT_TRUE(screen.row_has_attribute(row, 0x2F)) << "row " << row;
    }

    void expect_blank_rows(const ScreenDump &screen, int first, int last, int attribute)
    {
        for (int row = first; row <= last; ++row) {
            EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << "row " << row;
            EXPECT_TRUE(screen.row_has_attribute(row, attribute)) << "row " << row;
        }
    }

    void expect_failure_bar(const ScreenDump &screen, const std::string &line)
    {
        const int column = (80 - static_cast<int>(line.size())) / 2;
        EXPECT_EQ(screen.text(23, column, static_cast<int>(line.size())), line);
        EXPECT_EQ(screen.text(24, 24, 31), "Installation was not completed!");
        EXPECT_TRUE(screen.row_has_attribute(23, 0x4F));
        EXPECT_TRUE(screen.row_has_attribute(24, 0x4F));
    }

    void expect_abort_screen(const ScreenDump &screen)
    {
        EXPECT_EQ(screen.text(1, 11, 57), "    Ux Quillmax 7Q fonts installation aborted by user ...");
        EXPECT_TRUE(screen.row_has_attribute(1, 0x4F));
        expect_blank_rows(screen, 2, 24, 0x1F);
        EXPECT_TRUE(screen.row_has_attribute(25, 0x07));
    }

    void expect_installed_into(const fs::path &directory)
    {
        for (const char *name : SAMPLE_FILES) {
            ASSERT_TRUE(fs::is_regular_file(directory / name)) << name;
            EXPECT_EQ(read_whole_file(directory / name), read_whole_file(disk.path() / name)) << name;
        }
    }

    void expect_completion_screen(const ScreenDump &screen)
    {
        EXPECT_EQ(screen.text(1, 15, 50), "Installation completed!  Run FNX to download fonts");
        EXPECT_TRUE(screen.row_has_attribute(1, 0x30));
        expect_blank_rows(screen, 2, 25, 0x17);
    }

    std::string directory_of(const fs::path &path) { return fs::canonical(path).string() + "\n"; }

    ScratchDirectory disk;
    ScratchDirectory target;
};

TEST_F(EndToEnd, DefaultsInstallEveryFileIntoKfont)
{
    const ProgramRun result = run(ENTER + ENTER);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "");
    expect_installed_into(target.path() / "KFONT");
    expect_completion_screen(result.screen);
    EXPECT_EQ(result.last_dir, directory_of(target.path() / "KFONT"));
}

TEST_F(EndToEnd, EscapeAtTheDrivePromptAborts)
{
    const ProgramRun result = run(ESCAPE);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a");
    expect_abort_screen(result.screen);
    EXPECT_TRUE(fs::is_empty(target.path()));
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

TEST_F(EndToEnd, KilledRunLeavesNoEarlierRunsDirectoryBehind)
{
    const std::string last_dir = disk.str() + "/last-dir.txt";
    std::ofstream(last_dir) << "/a/directory/of/an/earlier/run\n";
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    const int null_fd = open("/dev/null", O_WRONLY);
    const pid_t child = start_headless_program(
        {FONTSETUP_BINARY, "--source", disk.str(), "--drive", "C=" + target.str(), "--last-dir", last_dir},
        keys[0], null_fd, null_fd);
    close(keys[0]);
    // The drive prompt waits on the open pipe until the run is killed.
    for (int wait = 0; wait < 100 && !read_whole_file(last_dir).empty(); ++wait)
        usleep(50 * 1000);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(keys[1]);
    close(null_fd);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_whole_file(last_dir), "");
}

TEST_F(EndToEnd, EndOfInputCountsAsEscape)
{
    const ProgramRun result = run("");
    EXPECT_EQ(result.exit_status, 1);
    expect_abort_screen(result.screen);
}

TEST_F(EndToEnd, DriveThatDoesNotExistThenQuit)
{
    const ProgramRun result = run("b" + ENTER + "q");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_abort_screen(result.screen);
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

TEST_F(EndToEnd, RefusedDriveFieldsAskAgainUntilAGoodDrive)
{
    // An emptied field, a digit, then the default again: two questions, then the install.
    const ProgramRun result = run(DELETE_KEY + ENTER + "x" + "7" + ENTER + LEFT_KEY + ENTER + ENTER);
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_installed_into(target.path() / "KFONT");
    expect_completion_screen(result.screen);
}

TEST_F(EndToEnd, ExistingDirectoryThenInstall)
{
    fs::create_directory(target.path() / "KFONT");
    const ProgramRun result = run(ENTER + ENTER + "i");
    EXPECT_EQ(result.standard_output, "\a");
    expect_installed_into(target.path() / "KFONT");
    expect_completion_screen(result.screen);
}

TEST_F(EndToEnd, ExistingDirectoryThenQuitLeavesTheProgramDirectoryCurrent)
{
    fs::create_directory(target.path() / "kfont");
    const ProgramRun result = run(ENTER + ENTER + "Q");
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_abort_screen(result.screen);
    EXPECT_TRUE(fs::is_empty(target.path() / "kfont"));
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

TEST_F(EndToEnd, ExistingDirectoryOtherKeysAskForTheDirectoryAgain)
{
    fs::create_directory(target.path() / "KFONT");
    // Enter, Esc and an arrow at the question all return to the directory prompt.
    const ProgramRun result = run(ENTER + ENTER + ENTER + ENTER + ESCAPE + ENTER + LEFT_KEY + ESCAPE);
    EXPECT_EQ(result.standard_output, "\a\a\a\a");
    expect_abort_screen(result.screen);
}

TEST_F(EndToEnd, EmptiedDirectoryFieldInstallsIntoTheRoot)
{
    const ProgramRun result = run(ENTER + DELETE_DEFAULT_DIRECTORY + ENTER + "I");
    EXPECT_EQ(result.standard_output, "\a");
    expect_installed_into(target.path());
    expect_completion_screen(result.screen);
    EXPECT_EQ(result.last_dir, directory_of(target.path()));
}

TEST_F(EndToEnd, DirectoryThatCannotBeMadeEndsTheRun)
{
    const ProgramRun result = run(ENTER + DELETE_DEFAULT_DIRECTORY + "fonts\\new" + ENTER);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_title_band(result.screen);
    expect_failure_bar(result.screen, "ERROR! Cannot create directory C:\\FONTS\\NEW!");
    // The directory prompt and its field, in their colours, still show above the message bar.
    EXPECT_EQ(result.screen.text(10, 10, 42), "Enter directory name to install 7Q fonts: ");
    EXPECT_TRUE(result.screen.row_has_attribute(10, 0x1F, 1, 51));
    EXPECT_EQ(result.screen.text(10, 52, 20), "FONTS\\NEW           ");
    EXPECT_TRUE(result.screen.row_has_attribute(10, 0x3F, 52, 71));
    EXPECT_TRUE(result.screen.row_has_attribute(10, 0x1F, 72, 80));
    EXPECT_TRUE(fs::is_empty(target.path()));
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

TEST_F(EndToEnd, ReadOnlyTargetDriveEndsTheRunBeforeAnyCopy)
{
    TmpfsMount read_only(target.str(), "ro,size=64k");
    if (!read_only.mounted())
        GTEST_SKIP() << "no read-only file system to test on: " << read_only.error();
    const ProgramRun result = run(ENTER + ENTER);
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_failure_bar(result.screen, "ERROR! Cannot create directory C:\\KFONT!");
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

TEST_F(EndToEnd, CopyThatDoesNotArriveIsReportedNotCompleted)
{
    // A directory in the way of one font: its copy cannot land, the others still do.
    fs::create_directories(target.path() / "KFONT" / "helv12b.sfs");
    const ProgramRun result = run(ENTER + ENTER + "i");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a\a\a");
    expect_failure_bar(result.screen, "ERROR! File HELV12B.SFS not copied!");
    EXPECT_TRUE(fs::is_regular_file(target.path() / "KFONT" / "manual.txt"));
    // The bar of nine cells, every one marked, in its frame.
    EXPECT_EQ(result.screen.text(10, 34, 11), "│░░░░░░░░░│");
    EXPECT_EQ(result.screen.text(9, 34, 11), "┌─────────┐");
    EXPECT_EQ(result.screen.text(11, 34, 11), "└─────────┘");
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

TEST_F(EndToEnd, FailedCopiesOverOldFilesOfTheSameSizeAreReported)
{
    TmpfsMount target_disk(target.str(), "size=1m");
    if (!target_disk.mounted())
        GTEST_SKIP() << "no file system to make read-only: " << target_disk.error();
    // An earlier install left files of the same sizes but other contents; the disk is now read-only.
    for (const char *name : SAMPLE_FILES)
        target.write_file(std::string("KFONT/") + name, std::string(fs::file_size(disk.path() / name), 'x'));
    ASSERT_TRUE(target_disk.make_read_only());
    const ProgramRun result = run(ENTER + ENTER + "i");
    EXPECT_EQ(result.exit_status, 1);
    expect_failure_bar(result.screen, "ERROR! File COURIER.SFS not copied!");
}

TEST_F(EndToEnd, MoreFontsThanTheBarHoldsCopiesNothing)
{
    for (int index = 0; index < 69; ++index)
        disk.write_file("extra" + std::to_string(index) + ".sfs", "font");
    const ProgramRun result = run(ENTER + ENTER);
    EXPECT_EQ(result.exit_status, 1);
    expect_failure_bar(result.screen, "ERROR! More than 72 font files found!");
    EXPECT_TRUE(fs::is_empty(target.path() / "KFONT"));
}

TEST_F(EndToEnd, AsManyFontsAsTheBarHoldsAreAllCopied)
{
    for (int index = 0; index < 67; ++index)
        disk.write_file("extra" + std::to_string(index) + ".dss", "font " + std::to_string(index));
    const ProgramRun result = run(ENTER + ENTER);
    expect_completion_screen(result.screen);
    int copied = 0;
    for (const auto &entry : fs::directory_iterator(target.path() / "KFONT"))
        copied += entry.is_regular_file();
    EXPECT_EQ(copied, 72 + 4);
}

struct MissingCompanion {
    std::vector<std::string> removed;
    std::string line;
};

class MissingCompanionFile : public EndToEnd, public ::testing::WithParamInterface<MissingCompanion> {};

TEST_P(MissingCompanionFile, NamesTheFirstMissingFileAndStops)
{
    for (const std::string &name : GetParam().removed)
        fs::remove(disk.path() / name);
    const ProgramRun result = run(ENTER + ENTER);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_title_band(result.screen);
    expect_blank_rows(result.screen, 4, 22, 0x1F);
    expect_failure_bar(result.screen, GetParam().line);
    EXPECT_TRUE(result.screen.row_has_attribute(25, 0x07));
    EXPECT_TRUE(fs::is_empty(target.path()));
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
}

INSTANTIATE_TEST_SUITE_P(
    EachFile, MissingCompanionFile,
    ::testing::Values(MissingCompanion{{"fnx.exe"}, "ERROR! File FNX.EXE not found!"},
                      MissingCompanion{{"presets.pjl"}, "ERROR! File PRESETS.PJL not found!"},
                      MissingCompanion{{"manual.exe"}, "ERROR! File MANUAL.EXE not found!"},
                      MissingCompanion{{"manual.txt"}, "ERROR! File MANUAL.TXT not found!"},
                      MissingCompanion{{"presets.pjl", "manual.exe", "manual.txt"},
                                       "ERROR! File PRESETS.PJL not found!"}));

// More keys than a pipe holds, so the key feeder meets the pipe closed by the run's end,
// whatever the timing: that ends the feeding, not the test process.
TEST_F(EndToEnd, MissingCompanionFileLeavesTheKeysUnread)
{
    fs::remove(disk.path() / "fnx.exe");
    const ProgramRun result = run(std::string(1 << 20, '\r'));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a\a");
}

TEST_F(EndToEnd, CompanionFilesAreFoundWhateverTheirCase)
{
    fs::rename(disk.path() / "fnx.exe", disk.path() / "FNX.EXE");
    const ProgramRun result = run(ENTER + ENTER);
    expect_completion_screen(result.screen);
    EXPECT_TRUE(fs::is_regular_file(target.path() / "KFONT" / "fnx.exe"));
}

}  // namespace
