// What the target held before a run, as the real binary meets it: a file too large for a 32-bit
// size, a FIFO with a font's name, a file of the user's mode, names that differ only in case,
// and a drive whose free blocks are partly kept for the superuser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "golden_screen.h"
#include "program_run.h"

namespace {

class TargetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        copy_sample_disk(disk);
        target.make_directory("KFONT");
    }

    // Enter, Enter, and I at the question: an install into the existing C:\KFONT.
    ProgramRun install_into_kfont() const
    {
        return run_fontsetup({"--source", disk.str(), "--drive", "C=" + target.str()}, "\r\rI");
    }

    ScratchDirectory disk;
    ScratchDirectory target;
};

const unsigned long long THREE_GIB = 3ull << 30;

// A size past 2 GiB reads as negative in 32 signed bits; the file was then taken as absent and
// deleted when its copy failed.
TEST_F(TargetFiles, AFileOf3GibThatCannotBeReplacedIsKept)
{
    const std::string big = target.write_file("KFONT/courier.sfs");
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(THREE_GIB)), 0);
    ASSERT_EQ(chmod(big.c_str(), 0444), 0);

    ProgramRun run = install_into_kfont();

    expect_golden_rows(run.screen_dump, "file_not_copied", {23, 24}, {{"FILE", "COURIER.SFS"}});
    struct stat status;
    ASSERT_EQ(stat(big.c_str(), &status), 0) << "the user's file was deleted";
    EXPECT_EQ(static_cast<unsigned long long>(status.st_size), THREE_GIB);
}

TEST_F(TargetFiles, AFifoInTheWayIsNotCopiedAndStaysAFifo)
{
    const std::string fifo = target.file("KFONT/courier.sfs");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    ProgramRun run = install_into_kfont();

    expect_golden_rows(run.screen_dump, "file_not_copied", {23, 24}, {{"FILE", "COURIER.SFS"}});
    struct stat status;
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0) << "the FIFO was removed";
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// As cp does: the destination keeps its mode, whatever a new file would get.
TEST_F(TargetFiles, AReplacedFileKeepsItsMode)
{
    const std::string old = target.write_file("KFONT/courier.sfs", "an earlier courier");
    ASSERT_EQ(chmod(old.c_str(), 0600), 0);

    ProgramRun run = install_into_kfont();

    expect_golden_screen(run.screen_dump, "completion");
    EXPECT_EQ(target.read_file("KFONT/courier.sfs"), disk.read_file("courier.sfs"));
    struct stat status;
    ASSERT_EQ(stat(old.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// Only the disk's files are named on standard error; the target's own names are none of its
// business, duplicates in case among them.
TEST_F(TargetFiles, NoNameOfTheTargetIsReportedAsLeftOut)
{
    target.write_file("KFONT/COURIER.SFS", "an earlier courier");
    target.write_file("KFONT/courier.sfs", "another earlier courier");
    target.write_file("KFONT/my notes.txt", "the user's own notes");

    ProgramRun run = install_into_kfont();

    expect_golden_screen(run.screen_dump, "completion");
    EXPECT_EQ(run.standard_error, "");
}

// The installer names every file in lower case; on the host a new file keeps the name the disk
// gives it, and a replaced one the name it has in the target.
TEST_F(TargetFiles, CopiedFilesKeepTheirHostNames)
{
    ASSERT_EQ(rename(disk.file("courier.sfs").c_str(), disk.file("COURIER.SFS").c_str()), 0);
    ASSERT_EQ(rename(disk.file("fnx.exe").c_str(), disk.file("Fnx.Exe").c_str()), 0);
    target.write_file("KFONT/Symbol.DSS", "an earlier symbol set");

    ProgramRun run = install_into_kfont();

    expect_golden_screen(run.screen_dump, "completion");
    EXPECT_EQ(target.list("KFONT"), (std::vector<std::string>{"COURIER.SFS", "Fnx.Exe", "Symbol.DSS", "helv12b.sfs",
                                                              "lineprt.dss", "manual.exe", "manual.txt",
                                                              "presets.pjl", "tmsrmn10.sfs"}));
    EXPECT_EQ(target.read_file("KFONT/Symbol.DSS"), disk.read_file("symbol.dss"));
}

// An ext4 image of 8 MB with half its blocks kept for the superuser, mounted on a loop device.
class ReservedBlocksDisk {
public:
    explicit ReservedBlocksDisk(const ScratchDirectory &scratch) : mount_point_(scratch.make_directory("mount"))
    {
        const std::string image = scratch.file("ext4.img");
        if (geteuid() != 0) {
            error_ = "needs root to mount a loop device";
            return;
        }
        const std::string make = "truncate -s 8M '" + image + "' && mkfs.ext4 -q -F -m 50 -b 4096 '" + image +
                                 "' >/dev/null 2>&1";
        const std::string mount = "mount -o loop '" + image + "' '" + mount_point_ + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0)
            error_ = "mkfs.ext4 failed (e2fsprogs missing?)";
        else if (std::system(mount.c_str()) != 0)
            error_ = "no loop device to mount the image on";
        else
            mounted_ = true;
    }
    ~ReservedBlocksDisk()
    {
        if (mounted_)
            std::system(("umount -l '" + mount_point_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    const std::string &error() const { return error_; }
    const std::string &path() const { return mount_point_; }

private:
    std::string mount_point_;
    bool mounted_ = false;
    std::string error_;
};

// Root may or may not write into the blocks kept for the superuser; either way the user reads
// in df what is available, and the install is measured against that.
TEST(ReservedBlocks, AnInstallAsRootNeedingThemIsRefusedBeforeAnyCopy)
{
    ScratchDirectory scratch;
    ReservedBlocksDisk drive(scratch);
    if (!drive.mounted())
        GTEST_SKIP() << drive.error();
    struct statvfs status;
    ASSERT_EQ(statvfs(drive.path().c_str(), &status), 0);
    const unsigned long long available = status.f_bavail * status.f_frsize;
    const unsigned long long free_to_root = status.f_bfree * status.f_frsize;
    ASSERT_LT(available + (1 << 20), free_to_root) << "the image keeps too few blocks";
    // Two fonts that fit in what root could use and not in what is available.
    ScratchDirectory disk;
    copy_sample_disk(disk);
    const size_t font_size = (available + free_to_root) / 4;
    disk.write_file("big00.sfs", std::string(font_size, 'a'));
    disk.write_file("big01.sfs", std::string(font_size, 'b'));

    ProgramRun run = run_fontsetup({"--source", disk.str(), "--drive", "C=" + drive.path()}, "\r\r");

    expect_golden_rows(run.screen_dump, "not_enough_space", {23, 24}, {{"TARGET", "C:\\KFONT"}, {"DRIVE", "C:"}});
    struct stat ignored;
    EXPECT_NE(stat((drive.path() + "/KFONT/big00.sfs").c_str(), &ignored), 0) << "a copy was made";
}

}  // namespace
