#include "platform/host/disk/file_copy.h"
#include "platform/host/disk/host_paths.h"
#include "platform/host/disk/replaced_files.h"
#include "platform/host/posix/ending_signals.h"
#include "platform/host/posix/stop_request.h"
#include "temp_dir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// copy_file_between for two host paths, their directories opened for the one copy.
CopyResult copy_file_atomically(const std::string &source, const std::string &destination)
{
    const int source_directory = open(parent_directory(source).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (source_directory < 0) {
        CopyResult failed = {};
        failed.outcome = CopyOutcome::SOURCE_NOT_FOUND;
        failed.error = errno;
        return failed;
    }
    const int destination_directory = open(parent_directory(destination).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string source_name = source.substr(source.find_last_of('/') + 1);
    const std::string destination_name = destination.substr(destination.find_last_of('/') + 1);
    CopyResult result = copy_file_between({source_directory, source_name.c_str()},
                                          {destination_directory, destination_name.c_str()}, nullptr);
    close(source_directory);
    if (destination_directory >= 0)
        close(destination_directory);
    return result;
}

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
    EXPECT_EQ(copy_file_atomically(scratch.file("source"), scratch.file("destination")).outcome, CopyOutcome::COPIED);
    EXPECT_EQ(scratch.read_file("destination"), "new contents");
    EXPECT_EQ(scratch.list(), (std::vector<std::string>{"destination", "source"}));
    struct stat status;
    ASSERT_EQ(stat(scratch.file("destination").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 946684800);
    EXPECT_EQ(status.st_mtim.tv_nsec, 500000000);
    EXPECT_TRUE(S_ISREG(status.st_mode));
}

// A new file gets the mode of a new file, a replaced one keeps its own, and a file without
// write permission is left as it was.
TEST(FileCopyTest, ReplacesWritableFilesOnlyKeepingTheirModes)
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
        EXPECT_EQ(copy_file_atomically(scratch.file("source"), scratch.file(c.name)).outcome, c.outcome) << c.name;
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
    ASSERT_EQ(stat(scratch.file("owner-writable-only").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0200u);
    EXPECT_EQ(scratch.list(), (std::vector<std::string>{"new", "no-permission", "owner-writable-only", "read-only",
                                                        "source", "writable"}));
}

TEST(FileCopyTest, CopiesAnEmptyFile)
{
    TempDir scratch;
    scratch.write_file("empty", "");
    EXPECT_EQ(copy_file_atomically(scratch.file("empty"), scratch.file("copy")).outcome, CopyOutcome::COPIED);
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
        EXPECT_EQ(copy_file_atomically(c.source, c.destination).outcome, c.outcome) << c.source << " " << c.destination;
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
    EXPECT_EQ(copy_file_atomically(scratch.file("big"), scratch.file("small/FONT.SFS")).outcome, CopyOutcome::DISK_FULL);
    EXPECT_EQ(copy_file_atomically(scratch.file("big"), scratch.file("small/NEW.SFS")).outcome, CopyOutcome::DISK_FULL);
    EXPECT_EQ(scratch.list("small"), std::vector<std::string>{"FONT.SFS"});
    EXPECT_EQ(scratch.read_file("small/FONT.SFS"), "installed before");
}

// A re-install on a disk with room for one font more than it holds: each copy needs the space
// that the file replaced before it gave back.
TEST(FileCopyTest, AReplacedFilesSpaceServesTheNextCopy)
{
    TempDir scratch;
    TmpfsMount small(scratch.make_directory("small"), "size=64k");
    if (!small.mounted())
        GTEST_SKIP() << small.error();
    wait_for_released_files();
    const std::string font = patterned_bytes(12 * 1024);
    const std::string new_font = font.substr(1) + font.front();
    scratch.write_file("small/FONT1.SFS", font);
    scratch.write_file("small/FONT2.SFS", font);
    scratch.write_file("small/FILLER", std::string(24 * 1024, 'f'));  // 4 KB pages: 4 of 16 left
    scratch.write_file("new", new_font);
    for (const char *name : {"small/FONT1.SFS", "small/FONT2.SFS"})
        EXPECT_EQ(copy_file_atomically(scratch.file("new"), scratch.file(name)).outcome, CopyOutcome::COPIED) << name;
    wait_for_released_files();
    EXPECT_EQ(scratch.read_file("small/FONT1.SFS"), new_font);
    EXPECT_EQ(scratch.read_file("small/FONT2.SFS"), new_font);
    EXPECT_EQ(scratch.list("small"), (std::vector<std::string>{"FILLER", "FONT1.SFS", "FONT2.SFS"}));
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
    EXPECT_EQ(copy_file_atomically(scratch.file("source"), scratch.file("disk/FONT.SFS")).outcome, CopyOutcome::ACCESS_DENIED);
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

// Forks a child that runs set_up and then copies scratch's "big" to "copy", ending with the
// copy's outcome as its exit status; returns its id once it is about to copy, -1 on failure.
pid_t start_copy_in_child(const TempDir &scratch, const std::function<void()> &set_up)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        set_up();
        ssize_t ignored = write(ready[1], "r", 1);
        (void)ignored;
        _exit(static_cast<int>(copy_file_atomically(scratch.file("big"), scratch.file("copy")).outcome));
    }
    close(ready[1]);
    char byte;
    const bool started = child > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return started ? child : -1;
}

// In the child: the seccomp filter in force from now on, or the child ends with status 100.
void apply_filter_or_exit(struct sock_filter *filter, unsigned short length)
{
    struct sock_fprog program = {length, filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(100);
}

// The copy's outcome that the child ended with; -1 when it ended otherwise or set no filter.
int outcome_of_child(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

// Where the file system refuses to set times (some network and FUSE mounts), the copy still
// counts: here the kernel refuses utimensat to a child through a seccomp filter.
TEST(FileCopyTest, TimesThatCannotBeSetFailNothing)
{
    TempDir scratch;
    scratch.write_file("big", "a font whose times the target cannot take");
    const pid_t child = start_copy_in_child(scratch, [] {
        struct sock_filter refuse_times[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_utimensat, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        apply_filter_or_exit(refuse_times, sizeof refuse_times / sizeof refuse_times[0]);
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(outcome_of_child(child), static_cast<int>(CopyOutcome::COPIED));
    EXPECT_EQ(scratch.read_file("copy"), scratch.read_file("big"));
}

// The kernel of a FAT or exFAT stick, and of many network mounts, refuses unnamed files
// (O_TMPFILE): here a seccomp filter refuses them to the child with EOPNOTSUPP, as those do.
void refuse_unnamed_files()
{
    // O_TMPFILE's own bit; glibc's O_TMPFILE and __O_TMPFILE include O_DIRECTORY too.
    const uint32_t UNNAMED_FILE_FLAG = 020000000;
    struct sock_filter refuse_tmpfile[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, UNNAMED_FILE_FLAG, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    apply_filter_or_exit(refuse_tmpfile, sizeof refuse_tmpfile / sizeof refuse_tmpfile[0]);
}

struct NamedCopyCase {
    const char *name;
    bool replaces;  // a file of the copy's name, mode 0600, is there first
};

class CopyWithoutUnnamedFiles : public ::testing::TestWithParam<NamedCopyCase> {};

// There the copy is written under a dot name and renamed into place: whole, with a new file's
// mode or the replaced file's, and no temporary left.
TEST_P(CopyWithoutUnnamedFiles, PutsAWholeFileInPlaceUnderADotName)
{
    const NamedCopyCase &c = GetParam();
    TempDir scratch;
    const std::string contents = patterned_bytes(100 * 1024 + 3);
    scratch.write_file("big", contents);
    if (c.replaces) {
        scratch.write_file("copy", "the old version");
        ASSERT_EQ(chmod(scratch.file("copy").c_str(), 0600), 0);
    }
    const mode_t mask = umask(0);
    umask(mask);
    const pid_t child = start_copy_in_child(scratch, refuse_unnamed_files);
    ASSERT_GT(child, 0);
    EXPECT_EQ(outcome_of_child(child), static_cast<int>(CopyOutcome::COPIED));
    EXPECT_TRUE(scratch.read_file("copy") == contents);
    struct stat placed;
    ASSERT_EQ(stat(scratch.file("copy").c_str(), &placed), 0);
    EXPECT_EQ(placed.st_mode & 07777, c.replaces ? 0600u : (0666u & ~mask));
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(scratch.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big", "copy"}));
}

INSTANTIATE_TEST_SUITE_P(Files, CopyWithoutUnnamedFiles,
                         ::testing::Values(NamedCopyCase{"NewFile", false}, NamedCopyCase{"ReplacedFile", true}),
                         [](const ::testing::TestParamInfo<NamedCopyCase> &info) { return std::string(info.param.name); });

// Ctrl-C as a request to stop (a handler that notes it, no SA_RESTART): the copy under way ends
// between two chunks with nothing left at its name. In a child, as the request lasts the run.
TEST(FileCopyTest, AStopRequestedDuringTheCopyEndsItAndLeavesNothing)
{
    TempDir scratch;
    scratch.write_file("big", patterned_bytes(200 * 1024 * 1024));
    const pid_t child = start_copy_in_child(scratch, [] {
        struct sigaction action = {};
        action.sa_handler = [](int) { request_stop(); };
        sigaction(SIGINT, &action, nullptr);
    });
    ASSERT_GT(child, 0);
    // Once the child holds its unnamed copy open, the copy is under way.
    const std::string descriptors = "/proc/" + std::to_string(child) + "/fd";
    bool under_way = false;
    for (int wait = 0; wait < 20000 && !under_way; ++wait) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(descriptors, error))
            if (std::filesystem::read_symlink(entry.path(), error).string().rfind(scratch.file("#"), 0) == 0)
                under_way = true;
        if (!under_way)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(under_way) << "the copy did not start";
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(CopyOutcome::INTERRUPTED));
    EXPECT_EQ(scratch.list(), std::vector<std::string>{"big"});
}

class FileCopyInterruptTest : public ::testing::TestWithParam<int> {};

// A child copies a large file and is sent an ending signal while it copies: the signal ends it
// where it is, and the final name holds the whole file or nothing; no temporary is left either way.
TEST_P(FileCopyInterruptTest, AnInterruptDuringTheCopyLeavesNoPartialFile)
{
    const int signal_number = GetParam();
    TempDir scratch;
    const size_t size = 64 * 1024 * 1024;
    scratch.write_file("big", patterned_bytes(size));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const pid_t child = start_copy_in_child(scratch, [signal_number] {
            signal(signal_number, SIG_DFL);
            const rlimit no_core = {0, 0};  // SIGQUIT would dump one
            setrlimit(RLIMIT_CORE, &no_core);
        });
        ASSERT_GT(child, 0);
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

std::string signal_name(const ::testing::TestParamInfo<int> &info)
{
    return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, FileCopyInterruptTest, ::testing::ValuesIn(ENDING_SIGNALS), signal_name);
// Ctrl-C too: it asks the run to stop, and is held with the ending signals during a copy.
INSTANTIATE_TEST_SUITE_P(Interrupt, FileCopyInterruptTest, ::testing::Values(SIGINT), signal_name);

}  // namespace
