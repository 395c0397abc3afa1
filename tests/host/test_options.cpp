// The host program's command line: parsing, the drive set-up and the program's path, and the
// binary's answers to --help, --version and wrong command lines.
#include <gtest/gtest.h>

#include <regex>
#include <stdio.h>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "platform/host/disk/drive_map.h"
#include "platform/host/error_lines.h"
#include "platform/host/options.h"
#include "platform/host/start_up.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

// Builds an argument vector as main would receive it. The words come by value, so the pointers
// handed to parse_options lead into a copy that dies on return; what the tests read from options
// afterwards must therefore be text that Options holds itself.
bool parse(std::vector<std::string> words, Options *options, std::string *error)
{
    // Goes in before any pointer is taken, since inserting moves the strings and would leave
    // earlier pointers stale.
    words.insert(words.begin(), "fontsetup");
    std::vector<char *> vector;
    // By reference: a copy made in the loop would be gone before parse_options reads it.
    for (std::string &word : words)
        vector.push_back(&word[0]);
    vector.push_back(nullptr);
    // The count takes in the program name but not the closing null: for {"--help"} it is 2, while
    // the vector has three entries.
    return parse_options(static_cast<int>(words.size()), vector.data(), options, error);
}

// Each option takes its value either as the next word or after an equals sign. In --drive=D=/srv/d
// x the first equals sign ends the option and the second ends the letter, so the directory is
// "/srv/d x", blank included. A lower case c comes out as C.
TEST(Options, AcceptsEveryOptionWithItsValueInEitherForm)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--drive", "c=/tmp/c", "--drive=D=/srv/d x", "--source", "disk", "--screen-dump=s.txt",
                       "--last-dir", "d.txt"},
                      &options, &error))
        << error;
    // Fatal on a mismatch, because the lines below index both elements.
    ASSERT_EQ(2u, options.drives.size());
    EXPECT_EQ('C', options.drives[0].letter);
    EXPECT_EQ("/tmp/c", options.drives[0].directory);
    EXPECT_EQ('D', options.drives[1].letter);
    EXPECT_EQ("/srv/d x", options.drives[1].directory);
    EXPECT_EQ("disk", options.source_directory);
    EXPECT_EQ("s.txt", options.screen_dump_file);
    EXPECT_EQ("d.txt", options.last_dir_file);
    EXPECT_FALSE(options.show_help);
}

TEST(Options, NoArgumentsMeanTheDefaults)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({}, &options, &error));
    EXPECT_TRUE(options.drives.empty());
    EXPECT_EQ("", options.source_directory);
    EXPECT_EQ("", options.screen_dump_file);
}

// --help, --version and --shell end the parsing: what follows them, even a wrong word, is not read.
TEST(Options, HelpVersionAndShellEndTheParsing)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--help", "--source", "disk"}, &options, &error));
    EXPECT_TRUE(options.show_help);
    // The return value is the proof here: had --bogus been read, parsing would have failed with an
    // unknown option.
    ASSERT_TRUE(parse({"--help", "--bogus"}, &options, &error)) << error;
    EXPECT_TRUE(options.show_help);
    // What stands before --version is still parsed, while "extra" would be refused as an
    // unexpected argument if it were reached.
    ASSERT_TRUE(parse({"--drive", "C=/x", "--version", "extra"}, &options, &error)) << error;
    EXPECT_TRUE(options.show_version);
    // --shell takes its value first and then stops, so fish is stored and --bogus is left alone.
    ASSERT_TRUE(parse({"--shell", "fish", "--bogus"}, &options, &error)) << error;
    EXPECT_EQ("fish", options.shell);
    ASSERT_TRUE(parse({"--shell=zsh"}, &options, &error)) << error;
    EXPECT_EQ("zsh", options.shell);
}

// A command line that parse_options must refuse, with a piece of the message it must give. The
// first word labels a failed check, so words may not be empty.
struct RefusedCase {
    std::vector<std::string> words;
    const char *message_part;
};

TEST(Options, RefusesWhatCannotBeUsedWithAMessage)
{
    // An empty value counts as a missing one, both in "--drive=" and as an empty word after
    // --last-dir. A value that is there but malformed gets the L=DIR message instead. The last
    // case collides because c and C are the same drive.
    const RefusedCase cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"disk"}, "unexpected argument"},
        {{"--shell", "csh"}, "--shell wants bash, zsh or fish"},
        {{"--shell"}, "--shell needs a value"},
        {{"--drive"}, "--drive needs a value"},
        {{"--drive="}, "--drive needs a value"},
        {{"--source"}, "--source needs a value"},
        {{"--screen-dump"}, "--screen-dump needs a value"},
        {{"--last-dir", ""}, "--last-dir needs a value"},
        {{"--drive", "C"}, "L=DIR"},
        {{"--drive", "C="}, "L=DIR"},
        {{"--drive", "1=/tmp"}, "L=DIR"},
        {{"--drive", "CD=/tmp"}, "L=DIR"},
        {{"--drive", "c=/a", "--drive", "C=/b"}, "drive C: is given twice"},
    };
    for (const RefusedCase &test : cases) {
        // Fresh for each case, so that no drive or message from the case before can affect the
        // result.
        Options options;
        std::string error;
        EXPECT_FALSE(parse(test.words, &options, &error)) << test.words[0];
        EXPECT_NE(std::string::npos, error.find(test.message_part)) << error;
    }
}

// map_drives and find_program_path work on one drive map shared by the whole process. TearDown
// empties it, so no test sees the drives of another, and it runs before the two directories are
// destroyed.
class StartUp : public ::testing::Test {
protected:
    void TearDown() override { reset_drive_map(); }

    // Maps the drives first, because find_program_path looks for the source among them. The checks
    // are non-fatal, as a function that returns a value cannot use ASSERT; after a failure the
    // caller compares whatever the path holds.
    std::string program_path_for(const Options &options, const std::string &source)
    {
        std::string error, program_path;
        EXPECT_TRUE(map_drives(options, &error)) << error;
        EXPECT_TRUE(find_program_path(source, &program_path, &error)) << error;
        return program_path;
    }

    TempDir disk;
    TempDir target;
};

TEST_F(StartUp, ASourceInNoDriveBecomesTheRootOfA)
{
    Options options;
    options.drives = {{'C', target.path()}};
    // The disk directory is empty: the path is put together from the drive and directory, without
    // a SETUP.EXE having to exist.
    EXPECT_EQ("A:\\SETUP.EXE", program_path_for(options, disk.path()));
    // Options named only C:, so this mapping of A: was added by find_program_path.
    EXPECT_EQ(disk.path(), drive_root('A'));
    EXPECT_EQ(target.path(), drive_root('C'));
}

TEST_F(StartUp, ASourceInsideAMappedDriveIsNamedThroughIt)
{
    disk.make_directory("DISK1");
    Options options;
    options.drives = {{'A', disk.path()}, {'C', target.path()}};
    EXPECT_EQ("A:\\DISK1\\SETUP.EXE", program_path_for(options, disk.file("DISK1")));
    // Mapped again without a reset in between: the new set must replace the old one, or A: would
    // still lead to the disk and be found mapped below.
    options.drives = {{'C', disk.path()}};
    // The trailing "/." must not show up as a part of the DOS path.
    EXPECT_EQ("C:\\DISK1\\SETUP.EXE", program_path_for(options, disk.file("DISK1") + "/."));
    EXPECT_FALSE(drive_is_mapped('A'));
}

TEST_F(StartUp, CIsTheWorkingDirectoryUnlessGiven)
{
    std::string error;
    ASSERT_TRUE(map_drives(Options(), &error)) << error;
    char working_directory[4096];
    ASSERT_NE(nullptr, getcwd(working_directory, sizeof working_directory));
    EXPECT_EQ(std::string(working_directory), drive_root('C'));
}

TEST_F(StartUp, RefusesASourceOutsideEveryDriveWhenAIsTaken)
{
    Options options;
    // Two letters may share one directory. With A: occupied and the source below neither drive,
    // there is no letter left to name it by.
    options.drives = {{'A', target.path()}, {'C', target.path()}};
    std::string error, program_path;
    ASSERT_TRUE(map_drives(options, &error)) << error;
    EXPECT_FALSE(find_program_path(disk.path(), &program_path, &error));
    EXPECT_NE(std::string::npos, error.find("A: is mapped elsewhere")) << error;
}

TEST_F(StartUp, RefusesASourceThatIsNoDirectory)
{
    std::string file = disk.write_file("plain.txt", "x");
    std::string error, program_path;
    ASSERT_TRUE(map_drives(Options(), &error)) << error;
    EXPECT_FALSE(find_program_path(file, &program_path, &error));
    EXPECT_NE(std::string::npos, error.find("not a directory")) << error;
    // A path that does not exist is refused as well; only the refusal is checked, not its wording.
    EXPECT_FALSE(find_program_path(disk.file("missing"), &program_path, &error));
}

TEST_F(StartUp, RefusesAProgramPathLongerThanTheInstallerHolds)
{
    // Eight names of 8 characters and seven separators make 71. With "C:\" before and "\SETUP.EXE"
    // after, the DOS path has 3 + 71 + 10 = 84 characters, over the limit of 79.
    std::string deep = "D2345678/D2345678/D2345678/D2345678/D2345678/D2345678/D2345678/D2345678";
    disk.make_directory(deep);
    Options options;
    options.drives = {{'C', disk.path()}};
    std::string error, program_path;
    ASSERT_TRUE(map_drives(options, &error)) << error;
    EXPECT_FALSE(find_program_path(disk.file(deep), &program_path, &error));
    EXPECT_NE(std::string::npos, error.find("longer than 79")) << error;
}

// The binary itself, headless.
TEST(ProgramCommandLine, HelpShowsTheOptionsAnExampleAndTheExitStatuses)
{
    ProgramRun run = run_fontsetup({"--help"}, "");
    EXPECT_EQ(0, run.exit_status);
    for (const char *part : {"--drive L=DIR", "--source DIR", "--screen-dump FILE", "--last-dir FILE", "--version",
                             "examples/disk", "Exit status"})
        EXPECT_NE(std::string::npos, run.standard_output.find(part)) << part;
}

// A help or version that cannot be written is a failure, said on standard error.
TEST(ProgramCommandLine, HelpAndVersionThatCannotBeWrittenEndWithStatusTwo)
{
    for (const char *option : {"--help", "--version", "--shell=bash"}) {
        // Standard error to the pipe first, then standard output to the full device.
        std::string command = std::string(FONTSETUP_BINARY) + " " + option + " 2>&1 >/dev/full";
        // Every write to /dev/full fails for lack of space. The pipe therefore carries only what
        // the program says on standard error.
        FILE *shell = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, shell);
        char message[512] = "";
        // One byte less than the buffer, which leaves room for the terminator set below.
        size_t length = fread(message, 1, sizeof message - 1, shell);
        message[length] = '\0';
        int status = pclose(shell);
        // pclose gives a wait status, not an exit code: WIFEXITED has to hold before WEXITSTATUS
        // means anything, and a death by signal fails the check.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << option << ": " << status;
        EXPECT_NE(std::string(message).find("standard output could not be written"), std::string::npos)
            << option << ": " << message;
    }
}

// A set-up that fails leaves the --last-dir file empty, so a shell does not follow a stale name.
TEST(ProgramCommandLine, AFailedSetUpEmptiesTheLastDirectoryFile)
{
    TempDir scratch;
    // Filled beforehand, so finding it empty afterwards shows that the program cleared it.
    const std::string last_dir = scratch.write_file("last-dir", "/an/earlier/run\n");
    ProgramRun run = run_fontsetup({"--source", scratch.file("missing"), "--last-dir", last_dir}, "");
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", read_whole_file(last_dir));
}

// A pipe or a device takes the last directory and the screen as they come, with no truncation
// to refuse: /dev/stdout here is the pipe the test reads, after the abort notice's bell.
TEST(ProgramCommandLine, TheLastDirectoryAndTheDumpMayGoToAPipeOrADevice)
{
    TempDir target;
    const std::string disk = std::filesystem::canonical(FONTSETUP_EXAMPLES "/disk").string();
    ProgramRun run = run_fontsetup(
        {"--source", disk, "--drive", "C=" + target.path(), "--last-dir", "/dev/stdout", "--screen-dump", "/dev/null"},
        "");
    // With no keys the run is abandoned, which is status 1; status 2 would mean that the set-up
    // had failed.
    EXPECT_EQ(1, run.exit_status) << run.standard_error;
    EXPECT_EQ("\a" + disk + "\n", run.standard_output);
}

// Lines on standard error break at blanks within 79 columns, a long path kept whole.
TEST(ErrorLines, WrapAtBlanksWithinTheWidth)
{
    EXPECT_EQ("fontsetup: short\n", wrap_at_words("fontsetup: short", 79, "  "));
    // "one two" takes 7 of the 8 columns and "three" no longer fits, so it moves down behind the
    // two-blank indent.
    EXPECT_EQ("one two\n  three\n", wrap_at_words("one two three", 8, "  "));
    EXPECT_EQ("a\n  /a/very/long/path\n  b\n", wrap_at_words("a /a/very/long/path b", 8, "  "));
    // "  /x: why" is exactly 9 columns, so a line may fill the width completely. The blanks that
    // open the text are kept.
    EXPECT_EQ("  /x: why\n      not\n", wrap_at_words("  /x: why not", 9, "      "));
    const std::string message = "the terminal has 70x20 characters; the installer needs at least 80x24 (80 columns,"
                                " 24 lines) and more words to go past the width";
    std::string wrapped = wrap_at_words(message, 79, "  ");
    // Walks the lines by their newlines; end - start is a line's length without its newline. The
    // second check makes sure that the blank at a break is dropped, not left trailing.
    for (size_t start = 0, end; (end = wrapped.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << wrapped;
        EXPECT_NE(' ', wrapped[end - 1]) << wrapped;
    }
}

TEST(ProgramCommandLine, VersionNamesTheProgramAndItsVersion)
{
    ProgramRun run = run_fontsetup({"--version"}, "");
    EXPECT_EQ(0, run.exit_status);
    // regex_match has to cover the whole output, so any text before the name or after the newline
    // fails.
    EXPECT_TRUE(std::regex_match(run.standard_output, std::regex("fontsetup [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.standard_output;
}

TEST(ProgramCommandLine, WrongCommandLinesEndWithStatusTwoAndAMessage)
{
    TempDir scratch;
    std::string file = scratch.write_file("file.txt", "x");
    struct WrongCase {
        std::vector<std::string> arguments;
        std::string message_part;  // the option or value at fault
    };
    const std::string disk = FONTSETUP_EXAMPLES "/disk";
    const WrongCase cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--shell", "tcsh"}, "tcsh"},
        {{"--drive", "C=" + file}, "--drive C=" + file},
        {{"--drive", "C=" + scratch.file("missing")}, "--drive C=" + scratch.file("missing")},
        {{"--source", file}, "--source " + file},
        // C: is given too: the working directory might hold the sample disk.
        {{"--drive", "A=" + scratch.path(), "--drive", "C=" + scratch.path(), "--source", disk}, "A: is mapped"},
        {{"--source", disk, "--drive", "C=" + scratch.path(), "--last-dir", "/nonexistent/x"},
         "--last-dir /nonexistent/x: "},
        {{"--source", disk, "--drive", "C=" + scratch.path(), "--screen-dump", "/nonexistent/x"},
         "--screen-dump /nonexistent/x: "},
    };
    for (const WrongCase &test : cases) {
        ProgramRun run = run_fontsetup(test.arguments, "");
        EXPECT_EQ(2, run.exit_status) << test.message_part;
        // Position 0, not merely found: the message must open with the program's name.
        EXPECT_EQ(0u, run.standard_error.find("fontsetup: ")) << run.standard_error;
        // The message may have been broken to fit the width, so it is joined again before
        // searching; a part such as "--source " with a long path could otherwise be split at the
        // blank.
        EXPECT_NE(std::string::npos, unwrapped(run.standard_error).find(test.message_part)) << run.standard_error;
        EXPECT_EQ("", run.standard_output);
    }
}

TEST(ProgramCommandLine, TheSourceIsTheDirectoryLeftCurrentWhenTheRunIsAbandoned)
{
    // No keys: Esc at the drive prompt, and the program's own drive and directory stay current.
    TempDir drive;
    // Must exist before the loop, as copy_file does not create directories.
    std::filesystem::create_directories(drive.file("DISK1"));
    for (const auto &entry : std::filesystem::directory_iterator(FONTSETUP_EXAMPLES "/disk"))
        std::filesystem::copy_file(entry.path(), drive.file("DISK1/" + entry.path().filename().string()));
    TempDir target;
    ProgramRun run = run_fontsetup({"--drive", "A=" + drive.path(), "--drive", "c=" + target.path(), "--source",
                                    drive.file("DISK1")},
                                   "");
    EXPECT_EQ(1, run.exit_status) << run.standard_error;
    // The program's current directory is A:\DISK1, but last_dir gives the host directory behind
    // it, so that a shell can use it.
    EXPECT_EQ(drive.file("DISK1") + "\n", run.last_dir);
}

} // namespace
