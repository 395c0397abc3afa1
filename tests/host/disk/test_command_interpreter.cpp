/*
 * Checks the copy command interpreter on real directories: source is drive A: and the current
 * drive, target is drive C:. Most tests hand a line to run, which collects the interpreter's
 * messages in a file under scratch, then compare the result, the exact message text and what lies
 * in the directories afterwards. The last test calls run_command_line instead, with the process's
 * own standard output and error redirected. Since messages are compared whole, a change to their
 * wording or spacing fails here.
 */
#include "platform/host/disk/command_interpreter.h"
#include "platform/platform.h"
#include "platform/host/disk/drive_map.h"
#include "drive_map_fixture.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CommandInterpreterTest : public DriveMapFixture {
protected:
    void SetUp() override
    {
        DriveMapFixture::SetUp();
        source.write_file("courier.sfs", "courier font");
        source.write_file("FNX.EXE", "download program");
        target.make_directory("KFONT");
        ASSERT_TRUE(mapped('A', source.path()));
        ASSERT_TRUE(mapped('C', target.path()));
        // Names without a drive letter, such as courier.sfs in the lines below, are looked up on
        // A: because of this.
        ASSERT_TRUE(select_current_drive('A'));
    }

    // Runs line with its output going to a file, and gives back what the interpreter wrote.
    int16_t run(const std::string &line, std::string *output = nullptr)
    {
        // The file is truncated by each run, so output holds the messages of one line. It stays in
        // scratch afterwards, which is why a listing of that directory can include output.txt.
        std::string output_path = scratch.file("output.txt");
        int fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int16_t result = interpret_command_line(line.c_str(), fd);
        close(fd);
        if (output != nullptr)
            *output = scratch.read_file("output.txt");
        return result;
    }

    TempDir source;
    TempDir target;
    // Not mapped to a drive, so it also serves as the place outside both drives for the tests with
    // links and host paths.
    TempDir scratch;
};

TEST_F(CommandInterpreterTest, CopiesTheLinesTheInstallerIssues)
{
    // The literals double each backslash, so the third line really has two in a row after C:, and
    // they count as one. The fourth shows that case is ignored in the command, the drive, the
    // directory and NUL. The last one separates its words with tabs and runs of blanks.
    struct Case {
        const char *line;
        const char *copied;  // relative to the target drive
        const char *contents;
    } cases[] = {
        {"copy courier.sfs C:\\KFONT\\courier.sfs >NUL", "KFONT/courier.sfs", "courier font"},
        {"copy fnx.exe C:\\KFONT\\fnx.exe >NUL", "KFONT/FNX.EXE", "download program"},  // the disk's name
        {"copy courier.sfs C:\\\\courier.sfs >NUL", "courier.sfs", "courier font"},
        {"COPY A:\\COURIER.SFS c:\\kfont\\COPY2.SFS >nul", "KFONT/COPY2.SFS", "courier font"},
        {"  copy\tcourier.sfs   C:\\KFONT\\TABS.SFS  ", "KFONT/TABS.SFS", "courier font"},
    };
    for (const Case &c : cases) {
        std::string output;
        EXPECT_EQ(run(c.line, &output), 0) << c.line;
        EXPECT_EQ(target.read_file(c.copied), c.contents) << c.line;
        // A line with >NUL must print nothing even on success, while the one without it must
        // report the copy.
        if (std::string(c.line).find(">") != std::string::npos)
            EXPECT_EQ(output, "") << c.line;
        else
            EXPECT_EQ(output, "        1 file(s) copied\n") << c.line;
    }
}

TEST_F(CommandInterpreterTest, ReplacesADestinationOfAnotherCase)
{
    // The old contents are 29 bytes and the new 12, so a copy that wrote over the file without
    // shortening it would leave a tail and fail the comparison.
    target.write_file("KFONT/COURIER.SFS", "an older and longer font file");
    EXPECT_EQ(run("copy courier.sfs C:\\KFONT\\courier.sfs >NUL"), 0);
    // The host can hold courier.sfs and COURIER.SFS side by side; a single entry proves that the
    // existing file was found and its spelling kept.
    EXPECT_EQ(target.list("KFONT"), std::vector<std::string>{"COURIER.SFS"});
    EXPECT_EQ(target.read_file("KFONT/COURIER.SFS"), "courier font");
}

TEST_F(CommandInterpreterTest, CopiesIntoADirectoryDestinationUnderTheSourceName)
{
    EXPECT_EQ(run("copy courier.sfs C:\\kfont >NUL"), 0);
    // A bare C: stands for the current directory of that drive, here its root. The copy takes the
    // spelling on the disk, FNX.EXE, not the fnx.exe typed in the line.
    EXPECT_EQ(run("copy fnx.exe C: >NUL"), 0);
    EXPECT_EQ(target.read_file("KFONT/courier.sfs"), "courier font");
    EXPECT_EQ(target.read_file("FNX.EXE"), "download program");
}

TEST_F(CommandInterpreterTest, KeepsTheSourcesModificationTime)
{
    // The first entry is the access time, the second the modification time. The odd nanoseconds
    // make a copy that keeps whole seconds fail.
    struct timespec times[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.file("courier.sfs").c_str(), times, 0), 0);
    ASSERT_EQ(run("copy courier.sfs C:\\KFONT\\courier.sfs >NUL"), 0);
    struct stat status;
    ASSERT_EQ(stat(target.file("KFONT/courier.sfs").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(status.st_mtim.tv_nsec, 123456789);
}

TEST_F(CommandInterpreterTest, RefusesEveryOtherLineAndRunsNothing)
{
    // Two of the lines name scratch or this file by host path after a shell operator. It survives
    // if the line is refused as a whole rather than passed to a shell.
    std::string victim = scratch.write_file("victim", "still here");
    const std::string lines[] = {
        "del courier.sfs",
        "echo hi",
        "copy courier.sfs C:\\KFONT\\a.sfs & rm -rf " + scratch.path(),
        "copy courier.sfs C:\\KFONT\\a.sfs | rm " + victim,
        "copy courier.sfs C:\\KFONT\\a.sfs;rm",
        "copy courier.sfs C:\\KFONT\\a.sfs > C:\\KFONT\\out.txt",
        "copy courier.sfs C:\\KFONT\\a.sfs >out",
        "copy courier.sfs",
        "copy",
        "",
        "copy *.sfs C:\\KFONT",
        "copy c?urier.sfs C:\\KFONT",
        "copy courier.sfs C:\\KFONT\\*.sfs",
        "copy /b courier.sfs C:\\KFONT\\a.sfs",
        "copy courier.sfs C:\\KFONT\\a.sfs /y",
        "copy \"courier.sfs\" C:\\KFONT\\a.sfs",
        "copy $(touch C:\\KFONT\\x) C:\\KFONT\\a.sfs",
        "copy courier.sfs C:\\KFONT\\a.sfs\nrm x",
        "copy . C:\\KFONT\\a.sfs",
        "xcopy courier.sfs C:\\KFONT\\a.sfs",
        "copy.exe courier.sfs C:\\KFONT\\a.sfs",
    };
    for (const std::string &line : lines) {
        std::string output;
        EXPECT_NE(run(line, &output), 0) << line;
        EXPECT_EQ(output, "Bad command or file name\n") << line;
    }
    // Kept out of the table because the redirection applies even without a command: the line is
    // refused, but its message is discarded.
    std::string output;
    EXPECT_NE(run(">NUL", &output), 0);
    EXPECT_EQ(output, "");
    // Checked once after the whole table: a file made by any of the lines would still be here. The
    // source is listed too, since the first line asks for a deletion there.
    EXPECT_EQ(target.list(), std::vector<std::string>{"KFONT"});
    EXPECT_EQ(target.list("KFONT"), std::vector<std::string>{});
    EXPECT_EQ(source.list(), (std::vector<std::string>{"FNX.EXE", "courier.sfs"}));
    EXPECT_EQ(scratch.read_file("victim"), "still here");
}

TEST_F(CommandInterpreterTest, AFailedCopyLeavesNothingBehind)
{
    // OUTSIDE.SFS on A: and OUT on C: are links leading out of their drives. The lines through
    // them get the same messages as a missing file and a missing directory, and the secret text
    // must not turn up in KFONT.
    source.make_symlink("OUTSIDE.SFS", scratch.write_file("secret.sfs", "secret"));
    target.make_symlink("OUT", scratch.path());
    struct Case {
        const char *line;
        const char *message;
    } cases[] = {
        {"copy missing.sfs C:\\KFONT\\missing.sfs", "File not found\n        0 file(s) copied\n"},
        {"copy outside.sfs C:\\KFONT\\outside.sfs", "File not found\n        0 file(s) copied\n"},
        {"copy Q:\\courier.sfs C:\\KFONT\\courier.sfs", "File not found\n        0 file(s) copied\n"},
        {"copy courier.sfs C:\\NODIR\\courier.sfs", "Path not found\n        0 file(s) copied\n"},
        {"copy courier.sfs C:\\OUT\\courier.sfs", "Path not found\n        0 file(s) copied\n"},
        {"copy courier.sfs Q:\\courier.sfs", "Path not found\n        0 file(s) copied\n"},
        {"copy courier.sfs A:\\COURIER.SFS", "File cannot be copied onto itself\n        0 file(s) copied\n"},
        {"copy courier.sfs A:\\COURIER.SFS >NUL", ""},
    };
    // The result stays nonzero in the last case although >NUL silences the message, so a caller
    // can still tell that the copy failed.
    for (const Case &c : cases) {
        std::string output;
        EXPECT_NE(run(c.line, &output), 0) << c.line;
        EXPECT_EQ(output, c.message) << c.line;
    }
    EXPECT_EQ(target.list(), (std::vector<std::string>{"KFONT", "OUT"}));
    EXPECT_EQ(target.list("KFONT"), std::vector<std::string>{});
    EXPECT_EQ(source.read_file("courier.sfs"), "courier font");
    // No courier.sfs appears here, so nothing was written through the OUT link.
    EXPECT_EQ(scratch.list(), (std::vector<std::string>{"output.txt", "secret.sfs"}));
}

TEST_F(CommandInterpreterTest, ACopyOntoAReadOnlyDiskIsDenied)
{
    // Mounting can be refused by the host, for instance for want of privilege; the test is then
    // skipped, not failed.
    TmpfsMount read_only(target.make_directory("RO"), "ro");
    if (!read_only.mounted())
        GTEST_SKIP() << read_only.error();
    std::string output;
    EXPECT_NE(run("copy courier.sfs C:\\RO\\courier.sfs", &output), 0);
    EXPECT_EQ(output, "Access denied\n        0 file(s) copied\n");
    EXPECT_EQ(target.list("RO"), std::vector<std::string>{});
}

TEST_F(CommandInterpreterTest, ACopyOntoAFullDiskLeavesNoPartialFile)
{
    std::string mount_point = target.make_directory("SMALL");
    TmpfsMount small(mount_point, "size=64k");
    if (!small.mounted())
        GTEST_SKIP() << small.error();
    // 256 KiB cannot fit on a 64 KiB disk, so the copy can begin and then run out of room. The
    // empty listing at the end requires the part already written to be removed.
    source.write_file("BIG.SFS", std::string(256 * 1024, 'b'));
    std::string output;
    EXPECT_NE(run("copy big.sfs C:\\SMALL\\big.sfs", &output), 0);
    EXPECT_EQ(output, "Insufficient disk space\n        0 file(s) copied\n");
    EXPECT_EQ(target.list("SMALL"), std::vector<std::string>{});
}

// The platform's entry point: its messages go to standard error, standard output stays for bells.
TEST_F(CommandInterpreterTest, RunCommandLineTalksOnStandardErrorOnly)
{
    // Text still buffered in stdio would otherwise be written after the descriptors change and end
    // up in the captured files.
    fflush(stdout);
    fflush(stderr);
    int saved_output = dup(STDOUT_FILENO);
    int saved_error = dup(STDERR_FILENO);
    int output = open(scratch.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int error = open(scratch.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    // Results are held in variables and checked after the descriptors are restored, because a
    // failure report printed now would go into the captured output.
    int16_t refused = run_command_line("echo hi");
    int16_t copied = run_command_line("copy courier.sfs C:\\KFONT\\courier.sfs");
    int16_t quiet = run_command_line("copy missing.sfs C:\\KFONT\\missing.sfs >NUL");
    dup2(saved_output, STDOUT_FILENO);
    dup2(saved_error, STDERR_FILENO);
    for (int fd : {saved_output, saved_error, output, error})
        close(fd);
    EXPECT_NE(refused, 0);
    EXPECT_EQ(copied, 0);
    EXPECT_NE(quiet, 0);
    EXPECT_EQ(scratch.read_file("stdout"), "");
    // Two messages in call order; the third line adds none because of its >NUL.
    EXPECT_EQ(scratch.read_file("stderr"), "Bad command or file name\n        1 file(s) copied\n");
}

}  // namespace
