// Whole runs inside the test process, to see which drive and directories each ending leaves
// current: drive A: holds the disk (companion files at its root and in \DISK1), drive C: the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/run_installer.h"
#include "golden_screen.h"
#include "installer_fixture.h"
#include "key_feed.h"
#include "screen_text.h"

namespace fs = std::filesystem;

namespace {

// Runs the complete installer with scripted keys and checks what it leaves behind: the current
// drive, the current directory of each drive involved, the screen and the target's files. WholeRun
// prepares the disk and makes C: current, and its run method feeds the keys and passes the program
// path as argv[0]. Three parameterised suites build on it: one for the ways a run can end, one for
// quitting when program and target share a drive, and one for the forms of the program path. The
// current drive and directories are state of the whole process, so they can still be read after
// the run returns.
const char *const COMPANIONS[] = {"fnx.exe", "presets.pjl", "manual.exe", "manual.txt"};
const std::string ENTER = "\r";
const std::string ESC = "\x1b";

class WholeRun : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        // The companions go both to the root and to DISK1, so a run started from either place
        // finds its own set.
        for (const char *name : COMPANIONS) {
            disk.write_file(name, name);
            disk.write_file(std::string("DISK1/") + name, name);
        }
        // The font is written to the root only, so a run from A:\SETUP.EXE is the one that can
        // show it being copied.
        disk.write_file("courier.sfs", "font");
        // Drive 3 is C:. Program paths that name no drive are expected to work from here, so the
        // ProgramPath cases depend on this line.
        set_current_drive(3);
    }

    int16_t run(const std::string &program_path, const std::string &keys)
    {
        // The feed has to outlive run_installer, because its destructor closes the pipe that the
        // keyboard reads.
        KeyFeed feed(keys);
        // argv needs writable characters, so the path is copied into a local string that lasts
        // until the installer returns.
        std::string argument = program_path;
        char *argv[] = {argument.data(), nullptr};
        return run_installer(1, argv);
    }

    // The current directory of a drive, read without changing the current drive for good.
    std::string directory_of_drive(uint16_t drive)
    {
        // current_directory reports on the current drive alone, so the drive is switched for the
        // query and then put back.
        const uint16_t current = get_current_drive();
        set_current_drive(drive);
        const std::string directory = current_directory();
        set_current_drive(current);
        return directory;
    }
};

struct EndingCase {
    const char *name;
    bool kfont_exists;
    std::string keys;
    uint16_t drive_after;
    const char *directory_after;
    // Every drive keeps its own current directory, so a run that ends on A: can still have moved
    // C:, and this is checked separately.
    const char *drive_c_directory_after;
};

class Endings : public WholeRun, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(Endings, LeaveTheirDriveAndDirectoriesCurrent)
{
    const EndingCase &c = GetParam();
    if (c.kfont_exists)
        fs::create_directory(target.path() / "KFONT");
    // Cancelled and completed runs alike return 1 here, so it is the drive and directories below
    // that tell the endings apart.
    EXPECT_EQ(run("A:\\DISK1\\SETUP.EXE", c.keys), 1);
    EXPECT_EQ(get_current_drive(), c.drive_after);
    EXPECT_EQ(current_directory(), c.directory_after);
    EXPECT_EQ(directory_of_drive(3), c.drive_c_directory_after);
}

// Enter accepts the field as it stands, which leads to C:\KFONT. Five Deletes remove the five
// letters of KFONT and leave C:\, the root. FONTS\NEW cannot be made because its parent FONTS does
// not exist. Where KFONT is there already, it becomes current on C: before the question is
// answered, so quitting returns to A:\DISK1 but leaves C: in C:\KFONT.
INSTANTIATE_TEST_SUITE_P(
    Cases, Endings,
    ::testing::Values(
        EndingCase{"EscapeAtTheDrivePrompt", false, ESC, 1, "A:\\DISK1", "C:\\"},
        EndingCase{"QuitAtTheBadDriveQuestion", false, "B" + ENTER + "q", 1, "A:\\DISK1", "C:\\"},
        EndingCase{"EscapeAtTheDirectoryPrompt", false, ENTER + ESC, 1, "A:\\DISK1", "C:\\"},
        EndingCase{"QuitAtTheDirectoryExistsQuestion", true, ENTER + ENTER + "Q", 1, "A:\\DISK1", "C:\\KFONT"},
        EndingCase{"ReselectingThenEscapeKeepsTheExistingDirectoryOfC", true, ENTER + ENTER + "x" + ESC, 1,
                   "A:\\DISK1", "C:\\KFONT"},
        EndingCase{"CompletionInANewDirectory", false, ENTER + ENTER, 3, "C:\\KFONT", "C:\\KFONT"},
        EndingCase{"CompletionInTheExistingDirectory", true, ENTER + ENTER + "i", 3, "C:\\KFONT", "C:\\KFONT"},
        EndingCase{"CompletionInTheRoot", false, ENTER + repeated(DELETE, 5) + ENTER + "I", 3, "C:\\", "C:\\"},
        EndingCase{"DirectoryThatCannotBeMade", false, ENTER + repeated(DELETE, 5) + "FONTS\\NEW" + ENTER, 1,
                   "A:\\DISK1", "C:\\"}),
    [](const ::testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

// The program on the target drive, in C:\DISK1, with C:\KFONT there already: each quit of the
// directory stage must make \DISK1 current again, not only drive C.
struct QuitCase {
    const char *name;
    std::string keys;
};

class SharedDriveQuit : public WholeRun, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(SharedDriveQuit, MakesTheProgramsDirectoryCurrentAgain)
{
    // The program is started from the target drive this time, so its companions must be in DISK1
    // there too.
    for (const char *name : COMPANIONS)
        target.write_file(std::string("DISK1/") + name, name);
    fs::create_directory(target.path() / "KFONT");
    EXPECT_EQ(run("C:\\DISK1\\SETUP.EXE", GetParam().keys), 1);
    expect_golden_screen(screen_model_dump(), "aborted");
    EXPECT_EQ(get_current_drive(), 3);
    EXPECT_EQ(current_directory(), "C:\\DISK1");
}

// At the directory question both x and Enter lead back to the directory prompt, which is why some
// scripts go on with Esc or with another Enter and Q. The last case leaves before KFONT has been
// tried at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedDriveQuit,
    ::testing::Values(QuitCase{"UpperQAtTheDirectoryExistsQuestion", ENTER + ENTER + "Q"},
                      QuitCase{"LowerQAtTheDirectoryExistsQuestion", ENTER + ENTER + "q"},
                      QuitCase{"EscapeAtTheDirectoryPromptAfterTheQuestion", ENTER + ENTER + ENTER + ESC},
                      QuitCase{"QAfterTheDirectoryPromptAgain", ENTER + ENTER + "x" + ENTER + "Q"},
                      QuitCase{"EscapeAtTheFirstDirectoryPrompt", ENTER + ESC}),
    [](const ::testing::TestParamInfo<QuitCase> &info) { return std::string(info.param.name); });

TEST_F(WholeRun, TypedLowerCaseDriveLetterSelectsThatDrive)
{
    ScratchDirectory drive_d;
    ASSERT_TRUE(mapped('D', drive_d.str()));
    run("A:\\SETUP.EXE", "d" + ENTER + ENTER);
    EXPECT_EQ(get_current_drive(), 4);
    EXPECT_EQ(current_directory(), "D:\\KFONT");
    // The copied font shows that the installation itself went to D:, not just the change of drive.
    EXPECT_TRUE(fs::is_regular_file(drive_d.path() / "KFONT" / "courier.sfs"));
}

TEST_F(WholeRun, BadDriveQuestionLeavesTheProgramDriveCurrentAndResetsTheField)
{
    // The fixture maps no drive B:, so B and Enter bring up the question; x returns to the drive
    // prompt, where Esc ends the run.
    run("A:\\SETUP.EXE", "B" + ENTER + "x" + ESC);
    expect_golden_screen(screen_model_dump(), "aborted");
    EXPECT_EQ(get_current_drive(), 1);
}

TEST_F(WholeRun, FieldCharactersThatAreNoDriveAskAgain)
{
    for (const std::string typed : {"1", "-", "\\", "_", ""}) {
        // An empty string stands for a blank field: Delete removes the letter already in it before
        // Enter is pressed.
        const std::string keys = (typed.empty() ? DELETE : typed) + ENTER + "q";
        SCOPED_TRACE(typed);
        // The first run starts with C: current and the later ones with A:, which makes no
        // difference because the path names its drive.
        run("A:\\SETUP.EXE", keys);
        expect_golden_screen(screen_model_dump(), "aborted");
        EXPECT_EQ(get_current_drive(), 1);
    }
}

struct ArgumentCase {
    const char *name;
    const char *argument;
    uint16_t drive_after;
    const char *directory_after;
};

class ProgramPath : public WholeRun, public ::testing::WithParamInterface<ArgumentCase> {};

// The run is left at the drive prompt with Esc, so the program's drive and directory stay current.
TEST_P(ProgramPath, NamesTheDriveAndDirectoryTheRunWorksFrom)
{
    const ArgumentCase &c = GetParam();
    // Paths without a drive letter work from C:, so the target needs companions in its root and in
    // DISK1 as well.
    for (const char *name : COMPANIONS) {
        target.write_file(name, name);
        target.write_file(std::string("DISK1/") + name, name);
    }
    // Drive A: starts inside \DISK1, so a root path must really make its root current.
    change_directory("A:\\DISK1");
    EXPECT_EQ(run(c.argument, ESC), 1);
    expect_golden_screen(screen_model_dump(), "aborted");
    EXPECT_EQ(get_current_drive(), c.drive_after);
    EXPECT_EQ(current_directory(), c.directory_after);
}

// A missing drive letter means the current drive, C:, and a missing backslash means its current
// directory, here the root. Thus \DISK1\SETUP.EXE gives C:\DISK1, while SETUP.EXE gives C:\.
// Lower-case input is reported back in upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPath,
    ::testing::Values(ArgumentCase{"DriveAndDirectory", "A:\\DISK1\\SETUP.EXE", 1, "A:\\DISK1"},
                      ArgumentCase{"LowerCaseDriveLetter", "a:\\disk1\\setup.exe", 1, "A:\\DISK1"},
                      ArgumentCase{"RootDirectory", "A:\\SETUP.EXE", 1, "A:\\"},
                      ArgumentCase{"NoBackslash", "SETUP.EXE", 3, "C:\\"},
                      ArgumentCase{"Empty", "", 3, "C:\\"},
                      ArgumentCase{"BackslashButNoColon", "\\DISK1\\SETUP.EXE", 3, "C:\\DISK1"},
                      ArgumentCase{"RootOfTheCurrentDrive", "\\SETUP.EXE", 3, "C:\\"}),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

TEST_F(WholeRun, OverlongProgramPathIsCutNotOverrun)
{
    // The path comes to 313 characters: 3 for the drive and root, 300 for the directory and 10 for
    // the rest.
    const std::string path = "A:\\" + std::string(300, 'X') + "\\SETUP.EXE";
    EXPECT_EQ(run(path, ESC), 1);
}

TEST_F(WholeRun, MissingCompanionFileStopsBeforeAnyPrompt)
{
    // The copy in the root stays, so the check has to look in the program's own directory to
    // notice the loss.
    fs::remove(disk.path() / "DISK1" / "manual.exe");
    // These two Enters would be enough to install into C:\KFONT, so the empty target below shows
    // that no prompt took them.
    EXPECT_EQ(run("A:\\DISK1\\SETUP.EXE", ENTER + ENTER), 1);
    expect_golden_rows(screen_model_dump(), "missing_companion", {23, 24}, {{"FILE", "MANUAL.EXE"}});
    EXPECT_EQ(screen_bytes(10, 14, 5), "     ");
    EXPECT_EQ(current_directory(), "A:\\DISK1");
    EXPECT_TRUE(fs::is_empty(target.path()));
}

}  // namespace
