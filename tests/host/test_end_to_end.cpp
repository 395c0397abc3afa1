// Whole runs of the real binary: keys on a pipe, the sample disk copied to a scratch directory,
// another scratch directory as drive C:, and the final screen compared with its golden screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

const std::string ENTER = "\r";
const std::string ESCAPE = "\x1b";
const std::string DELETE_KEY = std::string("\0S", 2);
const std::string LEFT_KEY = std::string("\0K", 2);
const std::string DELETE_DEFAULT_DIRECTORY = DELETE_KEY + DELETE_KEY + DELETE_KEY + DELETE_KEY + DELETE_KEY;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { copy_sample_disk(disk); }

    ProgramRun run(const std::string &keys)
    {
        return run_fontsetup({"--source", disk.str(), "--drive", "C=" + target.str()}, keys);
    }

    std::string directory_of(const fs::path &path) { return fs::canonical(path).string() + "\n"; }

    ScratchDirectory disk;
    ScratchDirectory target;
};

// The directory a run leaves current.
enum class LeftIn { ProgramDirectory, TargetRoot, Kfont };

struct Ending {
    const char *name;
    std::function<void(const ScratchDirectory &disk)> change_disk;  // before the run, or empty
    std::vector<std::string> directories_on_c;                      // made on C: before the run
    std::string keys;
    std::string bells;
    const char *golden;
    GoldenValues golden_values;
    LeftIn left_in;
    // The directory of C: that the run makes or chooses, "" for the root; nullptr when it ends before.
    const char *target_directory;
    bool copies;  // every file of the disk lands in target_directory, unless a directory is in its way
};

void PrintTo(const Ending &ending, std::ostream *out) { *out << ending.name; }

class EndToEndEndings : public EndToEnd, public ::testing::WithParamInterface<Ending> {
protected:
    // Everything below C:, directories ending in "/", sorted.
    std::vector<std::string> tree_of_drive_c()
    {
        std::vector<std::string> tree;
        for (const auto &entry : fs::recursive_directory_iterator(target.path()))
            tree.push_back(fs::relative(entry.path(), target.path()).string() + (entry.is_directory() ? "/" : ""));
        std::sort(tree.begin(), tree.end());
        return tree;
    }

    // What C: holds after the run: the directories made before it, the target directory and the
    // copies, each named as the disk names it in lower case.
    std::vector<std::string> expected_tree_of_drive_c(const Ending &ending)
    {
        std::set<std::string> tree;
        for (const std::string &directory : ending.directories_on_c) {
            fs::path part;
            for (const auto &name : fs::path(directory))
                tree.insert((part /= name).string() + "/");
        }
        if (ending.target_directory != nullptr && *ending.target_directory != '\0')
            tree.insert(std::string(ending.target_directory) + "/");
        if (ending.target_directory != nullptr)
            for (const auto &[copy, source] : copies_of(ending))
                if (ending.copies || in_the_way_of_a_copy(ending, copy))
                    tree.insert(copy);
        return std::vector<std::string>(tree.begin(), tree.end());
    }

    // Where below C: each file of the disk is copied to, with that disk file. A directory made in
    // the way of a copy takes it inside, as COPY does with a directory for its destination.
    std::map<std::string, fs::path> copies_of(const Ending &ending)
    {
        std::map<std::string, fs::path> copies;
        const fs::path into = ending.target_directory;
        for (const auto &entry : fs::directory_iterator(disk.path())) {
            // A copy keeps the name the disk gives it.
            const std::string name = entry.path().filename().string();
            const std::vector<std::string> &made = ending.directories_on_c;
            const bool in_the_way = std::find(made.begin(), made.end(), (into / name).string()) != made.end();
            copies[(in_the_way ? into / name / name : into / name).string()] = entry.path();
        }
        return copies;
    }

    // Only a missing companion file is told there too, with the directory that was searched.
    std::string expected_standard_error(const Ending &ending)
    {
        if (std::string(ending.golden) == "cannot_create_directory") {
            // C:\FONTS\NEW: the parent is missing.
            std::string path = ending.golden_values.front().value.substr(3);
            std::replace(path.begin(), path.end(), '\\', '/');
            return "fontsetup: the directory " + target.str() + "/" + path +
                   " could not be made: No such file or directory\n";
        }
        if (std::string(ending.golden) != "missing_companion")
            return "";
        std::string file = ending.golden_values.front().value;
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
        return "fontsetup: " + file + " is not in " + fs::canonical(disk.path()).string() +
               ", the distribution directory searched; --source DIR names another\n";
    }

    // A copy into a directory in its way lands inside it, though it does not count: the run stops
    // there, and the copy stays as COPY left it.
    static bool in_the_way_of_a_copy(const Ending &ending, const std::string &copy)
    {
        const std::vector<std::string> &made = ending.directories_on_c;
        return std::find(made.begin(), made.end(), fs::path(copy).parent_path().string()) != made.end();
    }

    fs::path left_in(LeftIn place)
    {
        switch (place) {
        case LeftIn::TargetRoot:
            return target.path();
        case LeftIn::Kfont:
            return target.path() / "KFONT";
        case LeftIn::ProgramDirectory:
            break;
        }
        return disk.path();
    }
};

TEST_P(EndToEndEndings, LeaveTheirScreenDirectoryAndFiles)
{
    const Ending &ending = GetParam();
    if (ending.change_disk)
        ending.change_disk(disk);
    for (const std::string &directory : ending.directories_on_c)
        fs::create_directories(target.path() / directory);
    const ProgramRun result = run(ending.keys);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, ending.bells);
    EXPECT_EQ(unwrapped(result.standard_error), expected_standard_error(ending));
    expect_golden_screen(result.screen_dump, ending.golden, ending.golden_values);
    EXPECT_EQ(result.last_dir, directory_of(left_in(ending.left_in)));
    EXPECT_EQ(tree_of_drive_c(), expected_tree_of_drive_c(ending));
    if (ending.copies)
        for (const auto &[copy, source] : copies_of(ending))
            EXPECT_EQ(read_whole_file(target.path() / copy), read_whole_file(source)) << copy;
}

void remove_from(const ScratchDirectory &disk, std::vector<std::string> names)
{
    for (const std::string &name : names)
        fs::remove(disk.path() / name);
}

void add_fonts(const ScratchDirectory &disk, int count, const std::string &extension)
{
    for (int index = 0; index < count; ++index)
        disk.write_file("extra" + std::to_string(index) + extension, "font " + std::to_string(index));
}

GoldenValues missing(const std::string &file) { return {{"FILE", file}}; }

INSTANTIATE_TEST_SUITE_P(
    Runs, EndToEndEndings,
    ::testing::Values(
        Ending{"DefaultsInstallEveryFileIntoKfont", {}, {}, ENTER + ENTER, "", "completion", {}, LeftIn::Kfont,
               "KFONT", true},
        // A sequence too long to be any key is dropped whole: not one of its bytes reaches the field.
        Ending{"AnOverLongSequenceBeforeTheDefaultsIsDroppedWhole", {}, {},
               "\x1b[" + std::string(40, '1') + "~" + ENTER + ENTER, "", "completion", {}, LeftIn::Kfont, "KFONT",
               true},
        Ending{"EscapeAtTheDrivePromptAborts", {}, {}, ESCAPE, "\a", "aborted", {}, LeftIn::ProgramDirectory,
               nullptr, false},
        Ending{"EndOfInputCountsAsEscape", {}, {}, "", "\a", "aborted", {}, LeftIn::ProgramDirectory, nullptr,
               false},
        Ending{"DriveThatDoesNotExistThenQuit", {}, {}, "b" + ENTER + "q", "\a\a", "aborted", {},
               LeftIn::ProgramDirectory, nullptr, false},
        // An emptied field, a digit, then the default again: two questions, then the install.
        Ending{"RefusedDriveFieldsAskAgainUntilAGoodDrive", {}, {},
               DELETE_KEY + ENTER + "x" + "7" + ENTER + LEFT_KEY + ENTER + ENTER, "\a\a", "completion", {},
               LeftIn::Kfont, "KFONT", true},
        Ending{"ExistingDirectoryThenInstall", {}, {"KFONT"}, ENTER + ENTER + "i", "\a", "completion", {},
               LeftIn::Kfont, "KFONT", true},
        Ending{"ExistingDirectoryThenQuitLeavesTheProgramDirectoryCurrent", {}, {"kfont"}, ENTER + ENTER + "Q",
               "\a\a", "aborted", {}, LeftIn::ProgramDirectory, nullptr, false},
        // Enter, Esc and an arrow at the question all return to the directory prompt.
        Ending{"ExistingDirectoryOtherKeysAskForTheDirectoryAgain", {}, {"KFONT"},
               ENTER + ENTER + ENTER + ENTER + ESCAPE + ENTER + LEFT_KEY + ESCAPE, "\a\a\a\a", "aborted", {},
               LeftIn::ProgramDirectory, nullptr, false},
        Ending{"EmptiedDirectoryFieldInstallsIntoTheRoot", {}, {}, ENTER + DELETE_DEFAULT_DIRECTORY + ENTER + "I",
               "\a", "completion", {}, LeftIn::TargetRoot, "", true},
        // The directory prompt and its field still show above the message bar.
        Ending{"DirectoryThatCannotBeMadeEndsTheRun", {}, {}, ENTER + DELETE_DEFAULT_DIRECTORY + "fonts\\new" + ENTER,
               "\a\a", "cannot_create_directory", {{"PATH", "C:\\FONTS\\NEW"}}, LeftIn::ProgramDirectory, nullptr, false},
        // A directory in the way of the first font: its copy does not arrive at its name (COPY
        // puts it inside), no later copy is tried, and the bar is left in its frame, no cell marked.
        Ending{"CopyThatDoesNotArriveStopsTheCopies", {}, {"KFONT/courier.sfs"}, ENTER + ENTER + "i",
               "\a\a\a", "file_not_copied", {{"FILE", "COURIER.SFS"}}, LeftIn::ProgramDirectory, "KFONT", false},
        // Refused before the target prompts, so the keys find no prompt and nothing is made.
        Ending{"MoreFontsThanTheBarHoldsAreRefusedBeforeThePrompts",
               [](const ScratchDirectory &disk) { add_fonts(disk, 69, ".sfs"); }, {}, ENTER + ENTER, "\a\a",
               "too_many_fonts", {}, LeftIn::ProgramDirectory, nullptr, false},
        Ending{"AsManyFontsAsTheBarHoldsAreAllCopied",
               [](const ScratchDirectory &disk) { add_fonts(disk, 67, ".dss"); }, {}, ENTER + ENTER, "",
               "completion", {}, LeftIn::Kfont, "KFONT", true},
        Ending{"CompanionFilesAreFoundWhateverTheirCase",
               [](const ScratchDirectory &disk) { fs::rename(disk.path() / "fnx.exe", disk.path() / "FNX.EXE"); },
               {}, ENTER + ENTER, "", "completion", {}, LeftIn::Kfont, "KFONT", true},
        Ending{"MissingFnxExe", [](const ScratchDirectory &disk) { remove_from(disk, {"fnx.exe"}); }, {},
               ENTER + ENTER, "\a\a", "missing_companion", missing("FNX.EXE"), LeftIn::ProgramDirectory, nullptr,
               false},
        Ending{"MissingPresetsPjl", [](const ScratchDirectory &disk) { remove_from(disk, {"presets.pjl"}); }, {},
               ENTER + ENTER, "\a\a", "missing_companion", missing("PRESETS.PJL"), LeftIn::ProgramDirectory,
               nullptr, false},
        Ending{"MissingManualExe", [](const ScratchDirectory &disk) { remove_from(disk, {"manual.exe"}); }, {},
               ENTER + ENTER, "\a\a", "missing_companion", missing("MANUAL.EXE"), LeftIn::ProgramDirectory,
               nullptr, false},
        Ending{"MissingManualTxt", [](const ScratchDirectory &disk) { remove_from(disk, {"manual.txt"}); }, {},
               ENTER + ENTER, "\a\a", "missing_companion", missing("MANUAL.TXT"), LeftIn::ProgramDirectory,
               nullptr, false},
        // Only the first missing file is named.
        Ending{"ThreeMissingNameTheFirst",
               [](const ScratchDirectory &disk) { remove_from(disk, {"presets.pjl", "manual.exe", "manual.txt"}); },
               {}, ENTER + ENTER, "\a\a", "missing_companion", missing("PRESETS.PJL"), LeftIn::ProgramDirectory,
               nullptr, false}),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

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

// More keys than a pipe holds, so the key feeder meets the pipe closed by the run's end,
// whatever the timing: that ends the feeding, not the test process.
TEST_F(EndToEnd, MissingCompanionFileLeavesTheKeysUnread)
{
    fs::remove(disk.path() / "fnx.exe");
    const ProgramRun result = run(std::string(1 << 20, '\r'));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "\a\a");
}

TEST_F(EndToEnd, ReadOnlyTargetDriveEndsTheRunBeforeAnyCopy)
{
    TmpfsMount target_disk(target.str(), "size=64k");
    if (!target_disk.mounted())
        GTEST_SKIP() << "no file system to make read-only: " << target_disk.error();
    // FONTS is there, so only the read-only drive keeps FONTS\NEW from being made.
    fs::create_directory(target.path() / "FONTS");
    ASSERT_TRUE(target_disk.make_read_only());
    const ProgramRun result = run(ENTER + DELETE_DEFAULT_DIRECTORY + "fonts\\new" + ENTER);
    EXPECT_EQ(result.standard_output, "\a\a");
    expect_golden_screen(result.screen_dump, "cannot_create_directory", {{"PATH", "C:\\FONTS\\NEW"}});
    EXPECT_EQ(result.last_dir, directory_of(disk.path()));
    EXPECT_TRUE(fs::is_empty(target.path() / "FONTS"));
}

// A directory in the way of the second font: the first one stays copied and marked on the bar.
TEST_F(EndToEnd, CopiesStopAtTheFirstThatDoesNotArrive)
{
    fs::create_directories(target.path() / "KFONT" / "helv12b.sfs");
    const ProgramRun result = run(ENTER + ENTER + "i");
    EXPECT_EQ(result.exit_status, 1);
    expect_golden_rows(result.screen_dump, "file_not_copied", {23, 24}, {{"FILE", "HELV12B.SFS"}});
    const std::string bar_row = result.screen_dump.substr(result.screen_dump.find("│"), 2 * 3 + 9 * 3);
    EXPECT_EQ(bar_row, "│░████████│");
    EXPECT_EQ(read_whole_file(target.path() / "KFONT" / "courier.sfs"), read_whole_file(disk.path() / "courier.sfs"));
    EXPECT_FALSE(fs::exists(target.path() / "KFONT" / "tmsrmn10.sfs"));
    EXPECT_FALSE(fs::exists(target.path() / "KFONT" / "manual.txt"));
}

TEST_F(EndToEnd, FailedCopiesOverOldFilesOfTheSameSizeAreReported)
{
    TmpfsMount target_disk(target.str(), "size=1m");
    if (!target_disk.mounted())
        GTEST_SKIP() << "no file system to make read-only: " << target_disk.error();
    // An earlier install left files of the same sizes but other contents; the disk is now read-only.
    for (const auto &entry : fs::directory_iterator(disk.path()))
        target.write_file("KFONT/" + entry.path().filename().string(), std::string(entry.file_size(), 'x'));
    ASSERT_TRUE(target_disk.make_read_only());
    const ProgramRun result = run(ENTER + ENTER + "i");
    EXPECT_EQ(result.exit_status, 1);
    expect_golden_screen(result.screen_dump, "file_not_copied", {{"FILE", "COURIER.SFS"}});
}

// As MS-DOS's COPY, the interpreter does not replace a read-only file: the run says so.
TEST_F(EndToEnd, ReadOnlyFontInTheTargetIsKeptAndReported)
{
    target.write_file("KFONT/COURIER.SFS", "an older courier");
    ASSERT_EQ(chmod((target.path() / "KFONT" / "COURIER.SFS").c_str(), 0444), 0);
    const ProgramRun result = run(ENTER + ENTER + "I");
    EXPECT_EQ(result.exit_status, 1);
    expect_golden_screen(result.screen_dump, "file_not_copied", {{"FILE", "COURIER.SFS"}});
    EXPECT_EQ(read_whole_file(target.path() / "KFONT" / "COURIER.SFS"), "an older courier");
    EXPECT_EQ(fs::status(target.path() / "KFONT" / "COURIER.SFS").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The copies stop at the refused one.
    EXPECT_FALSE(fs::exists(target.path() / "KFONT" / "manual.txt"));
}

// DUP.SFS and dup.sfs are one DOS name: the file the search lists is the file copied.
TEST_F(EndToEnd, OfTwoNamesDifferingInCaseTheListedOneIsCopied)
{
    disk.write_file("dup.sfs", "the lower-case file");
    disk.write_file("DUP.SFS", "the upper-case file");
    const ProgramRun result = run(ENTER + ENTER);
    expect_golden_screen(result.screen_dump, "completion");
    EXPECT_EQ(read_whole_file(target.path() / "KFONT" / "DUP.SFS"), "the upper-case file");
    EXPECT_FALSE(fs::exists(target.path() / "KFONT" / "dup.sfs"));
    EXPECT_NE(unwrapped(result.standard_error).find(disk.str() + "/dup.sfs: the same DOS name as DUP.SFS\n"), std::string::npos)
        << result.standard_error;
}

// Fonts without a DOS name are skipped as DOS would not see them, and named on standard error.
TEST_F(EndToEnd, FontsWithoutADosNameAreNamedOnStandardError)
{
    const std::vector<std::string> sample_files = disk.list();
    disk.write_file("helvetica.sfs", "nine letters");
    disk.write_file("my font.dss", "a blank");
    disk.write_file(".hidden.sfs", "hidden on the host too");
    disk.write_file("notes.text", "no font");
    const ProgramRun result = run(ENTER + ENTER);
    expect_golden_screen(result.screen_dump, "completion");
    EXPECT_EQ(target.list("KFONT"), sample_files);
    EXPECT_EQ(unwrapped(result.standard_error),
              "fontsetup: files of the disk left out, having no DOS name of their own:\n"
              "  " + disk.str() + "/helvetica.sfs: not a DOS name (8 characters, a dot and 3, no blanks)\n"
              "  " + disk.str() + "/my font.dss: not a DOS name (8 characters, a dot and 3, no blanks)\n");
}

}  // namespace

// A failure ending's line on the screen says what failed; standard error then says why, in the
// host's words and with the host path.
struct ReasonCase {
    const char *name;
    void (*prepare)(ScratchDirectory &disk, ScratchDirectory &target);
    const char *keys;
    const char *golden;
    GoldenValues golden_values;
    const char *reason;  // the end of a line; "{C}" stands for the host directory of drive C:
};

class FailureReasons : public EndToEnd, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(FailureReasons, AreToldOnStandardError)
{
    const ReasonCase &c = GetParam();
    c.prepare(disk, target);
    const ProgramRun result = run(c.keys);
    EXPECT_EQ(result.exit_status, 1);
    expect_golden_rows(result.screen_dump, c.golden, {23, 24}, c.golden_values);
    std::string reason = c.reason;
    if (reason.find("{C}") != std::string::npos)
        reason.replace(reason.find("{C}"), 3, target.str());
    EXPECT_NE(unwrapped(result.standard_error).find(reason + "\n"), std::string::npos) << result.standard_error;
}

INSTANTIATE_TEST_SUITE_P(
    EveryFailure, FailureReasons,
    ::testing::Values(
        ReasonCase{"DirectoryNotMade",
                   [](ScratchDirectory &, ScratchDirectory &target) { target.write_file("KFONT", "a file"); },
                   "\r\r", "cannot_create_directory", {{"PATH", "C:\\KFONT"}},
                   "the directory {C}/KFONT could not be made: File exists"},
        ReasonCase{"FileNotCopied",
                   [](ScratchDirectory &, ScratchDirectory &target) {
                       fs::create_directories(target.path() / "KFONT");
                       mkfifo((target.path() / "KFONT" / "COURIER.SFS").c_str(), 0644);
                   },
                   "\r\rI", "file_not_copied", {{"FILE", "COURIER.SFS"}},
                   "could not be copied to {C}/KFONT/COURIER.SFS: what is there is no ordinary file"}),
    [](const ::testing::TestParamInfo<ReasonCase> &info) { return std::string(info.param.name); });
