// Faults while installing: a full disk, a target that turns read-only, a source file that vanishes
// after the search, Ctrl-C or another ending signal during the copies. Whatever happens, no font
// file stands half-written at its final name, what the target held before stays unless wholly
// replaced, and the run does not claim completion.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "free_space_figure.h"
#include "platform/host/posix/ending_signals.h"
#include "golden_screen.h"
#include "installer/phases.h"
#include "installer_fixture.h"
#include "platform/host/disk/command_interpreter.h"
#include "platform/host/disk/failure_reasons.h"
#include "key_feed.h"
#include "program_run.h"
#include "screen_text.h"

namespace {

const char COMPLETED[] = "Installation completed!";

// The fontsetup binary with its keys written when the test chooses, so the test can change the
// disks while the program waits at a question. Its standard output carries the bells.
class ProgramUnderControl {
public:
    explicit ProgramUnderControl(const std::vector<std::string> &arguments)
    {
        dump_path_ = results_.str() + "/screen.txt";
        std::vector<std::string> words = {FONTSETUP_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        words.insert(words.end(), {"--screen-dump", dump_path_});
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            throw std::runtime_error("pipe failed");
        const int error_fd = open(error_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = start_headless_program(words, input[0], output[1], error_fd);
        close(error_fd);
        close(input[0]);
        close(output[1]);
        keys_fd_ = input[1];
        bells_fd_ = output[0];
    }
    ~ProgramUnderControl()
    {
        close_keys();
        if (bells_fd_ >= 0)
            close(bells_fd_);
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void send(const std::string &keys)
    {
        ASSERT_TRUE(write_keys(keys_fd_, keys)) << "the program ended before it read its keys";
    }
    void close_keys()
    {
        if (keys_fd_ >= 0)
            close(keys_fd_);
        keys_fd_ = -1;
    }
    // True once count bells more have arrived: the program then waits at its question.
    bool wait_for_bells(int count)
    {
        while (count > 0) {
            pollfd watched = {bells_fd_, POLLIN, 0};
            char byte;
            if (poll(&watched, 1, 20000) != 1 || read(bells_fd_, &byte, 1) != 1)
                return false;
            if (byte == '\a')
                --count;
        }
        return true;
    }
    void send_signal(int signal_number) { kill(pid_, signal_number); }
    pid_t id() const { return pid_; }
    // The exit status, or 128 + the signal that ended it.
    int wait()
    {
        close_keys();
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    // The final screen's text, "" when the program left no dump.
    std::string screen_text() const { return read_whole_file(dump_path_); }
    std::string standard_error() const { return read_whole_file(error_path()); }

private:
    std::string error_path() const { return results_.str() + "/stderr.txt"; }

    ScratchDirectory results_;
    std::string dump_path_;
    pid_t pid_ = -1;
    int keys_fd_ = -1;
    int bells_fd_ = -1;
    int status_ = -1;
};

// Every file in directory must hold one of the contents allowed for its name; none may be a
// temporary, a stranger or a part of a file.
void expect_only_whole_files(const TempDir &target, const std::string &directory,
                             const std::map<std::string, std::set<std::string>> &allowed)
{
    for (const std::string &name : target.list(directory)) {
        auto contents = allowed.find(name);
        ASSERT_NE(contents, allowed.end()) << "unexpected file " << name;
        EXPECT_EQ(contents->second.count(target.read_file(directory + "/" + name)), 1u)
            << name << " is not whole";
    }
}

// What each file may hold afterwards: its new contents from the disk, or for a file that the
// target held before, also its old contents.
std::map<std::string, std::set<std::string>> new_or_old(const TempDir &disk,
                                                        const std::map<std::string, std::string> &old)
{
    std::map<std::string, std::set<std::string>> allowed;
    for (const std::string &name : disk.list())
        allowed[name].insert(disk.read_file(name));
    for (const auto &[name, contents] : old)
        allowed[name].insert(contents);
    return allowed;
}

void write_target_files(const TempDir &target, const std::map<std::string, std::string> &files)
{
    for (const auto &[name, contents] : files)
        target.write_file(name, contents);
}

std::string font_contents(int index, size_t size)
{
    std::string contents = "font " + std::to_string(index) + " ";
    contents.resize(size, static_cast<char>('a' + index % 26));
    return contents;
}

// A disk with the sample's companions and fonts, and a large font file for each size given.
void write_disk_with_large_fonts(const ScratchDirectory &disk, const std::vector<size_t> &sizes)
{
    copy_sample_disk(disk);
    for (size_t index = 0; index < sizes.size(); ++index) {
        char name[16];
        snprintf(name, sizeof name, "big%02zu.sfs", index);
        disk.write_file(name, font_contents(static_cast<int>(index), sizes[index]));
    }
}

// The not-enough-space screen for an install into KFONT on drive; the target first, as the
// update of the golden screen puts back the first row that holds each value.
GoldenValues not_enough_space_on(char drive)
{
    const std::string letter(1, drive);
    return {{"TARGET", letter + ":\\KFONT"}, {"DRIVE", letter + ":"}};
}

// Fills the file system of directory with a file named filler until exactly free_blocks are left.
void leave_free_blocks(const TempDir &directory, const std::string &filler, uint64_t free_blocks)
{
    struct statvfs status;
    ASSERT_EQ(statvfs(directory.path().c_str(), &status), 0);
    ASSERT_GE(status.f_bfree, free_blocks);
    directory.write_file(filler, std::string((status.f_bfree - free_blocks) * status.f_frsize, 'f'));
    ASSERT_EQ(statvfs(directory.path().c_str(), &status), 0);
    ASSERT_EQ(status.f_bfree, free_blocks);
}

struct TooSmallDiskCase {
    const char *name;
    char drive;            // the target drive, a small tmpfs
    bool earlier_install;  // KFONT holds an older font and the user's notes; answered with I
};

// The sample disk with large fonts added, and a small tmpfs as the target drive.
class SmallTargetDisk : public ::testing::Test {
protected:
    // Skips the test where no tmpfs can be mounted.
    void prepare(const std::vector<size_t> &font_sizes, const std::string &disk_size)
    {
        write_disk_with_large_fonts(disk, font_sizes);
        mount = std::make_unique<TmpfsMount>(target.str(), "size=" + disk_size);
        if (!mount->mounted())
            GTEST_SKIP() << "cannot make a small disk: " << mount->error();
    }

    ScratchDirectory disk;
    ScratchDirectory target;
    ScratchDirectory drive_c;
    std::unique_ptr<TmpfsMount> mount;
};

class TooSmallDisk : public SmallTargetDisk, public ::testing::WithParamInterface<TooSmallDiskCase> {};

TEST_P(TooSmallDisk, IsRefusedBeforeAnyCopy)
{
    const TooSmallDiskCase &c = GetParam();
    prepare({300 << 10, 300 << 10, 300 << 10}, "512k");
    if (IsSkipped())
        return;
    const std::map<std::string, std::string> old = {{"courier.sfs", "courier of an earlier install"},
                                                     {"notes.txt", "the user's own notes"}};
    if (c.earlier_install)
        write_target_files(target, {{"KFONT/courier.sfs", old.at("courier.sfs")},
                                    {"KFONT/notes.txt", old.at("notes.txt")}});
    std::vector<std::string> arguments = {"--source", disk.str(), "--drive", "C=" + target.str()};
    std::string keys = "\r\r";
    if (c.drive == 'B') {
        arguments = {"--source", disk.str(), "--drive", "B=" + target.str(), "--drive", "C=" + drive_c.str()};
        keys = "B" + keys;
    }

    ProgramRun run = run_fontsetup(arguments, keys + (c.earlier_install ? "I" : ""));

    EXPECT_EQ(run.exit_status, 1);
    // The bar waits with no cell marked above the ending; the DOS program shows the same on FAT.
    expect_golden_screen(run.screen_dump, "not_enough_space", not_enough_space_on(c.drive));
    // Standard error gives the figures: three fonts of 300 KB against a disk of 512 KB.
    const std::string told = unwrapped(run.standard_error);
    const std::string lead = "not enough space for the install in " + target.str() + "/KFONT: ";
    unsigned needed_kb = 0;
    unsigned free_kb = 0;
    ASSERT_NE(told.find(lead), std::string::npos) << run.standard_error;
    ASSERT_EQ(sscanf(told.c_str() + told.find(lead) + lead.size(), "%u KB needed, %u KB free", &needed_kb, &free_kb), 2);
    EXPECT_GE(needed_kb, c.earlier_install ? 600u : 900u);
    EXPECT_LE(free_kb, 512u);
    EXPECT_LT(free_kb, needed_kb);
    if (c.earlier_install) {
        EXPECT_EQ(target.list("KFONT"), (std::vector<std::string>{"courier.sfs", "notes.txt"}));
        for (const auto &[name, contents] : old)
            EXPECT_EQ(target.read_file("KFONT/" + name), contents);
    } else {
        EXPECT_EQ(target.list(), std::vector<std::string>{}) << "the directory made for the run stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, TooSmallDisk,
                         ::testing::Values(TooSmallDiskCase{"NewDirectory", 'C', false},
                                           TooSmallDiskCase{"EarlierInstall", 'C', true},
                                           TooSmallDiskCase{"FloppyDriveB", 'B', false}),
                         [](const ::testing::TestParamInfo<TooSmallDiskCase> &info) { return info.param.name; });

// A second install over an identical first one needs only room for the temporary of the largest
// font, however little else is left; a fresh install beside it is refused on the same disk.
TEST_F(SmallTargetDisk, ReinstallOnANearlyFullDiskGoesThrough)
{
    prepare({200 << 10, 200 << 10, 200 << 10}, "2m");
    if (IsSkipped())
        return;
    const std::vector<std::string> drives = {"--source", disk.str(), "--drive", "C=" + target.str()};
    expect_golden_screen(run_fontsetup(drives, "\r\r").screen_dump, "completion");
    leave_free_blocks(target, "filler", (200 << 10) / 4096 + 1);

    ProgramRun again = run_fontsetup(drives, "\r\rI");
    expect_golden_screen(again.screen_dump, "completion");
    for (const std::string &name : disk.list())
        EXPECT_EQ(target.read_file("KFONT/" + name), disk.read_file(name)) << name;

    std::string delete_default;
    for (int key = 0; key < 5; ++key)
        delete_default += std::string("\0S", 2);
    ProgramRun fresh = run_fontsetup(drives, "\r" + delete_default + "OTHER\r");
    expect_golden_rows(fresh.screen_dump, "not_enough_space", {23, 24}, not_enough_space_on('C'));
    EXPECT_FALSE(target.exists("OTHER"));
}

// The program waits at the existing-directory question while the target turns read-only.
TEST(FaultTest, TargetTurnedReadOnlyAtTheQuestionKeepsTheEarlierInstall)
{
    ScratchDirectory disk;
    copy_sample_disk(disk);
    ScratchDirectory target;
    TmpfsMount mount(target.str(), "size=4m");
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a target disk: " << mount.error();
    const std::map<std::string, std::string> old = {{"courier.sfs", "an earlier courier"},
                                                     {"symbol.dss", "an earlier symbol set"}};
    target.make_directory("KFONT");
    for (const auto &[name, contents] : old)
        target.write_file("KFONT/" + name, contents);

    ProgramUnderControl program({"--source", disk.str(), "--drive", "C=" + target.str()});
    program.send("\r\r");
    ASSERT_TRUE(program.wait_for_bells(1)) << "the directory question did not come";
    ASSERT_TRUE(mount.make_read_only());
    program.send("I");

    EXPECT_EQ(program.wait(), 1);
    std::string screen = program.screen_text();
    expect_golden_rows(screen, "file_not_copied", {23, 24}, {{"FILE", "COURIER.SFS"}});
    EXPECT_EQ(target.list("KFONT"), (std::vector<std::string>{"courier.sfs", "symbol.dss"}));
    for (const auto &[name, contents] : old)
        EXPECT_EQ(target.read_file("KFONT/" + name), contents);
}

// Faults injected between two copies of the copy phase, run in this process.
class FaultBetweenCopies : public InstallerFixture {
protected:
    void TearDown() override
    {
        watch_command_lines(nullptr);
        InstallerFixture::TearDown();
    }

    // Runs the copy phase into C:\KFONT, calling fault before the command line that names file.
    void run_copy_phase_with_fault(const std::string &file, void (*fault)())
    {
        fault_file = file;
        fault_action = fault;
        watch_command_lines([](const char *line) {
            if (std::string(line).find(" " + fault_file + " ") != std::string::npos)
                fault_action();
        });
        RunState state = listed_state("C:\\KFONT");
        run_copy_phase(&state);
    }

    void write_disk()
    {
        copy_sample_disk(disk);
        disk_files = new_or_old(disk, {});
    }

    static std::string fault_file;
    static void (*fault_action)();
    std::map<std::string, std::set<std::string>> disk_files;
};
std::string FaultBetweenCopies::fault_file;
void (*FaultBetweenCopies::fault_action)() = nullptr;

TEST_F(FaultBetweenCopies, SourceVanishedAfterTheSearchIsNotCopiedAndTheOldCopyStays)
{
    write_disk();
    target.write_file("KFONT/helv12b.sfs", "helvetica of an earlier install");
    static std::string vanishing;
    vanishing = disk.file("helv12b.sfs");
    run_copy_phase_with_fault("helv12b.sfs", [] { unlink(vanishing.c_str()); });

    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "HELV12B.SFS"}});
    EXPECT_EQ(target.read_file("KFONT/helv12b.sfs"), "helvetica of an earlier install");
    disk_files["helv12b.sfs"] = {"helvetica of an earlier install"};
    expect_only_whole_files(target, "KFONT", disk_files);
    // The copies stopped at the fault.
    EXPECT_FALSE(target.exists("KFONT/manual.txt"));
}

TEST_F(FaultBetweenCopies, TargetTurnedReadOnlyBetweenCopiesKeepsWhatWasCopied)
{
    write_disk();
    static TmpfsMount *mount = nullptr;
    TmpfsMount target_disk(target.str(), "size=4m");
    if (!target_disk.mounted())
        GTEST_SKIP() << "cannot mount a target disk: " << target_disk.error();
    mount = &target_disk;
    target.write_file("KFONT/symbol.dss", "an earlier symbol set");
    run_copy_phase_with_fault("tmsrmn10.sfs", [] { ASSERT_TRUE(mount->make_read_only()); });

    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "TMSRMN10.SFS"}});
    EXPECT_EQ(target.list("KFONT"), (std::vector<std::string>{"courier.sfs", "helv12b.sfs", "symbol.dss"}));
    EXPECT_EQ(target.read_file("KFONT/symbol.dss"), "an earlier symbol set");
    disk_files["symbol.dss"] = {"an earlier symbol set"};
    expect_only_whole_files(target, "KFONT", disk_files);
}

// Another writer fills the disk after the space check: the copy that meets the full disk fails,
// leaves nothing at its name, and the copies stop there.
TEST_F(FaultBetweenCopies, DiskFilledDuringTheCopiesLeavesNoPartialFont)
{
    write_disk();
    static std::string filler;
    TmpfsMount target_disk(target.str(), "size=1m");
    if (!target_disk.mounted())
        GTEST_SKIP() << "cannot make a small disk: " << target_disk.error();
    filler = target.file("filler");
    target.make_directory("KFONT");
    target.write_file("KFONT/notes.txt", "the user's own notes");
    run_copy_phase_with_fault("helv12b.sfs", [] {
        std::ofstream stream(filler, std::ios::binary);
        const std::string block(4096, 'f');
        while (stream.write(block.data(), block.size()))
            ;
    });

    expect_golden_rows(screen_model_dump(), "file_not_copied", {23, 24}, {{"FILE", "HELV12B.SFS"}});
    EXPECT_EQ(target.list("KFONT"), (std::vector<std::string>{"courier.sfs", "notes.txt"}));
    disk_files["notes.txt"] = {"the user's own notes"};
    expect_only_whole_files(target, "KFONT", disk_files);
}

// The space check at its edge, on a tmpfs of 4 KB blocks. The disk: four companions of one block
// and two fonts of three blocks each (one of them a byte into its third).
struct SpaceEdgeCase {
    const char *name;
    bool earlier_install;     // KFONT already holds every file, identical
    uint64_t free_blocks;     // what the user may use (f_bavail)
    uint64_t reserved_blocks; // kept for the superuser besides them (f_bfree counts both)
    bool accepted;
};

void PrintTo(const SpaceEdgeCase &c, std::ostream *out)
{
    *out << c.name;
}

// Where the free blocks come from: a figure the test sets, so that every run has the edges, or a
// small tmpfs filled until that many are left (root only), where what the check lets through must
// then really fit. A tmpfs keeps no blocks in reserve.
enum class FreeBlocks { SET_BY_THE_TEST, LEFT_ON_A_SMALL_DISK };

class SpaceEdge : public InstallerFixture,
                  public ::testing::WithParamInterface<std::tuple<SpaceEdgeCase, FreeBlocks>> {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        forget_failure_reasons();
        command_lines_issued = 0;
        watch_command_lines([](const char *) { ++command_lines_issued; });
    }
    void TearDown() override
    {
        watch_command_lines(nullptr);
        forget_failure_reasons();
        InstallerFixture::TearDown();
    }

    static int command_lines_issued;
};
int SpaceEdge::command_lines_issued = 0;

// A fresh install needs 4 + 3 + 3 blocks and one for six new directory entries; a re-install
// needs room for the temporary of its largest file only.
uint64_t blocks_needed(const SpaceEdgeCase &c)
{
    return c.earlier_install ? 3 : 11;
}

TEST_P(SpaceEdge, FitsExactlyOrIsRefused)
{
    const auto &[c, free_blocks] = GetParam();
    std::unique_ptr<TmpfsMount> target_disk;
    if (free_blocks == FreeBlocks::LEFT_ON_A_SMALL_DISK) {
        target_disk = std::make_unique<TmpfsMount>(target.str(), "size=1m");
        if (!target_disk->mounted())
            GTEST_SKIP() << "cannot make a small disk: " << target_disk->error();
    }
    std::map<std::string, std::string> files = {{"font0.sfs", std::string(3 * 4096, 'a')},
                                                {"font1.sfs", std::string(2 * 4096 + 1, 'b')}};
    for (const char *name : {"fnx.exe", "presets.pjl", "manual.exe", "manual.txt"})
        files[name] = name;
    write_target_files(disk, files);
    target.make_directory("KFONT");
    if (c.earlier_install)
        for (const auto &[name, contents] : files)
            target.write_file("KFONT/" + name, contents);
    std::unique_ptr<FreeSpaceFigure> figure;
    if (free_blocks == FreeBlocks::LEFT_ON_A_SMALL_DISK)
        leave_free_blocks(target, "filler", c.free_blocks);
    else
        figure = std::make_unique<FreeSpaceFigure>(target.str(), c.free_blocks, 4096, c.reserved_blocks);

    RunState state = listed_state("C:\\KFONT");
    run_copy_phase(&state);
    if (c.accepted) {
        expect_golden_screen(screen_model_dump(), "completion");
        EXPECT_EQ(failure_reason_lines(), std::vector<std::string>{});
    } else {
        expect_golden_rows(screen_model_dump(), "not_enough_space", {23, 24}, not_enough_space_on('C'));
        EXPECT_EQ(command_lines_issued, 0) << "a copy was made before the refusal";
        EXPECT_EQ(target.list("KFONT").size(), c.earlier_install ? files.size() : 0u);
        EXPECT_EQ(failure_reason_lines(),
                  std::vector<std::string>{"not enough space for the install in " + target.str() + "/KFONT: " +
                                           std::to_string(blocks_needed(c) * 4) + " KB needed, " +
                                           std::to_string(c.free_blocks * 4) + " KB free"});
    }
}

std::string space_edge_name(const ::testing::TestParamInfo<std::tuple<SpaceEdgeCase, FreeBlocks>> &info)
{
    const bool set = std::get<1>(info.param) == FreeBlocks::SET_BY_THE_TEST;
    return std::string(std::get<0>(info.param).name) + (set ? "_SetByTheTest" : "_OnASmallDisk");
}

INSTANTIATE_TEST_SUITE_P(
    Installs, SpaceEdge,
    ::testing::Combine(::testing::Values(SpaceEdgeCase{"FreshExactly", false, 11, 0, true},
                                         SpaceEdgeCase{"FreshOneShort", false, 10, 0, false},
                                         SpaceEdgeCase{"ReinstallExactly", true, 3, 0, true},
                                         SpaceEdgeCase{"ReinstallOneShort", true, 2, 0, false}),
                       ::testing::Values(FreeBlocks::SET_BY_THE_TEST, FreeBlocks::LEFT_ON_A_SMALL_DISK)),
    space_edge_name);

// The install fits only with the superuser's reserve: refused, for root too, as df shows the
// user no more than the blocks available.
INSTANTIATE_TEST_SUITE_P(
    ReservedBlocks, SpaceEdge,
    ::testing::Combine(::testing::Values(SpaceEdgeCase{"FreshOnlyWithTheReserve", false, 10, 1, false},
                                         SpaceEdgeCase{"ReinstallOnlyWithTheReserve", true, 2, 1, false}),
                       ::testing::Values(FreeBlocks::SET_BY_THE_TEST)),
    space_edge_name);

// True once the first large font's copy is at its name, within 20 s.
bool copies_have_started(const ScratchDirectory &target)
{
    for (int wait = 0; wait < 20000; ++wait) {
        if (target.exists("KFONT/big00.sfs"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class SignalDuringTheCopies : public ::testing::TestWithParam<int> {};

// A signal that ends a run, while large fonts are copied: the copy under way finishes or
// vanishes, then the signal ends the program.
TEST_P(SignalDuringTheCopies, LeavesOnlyWholeFiles)
{
    const int signal_number = GetParam();
    const int FONT_COUNT = 40;
    ScratchDirectory disk;
    write_disk_with_large_fonts(disk, std::vector<size_t>(FONT_COUNT, 4 << 20));
    ScratchDirectory target;
    const std::map<std::string, std::string> old = {{"big39.sfs", "the last font, installed before"}};
    target.make_directory("KFONT");
    write_target_files(target, {{"KFONT/big39.sfs", old.at("big39.sfs")}});

    ProgramUnderControl program({"--source", disk.str(), "--drive", "C=" + target.str()});
    program.send("\r\rI");
    program.close_keys();
    ASSERT_TRUE(copies_have_started(target)) << "the copies did not start";
    program.send_signal(signal_number);

    EXPECT_EQ(program.wait(), 128 + signal_number);
    EXPECT_EQ(program.screen_text().find(COMPLETED), std::string::npos);
    EXPECT_EQ(target.read_file("KFONT/big39.sfs"), old.at("big39.sfs")) << "the run was not interrupted";
    expect_only_whole_files(target, "KFONT", new_or_old(disk, old));
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, SignalDuringTheCopies, ::testing::ValuesIn(ENDING_SIGNALS),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// Ctrl-C while large fonts are copied: the copy under way stops, no later one starts, and the
// run ends on the abort screen; standard error counts the files that stay.
TEST(CtrlCDuringTheCopies, EndsOnTheAbortScreenWithTheCount)
{
    const int FONT_COUNT = 40;
    ScratchDirectory disk;
    write_disk_with_large_fonts(disk, std::vector<size_t>(FONT_COUNT, 4 << 20));
    ScratchDirectory target;
    ProgramUnderControl program({"--source", disk.str(), "--drive", "C=" + target.str()});
    program.send("\r\r");
    program.close_keys();
    ASSERT_TRUE(copies_have_started(target)) << "the copies did not start";
    program.send_signal(SIGINT);

    EXPECT_EQ(program.wait(), 1);
    expect_golden_screen(program.screen_text(), "aborted");
    std::vector<std::string> copied = target.list("KFONT");
    EXPECT_LT(copied.size(), static_cast<size_t>(FONT_COUNT)) << "the copies went on";
    expect_only_whole_files(target, "KFONT", new_or_old(disk, {}));
    const std::string count = std::to_string(copied.size()) + (copied.size() == 1 ? " file was" : " files were");
    EXPECT_NE(unwrapped(program.standard_error()).find("stopped by Ctrl-C; " + count + " copied into " + target.str() + "/KFONT"),
              std::string::npos)
        << program.standard_error();
}

// True once the program holds a file open in directory (its unnamed copy there), within 20 s.
bool copy_is_under_way(pid_t program, const std::string &directory)
{
    const std::string descriptors = "/proc/" + std::to_string(program) + "/fd";
    for (int wait = 0; wait < 20000; ++wait) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(descriptors, error)) {
            std::string opened = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && opened.compare(0, directory.size() + 1, directory + "/") == 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Ctrl-C in the middle of a long copy is answered at once, and nothing of that file is left at
// its name.
TEST(FaultTest, CtrlCDuringALongCopyEndsTheRunAtOnceAndLeavesNoFile)
{
    ScratchDirectory disk;
    write_disk_with_large_fonts(disk, {200 << 20});
    ScratchDirectory target;

    ProgramUnderControl program({"--source", disk.str(), "--drive", "C=" + target.str()});
    program.send("\r\r");
    program.close_keys();
    ASSERT_TRUE(copy_is_under_way(program.id(), target.file("KFONT"))) << "the copy did not start";
    const auto signalled = std::chrono::steady_clock::now();
    program.send_signal(SIGINT);
    const int status = program.wait();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();

    EXPECT_LE(seconds, 0.5) << "Ctrl-C waited for the copy";
    EXPECT_EQ(status, 1);
    expect_golden_screen(program.screen_text(), "aborted");
    EXPECT_FALSE(target.exists("KFONT/big00.sfs")) << "the interrupted copy was put in place";
}

// The program started as a shell starts a job: in a process group of its own, in a session
// whose leader, a helper, waits for it. (The kernel drops a stop sent to a process group with no
// parent outside it in its session, as a headless run's would be.)
class ProgramAsAJob {
public:
    ProgramAsAJob(std::vector<std::string> words, int input_fd)
    {
        int report[2];
        if (pipe(report) != 0)
            throw std::runtime_error("pipe failed");
        helper_ = fork();
        if (helper_ == 0) {
            setsid();
            pid_t job = fork();
            if (job == 0) {
                setpgid(0, 0);
                dup2(input_fd, 0);
                int null_fd = open("/dev/null", O_WRONLY);
                dup2(null_fd, 1);
                closefrom(3);
                exec_as_from_a_shell(words);
            }
            (void)!write(report[1], &job, sizeof job);
            int status = 0;
            waitpid(job, &status, 0);
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        close(report[1]);
        if (read(report[0], &program_, sizeof program_) != sizeof program_)
            program_ = -1;
        close(report[0]);
    }
    ~ProgramAsAJob()
    {
        if (program_ > 0 && helper_ > 0) {
            kill(program_, SIGKILL);
            waitpid(helper_, nullptr, 0);
        }
    }
    // Sends SIGTSTP; true once the program shows as stopped.
    bool stop()
    {
        kill(program_, SIGTSTP);
        for (int wait = 0; wait < 5000; ++wait) {
            std::string stat = read_whole_file("/proc/" + std::to_string(program_) + "/stat");
            size_t end_of_name = stat.rfind(')');
            if (end_of_name != std::string::npos && stat.compare(end_of_name + 2, 1, "T") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void resume() { kill(program_, SIGCONT); }
    int wait()
    {
        int status = 0;
        waitpid(helper_, &status, 0);
        helper_ = -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t helper_ = -1;
    pid_t program_ = -1;
};

// A stop of the job while large fonts are copied stops the copy where it is, unnamed, so the
// target shows only whole files meanwhile; the run then goes on to its end.
TEST(FaultTest, AStopDuringTheCopiesLeavesOnlyWholeFilesInView)
{
    const int FONT_COUNT = 40;
    ScratchDirectory disk;
    write_disk_with_large_fonts(disk, std::vector<size_t>(FONT_COUNT, 4 << 20));
    ScratchDirectory target;
    int keys[2];
    ASSERT_EQ(0, pipe(keys));
    ASSERT_EQ(2, write(keys[1], "\r\r", 2));
    close(keys[1]);
    ProgramAsAJob program({FONTSETUP_BINARY, "--source", disk.str(), "--drive", "C=" + target.str()}, keys[0]);
    close(keys[0]);
    ASSERT_TRUE(copies_have_started(target)) << "the copies did not start";
    ASSERT_TRUE(program.stop());
    expect_only_whole_files(target, "KFONT", new_or_old(disk, {}));
    EXPECT_LT(target.list("KFONT").size(), disk.list().size()) << "the stop came after the copies";
    program.resume();

    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(target.list("KFONT").size(), disk.list().size());
    expect_only_whole_files(target, "KFONT", new_or_old(disk, {}));
}

}  // namespace
