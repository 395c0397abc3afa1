#include "platform/host/disk/file_copy.h"
#include "platform/host/posix/ending_signals.h"
#include "temp_dir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bytes that differ from place to place, so a shifted or repeated block would show.
std::string patterned_bytes(size_t count)
{
    std::string bytes(count, '\0');
    uint32_t state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::vector<std::string> without(std::vector<std::string> names, const std::string &name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
}

TEST(FileCopyTest, EveryMethodCopiesTheBytesExactly)
{
    TempDir scratch;
    const std::string contents = patterned_bytes(300 * 1024 + 7);
    scratch.write_file("source", contents);
    struct Case {
        CopyMethod method;
        const char *name;
    } cases[] = {{CopyMethod::COPY_FILE_RANGE, "copy_file_range"}, {CopyMethod::SENDFILE, "sendfile"},
                 {CopyMethod::READ_WRITE, "read_write"}};
    for (const Case &c : cases) {
        int in = open(scratch.file("source").c_str(), O_RDONLY);
        int out = open(scratch.file(c.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(copy_descriptor_contents(in, out, c.method), 0) << c.name;
        close(in);
        close(out);
        EXPECT_TRUE(scratch.read_file(c.name) == contents) << c.name;
    }
}

TEST(FileCopyTest, AMethodTheKernelRefusesFallsBack)
{
    TempDir scratch;
    scratch.write_file("source", "through a pipe");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // copy_file_range takes only ordinary files, so a later method must carry the pipe's bytes.
    ASSERT_EQ(write(pipe_ends[1], "through a pipe", 14), 14);
    close(pipe_ends[1]);
    int out = open(scratch.file("copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(copy_descriptor_contents(pipe_ends[0], out, CopyMethod::COPY_FILE_RANGE), 0);
    close(pipe_ends[0]);
    close(out);
    EXPECT_EQ(scratch.read_file("copy"), "through a pipe");
}

TEST(FileCopyTest, ReplacesTheDestinationAndKeepsTheModificationTime)
{
    TempDir scratch;
    scratch.write_file("source", "new contents");
    scratch.write_file("destination", "old contents that were longer");
    struct timespec times[2] = {{946684800, 5}, {946684800, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, scratch.file("source").c_str(), times, 0), 0);
    EXPECT_EQ(copy_file_atomically(scratch.file("source"), scratch.file("destination")), CopyOutcome::COPIED);
    EXPECT_EQ(scratch.read_file("destination"), "new contents");
    EXPECT_EQ(scratch.list(), (std::vector<std::string>{"destination", "source"}));
    struct stat status;
    ASSERT_EQ(stat(scratch.file("destination").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 946684800);
    EXPECT_EQ(status.st_mtim.tv_nsec, 500000000);
    EXPECT_TRUE(S_ISREG(status.st_mode));
}

// Whatever the destination held, the copy gets the mode of a new file, and a file without
// write permission is left as it was.
TEST(FileCopyTest, ReplacesWritableFilesOnlyAndGivesANewFilesMode)
{
    TempDir scratch;
    scratch.write_file("source", "new contents");
    ASSERT_EQ(chmod(scratch.file("source").c_str(), 0751), 0);
    mode_t mask = umask(022);
    struct Case {
        const char *name;
        int existing_mode;  // -1: no file there before
        CopyOutcome outcome;
        const char *contents_afterwards;
    } cases[] = {
        {"new", -1, CopyOutcome::COPIED, "new contents"},
        {"writable", 0644, CopyOutcome::COPIED, "new contents"},
        {"owner-writable-only", 0200, CopyOutcome::COPIED, "new contents"},
        {"read-only", 0444, CopyOutcome::ACCESS_DENIED, "old"},
        {"no-permission", 0000, CopyOutcome::ACCESS_DENIED, "old"},
    };
    for (const Case &c : cases) {
        if (c.existing_mode >= 0) {
            scratch.write_file(c.name, "old");
            ASSERT_EQ(chmod(scratch.file(c.name).c_str(), static_cast<mode_t>(c.existing_mode)), 0);
        }
        EXPECT_EQ(copy_file_atomically(scratch.file("source"), scratch.file(c.name)), c.outcome) << c.name;
        if (c.outcome != CopyOutcome::COPIED)
            chmod(scratch.file(c.name).c_str(), 0600);
        EXPECT_EQ(scratch.read_file(c.name), c.contents_afterwards) << c.name;
    }
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat(scratch.file("new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(scratch.file("writable").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(scratch.list(), (std::vector<std::string>{"new", "no-permission", "owner-writable-only", "read-only",
                                                        "source", "writable"}));
}

TEST(FileCopyTest, CopiesAnEmptyFile)
{
    TempDir scratch;
    scratch.write_file("empty", "");
    EXPECT_EQ(copy_file_atomically(scratch.file("empty"), scratch.file("copy")), CopyOutcome::COPIED);
    EXPECT_TRUE(scratch.exists("copy"));
    EXPECT_EQ(scratch.read_file("copy"), "");
}

TEST(FileCopyTest, ReportsWhyACopyFailedAndLeavesNoFile)
{
    TempDir scratch;
    scratch.write_file("source", "s");
    scratch.make_directory("directory");
    scratch.make_symlink("link", scratch.file("source"));
    struct Case {
        std::string source;
        std::string destination;
        CopyOutcome outcome;
    } cases[] = {
        {scratch.file("missing"), scratch.file("a"), CopyOutcome::SOURCE_NOT_FOUND},
        {scratch.file("directory"), scratch.file("b"), CopyOutcome::SOURCE_NOT_FOUND},
        {scratch.file("link"), scratch.file("c"), CopyOutcome::SOURCE_NOT_FOUND},
        {scratch.file("source"), scratch.file("missing/d"), CopyOutcome::PATH_NOT_FOUND},
        {scratch.file("source"), scratch.file("source/e"), CopyOutcome::PATH_NOT_FOUND},
        {scratch.file("source"), scratch.file("source"), CopyOutcome::SAME_FILE},
        {scratch.file("source"), scratch.file("link"), CopyOutcome::SAME_FILE},
        {scratch.file("source"), scratch.file("directory"), CopyOutcome::FAILED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(copy_file_atomically(c.source, c.destination), c.outcome) << c.source << " " << c.destination;
    EXPECT_EQ(scratch.list(), (std::vector<std::string>{"directory", "link", "source"}));
    EXPECT_EQ(scratch.list("directory"), std::vector<std::string>{});
    EXPECT_EQ(scratch.read_file("source"), "s");
}

TEST(FileCopyTest, AFullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    TempDir scratch;
    std::string mount_point = scratch.make_directory("small");
    TmpfsMount small(mount_point, "size=64k");
    if (!small.mounted())
        GTEST_SKIP() << small.error();
    scratch.write_file("small/FONT.SFS", "installed before");
    scratch.write_file("big", patterned_bytes(200 * 1024));
    EXPECT_EQ(copy_file_atomically(scratch.file("big"), scratch.file("small/FONT.SFS")), CopyOutcome::DISK_FULL);
    EXPECT_EQ(copy_file_atomically(scratch.file("big"), scratch.file("small/NEW.SFS")), CopyOutcome::DISK_FULL);
    EXPECT_EQ(scratch.list("small"), std::vector<std::string>{"FONT.SFS"});
    EXPECT_EQ(scratch.read_file("small/FONT.SFS"), "installed before");
}

TEST(FileCopyTest, AReadOnlyDiskIsDenied)
{
    TempDir scratch;
    scratch.write_file("source", "s");
    TmpfsMount disk(scratch.make_directory("disk"), "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.error();
    scratch.write_file("disk/FONT.SFS", "installed before");
    ASSERT_TRUE(disk.make_read_only());
    EXPECT_EQ(copy_file_atomically(scratch.file("source"), scratch.file("disk/FONT.SFS")), CopyOutcome::ACCESS_DENIED);
    EXPECT_EQ(scratch.list("disk"), std::vector<std::string>{"FONT.SFS"});
    EXPECT_EQ(scratch.read_file("disk/FONT.SFS"), "installed before");
}

TEST(FileCopyTest, LeavesTheSignalMaskAsItFoundIt)
{
    TempDir scratch;
    scratch.write_file("source", "s");
    sigset_t before;
    sigset_t after;
    sigprocmask(SIG_BLOCK, nullptr, &before);
    copy_file_atomically(scratch.file("source"), scratch.file("copy"));
    copy_file_atomically(scratch.file("missing"), scratch.file("copy"));
    sigprocmask(SIG_BLOCK, nullptr, &after);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        EXPECT_EQ(sigismember(&after, signal_number), sigismember(&before, signal_number)) << signal_number;
}

class FileCopyInterruptTest : public ::testing::TestWithParam<int> {};

// A child copies a large file and is sent an ending signal while it copies: the signal ends it
// only after the copy, so the final name holds the whole file, and no temporary is left either way.
TEST_P(FileCopyInterruptTest, AnInterruptDuringTheCopyLeavesNoPartialFile)
{
    const int signal_number = GetParam();
    TempDir scratch;
    const size_t size = 64 * 1024 * 1024;
    scratch.write_file("big", patterned_bytes(size));
    for (int attempt = 0; attempt < 3; ++attempt) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            signal(signal_number, SIG_DFL);
            const rlimit no_core = {0, 0};  // SIGQUIT would dump one
            setrlimit(RLIMIT_CORE, &no_core);
            ssize_t ignored = write(ready[1], "r", 1);
            (void)ignored;
            copy_file_atomically(scratch.file("big"), scratch.file("copy"));
            _exit(0);
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        usleep(1000 * attempt);
        kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        std::vector<std::string> names = without(scratch.list(), "big");
        if (!names.empty()) {
            EXPECT_EQ(names, std::vector<std::string>{"copy"});
            struct stat copied;
            ASSERT_EQ(stat(scratch.file("copy").c_str(), &copied), 0);
            EXPECT_EQ(static_cast<size_t>(copied.st_size), size);
        }
        unlink(scratch.file("copy").c_str());
    }
}

// Ctrl-C too: it asks the run to stop, and is held with the ending signals during a copy.
INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, FileCopyInterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
