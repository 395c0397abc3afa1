/*
 * Checks the platform's drive, directory, file and free-space calls on two temporary directories
 * mapped as A: and B:. The calls take DOS paths, and the tests compare their results with the host
 * directories, which also shows the spelling a name was given on disk. The current drive and each
 * drive's current directory persist between calls, so the steps within a test depend on their
 * order.
 */
#include "platform/platform.h"
#include "platform/host/disk/drive_map.h"
#include "drive_map_fixture.h"
#include "temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class DiskServicesTest : public DriveMapFixture {
protected:
    void SetUp() override
    {
        DriveMapFixture::SetUp();
        drive_a.write_file("FNX.EXE", "12345");
        drive_a.write_file("EMPTY.TXT", "");
        drive_a.make_directory("kfont");
        drive_b.make_directory("FONTS");
        ASSERT_TRUE(mapped('A', drive_a.path()));
        ASSERT_TRUE(mapped('B', drive_b.path()));
        // Drives are numbered from 1 for A:, so paths without a letter start on A:.
        set_current_drive(1);
    }

    // Gives "null" when the call does not return the buffer it was handed, so a failed call shows
    // up as a readable mismatch.
    std::string current_directory()
    {
        char buffer[80];
        return get_current_directory(buffer, sizeof buffer) == buffer ? buffer : "null";
    }

    TempDir drive_a;
    TempDir drive_b;
};

TEST_F(DiskServicesTest, DriveCIsCurrentAtStart)
{
    // Drops the choice of A: made in SetUp; 3 stands for C:.
    reset_drive_map();
    EXPECT_EQ(get_current_drive(), 3);
}

TEST_F(DiskServicesTest, AnUnmappedDriveLeavesTheCurrentDrive)
{
    // Covers 0, which is no drive, letters without a mapping (3, 4 and 26), and numbers beyond Z:.
    // The return value is 26 on success as well, so the current drive has to be asked for to learn
    // whether the change took place.
    for (uint16_t drive : {0, 3, 4, 26, 27, 300}) {
        EXPECT_EQ(set_current_drive(drive), 26) << drive;
        EXPECT_EQ(get_current_drive(), 1) << drive;
    }
    EXPECT_EQ(set_current_drive(2), 26);
    EXPECT_EQ(get_current_drive(), 2);
}

TEST_F(DiskServicesTest, EachDriveKeepsItsOwnCurrentDirectory)
{
    // A path with a letter moves that drive's own directory and leaves A: current; the effect on
    // B: is seen after switching to it.
    EXPECT_EQ(change_directory("B:\\fonts"), 0);
    EXPECT_EQ(get_current_drive(), 1);
    EXPECT_EQ(current_directory(), "A:\\");
    EXPECT_EQ(change_directory("KFONT"), 0);
    EXPECT_EQ(current_directory(), "A:\\KFONT");
    set_current_drive(2);
    EXPECT_EQ(current_directory(), "B:\\FONTS");
    set_current_drive(1);
    EXPECT_EQ(current_directory(), "A:\\KFONT");
}

TEST_F(DiskServicesTest, CurrentDirectoryNeedsRoomForItsZeroByte)
{
    char buffer[16];
    // The filler shows that a call refused for lack of room has not begun to write.
    std::memset(buffer, '#', sizeof buffer);
    // "A:\" is three characters, so with its zero byte it needs four: 3 fails and 4 succeeds.
    EXPECT_EQ(get_current_directory(buffer, 3), nullptr);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(get_current_directory(buffer, 4), buffer);
    EXPECT_STREQ(buffer, "A:\\");
    ASSERT_EQ(change_directory("A:\\kfont"), 0);
    EXPECT_EQ(get_current_directory(buffer, 8), nullptr);  // "A:\KFONT" needs 9
    EXPECT_EQ(get_current_directory(buffer, 9), buffer);
    EXPECT_STREQ(buffer, "A:\\KFONT");
    EXPECT_EQ(get_current_directory(buffer, -1), nullptr);
}

TEST_F(DiskServicesTest, ChangeDirectoryEntersOnlyDirectories)
{
    // Each row starts where the one before it ended. From the root, ".." stays at the root, and
    // the failing rows leave the directory alone. Near the end "A:" names the current directory,
    // so KFONT is kept, and "\" returns to the root.
    struct Case {
        const char *path;
        int16_t result;
        const char *current_afterwards;
    } cases[] = {
        {"A:\\KFONT", 0, "A:\\KFONT"},
        {"..", 0, "A:\\"},
        {"..\\..", 0, "A:\\"},
        {"A:\\MISSING", -1, "A:\\"},
        {"FNX.EXE", -1, "A:\\"},
        {"Q:\\", -1, "A:\\"},
        {"A:\\K*", -1, "A:\\"},
        {"", -1, "A:\\"},
        {"kfont\\.", 0, "A:\\KFONT"},
        {"A:", 0, "A:\\KFONT"},
        {"\\", 0, "A:\\"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(change_directory(c.path), c.result) << c.path;
        EXPECT_EQ(current_directory(), c.current_afterwards) << c.path;
    }
}

TEST_F(DiskServicesTest, MakeDirectoryTakesTheGivenNameOnce)
{
    EXPECT_EQ(make_directory("A:\\NEWDIR"), 0);
    EXPECT_EQ(drive_a.list(), (std::vector<std::string>{"EMPTY.TXT", "FNX.EXE", "NEWDIR", "kfont"}));
    // The existing FONTS is found whatever the case, while the new part keeps the case given: New,
    // not NEW.
    EXPECT_EQ(make_directory("b:\\fonts\\New"), 0);
    EXPECT_TRUE(drive_b.exists("FONTS/New"));
    struct Case {
        const char *path;
    } refused[] = {{"A:\\NEWDIR"}, {"a:\\newdir"}, {"A:\\KFONT"}, {"A:\\"}, {"FNX.EXE"},
                   {"A:\\NOPARENT\\X"}, {"Q:\\X"}, {"A:\\BAD NAME"}, {""}};
    for (const Case &c : refused)
        EXPECT_EQ(make_directory(c.path), -1) << c.path;
    // The same list as before the refused calls, so none of them left a directory behind.
    EXPECT_EQ(drive_a.list(), (std::vector<std::string>{"EMPTY.TXT", "FNX.EXE", "NEWDIR", "kfont"}));
}

TEST_F(DiskServicesTest, MakeDirectoryFailsOnAReadOnlyDisk)
{
    std::string mount_point = drive_a.make_directory("RO");
    TmpfsMount read_only(mount_point, "ro");
    if (!read_only.mounted())
        GTEST_SKIP() << read_only.error();
    EXPECT_EQ(make_directory("A:\\RO\\X"), -1);
    EXPECT_EQ(drive_a.list("RO"), std::vector<std::string>{});
}

// The test and the size are a search for one ordinary file, as DOS makes them: wildcards match.
TEST_F(DiskServicesTest, TestFileFindsOrdinaryFilesAsTheSearchDoes)
{
    drive_a.make_symlink("LINK.EXE", "/bin/sh");
    // A FIFO has a directory entry but is no ordinary file, so pipe.txt must not be found. The
    // link above is turned down as well, although its name matches.
    ASSERT_EQ(mkfifo(drive_a.file("PIPE.TXT").c_str(), 0600), 0);
    // "k*" matches just the directory kfont and so fails, while "*.TXT" succeeds through
    // EMPTY.TXT.
    struct Case {
        const char *path;
        int16_t result;
    } cases[] = {
        {"fnx.exe", 0}, {"FNX.EXE", 0}, {"A:\\Fnx.Exe", 0}, {"empty.txt", 0},
        {"kfont", -1},  {"missing", -1}, {"link.exe", -1}, {"pipe.txt", -1},
        {"B:fnx.exe", -1}, {"fnx.*", 0}, {"*.TXT", 0}, {"k*", -1}, {"*.zzz", -1}, {"A:\\", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(test_file(c.path), c.result) << c.path;
}

TEST_F(DiskServicesTest, FileSizeCountsBytesOfOrdinaryFiles)
{
    // A pattern gives the size of one match, not a sum: "*.*" yields the 0 of EMPTY.TXT, although
    // FNX.EXE with 5 bytes matches too.
    struct Case {
        const char *path;
        int32_t size;
    } cases[] = {{"fnx.exe", 5}, {"A:\\EMPTY.TXT", 0}, {"kfont", -1}, {"missing", -1}, {"Q:\\FNX.EXE", -1},
                 {"F?X.EXE", 5}, {"*.*", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(get_file_size(c.path), c.size) << c.path;
}

// DOS cuts every name part past 8.3, so an over-long name reaches the cut one in every operation.
TEST_F(DiskServicesTest, LongNamePartsAreCutAsDosCutsThem)
{
    // Nine characters are cut to eight, so KFONTABCD becomes KFONTABC.
    EXPECT_EQ(make_directory("A:\\KFONTABCD"), 0);
    EXPECT_EQ(drive_a.list(), (std::vector<std::string>{"EMPTY.TXT", "FNX.EXE", "KFONTABC", "kfont"}));
    EXPECT_EQ(make_directory("A:\\KFONTABCXYZ"), -1);  // the same directory once cut
    drive_a.write_file("KFONTABC/COURIER.SFS", "1234");
    // Cutting is not prefix matching. COURIERNEW becomes COURIERN, which does not exist, and
    // KFONTAB is short enough to stay as it is and so misses KFONTABC. EXECUTABLE is cut to EXE
    // and finds the program, while a directory name with two dots finds nothing.
    struct Case {
        const char *path;
        int16_t test_result;
        int32_t size;
    } cases[] = {
        {"A:\\KFONTABCD\\COURIER.SFS", 0, 4},
        {"A:\\kfontabcxyz\\courier.sfs", 0, 4},
        {"A:\\KFONTABC\\COURIER.SFSXYZ", 0, 4},
        {"A:\\KFONTABC\\COURIERNEW.SFS", -1, -1},
        {"A:\\KFONTABC\\COURIER", -1, -1},
        {"A:\\KFONTAB\\COURIER.SFS", -1, -1},
        {"FNX.EXECUTABLE", 0, 5},
        {"A:\\KFONTABCD.X.Y\\COURIER.SFS", -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(test_file(c.path), c.test_result) << c.path;
        EXPECT_EQ(get_file_size(c.path), c.size) << c.path;
    }
    SearchRecord record;
    ASSERT_EQ(start_directory_search("A:\\KFONTABCDEF\\*.SFS", 0, &record), 0);
    EXPECT_STREQ(record.name, "COURIER.SFS");
    EXPECT_EQ(change_directory("A:\\KFONTABCD"), 0);
    EXPECT_EQ(current_directory(), "A:\\KFONTABC");
    // The current directory is now KFONTABC, so "..\" leads to the root where FNX.EXE lies. Source
    // extension and target directory are both cut on the way.
    EXPECT_EQ(run_command_line("copy ..\\fnx.executable A:\\KFONTABCD\\download.exe >NUL"), COMMAND_DONE);
    EXPECT_EQ(drive_a.read_file("KFONTABC/download.exe"), "12345");
    EXPECT_EQ(run_command_line("copy ..\\fnx.exe A:\\KFONTABCD >NUL"), COMMAND_DONE);
    EXPECT_EQ(drive_a.read_file("KFONTABC/FNX.EXE"), "12345");
}

}  // namespace

namespace {

TEST_F(DiskServicesTest, RemoveDirectoryTakesOnlyEmptyDirectories)
{
    // The directory must hold something, so that the refusal comes from its contents and not from
    // a missing name.
    drive_a.write_file("full/x.sfs", "x");
    EXPECT_EQ(remove_directory("A:\\FULL"), -1);
    EXPECT_TRUE(drive_a.exists("full/x.sfs"));
    EXPECT_EQ(remove_directory("A:\\FNX.EXE"), -1);
    EXPECT_TRUE(drive_a.exists("FNX.EXE"));
    EXPECT_EQ(remove_directory("A:\\ABSENT"), -1);
    EXPECT_EQ(remove_directory("A:\\KFONT"), 0);
    EXPECT_FALSE(drive_a.exists("kfont"));
}

TEST_F(DiskServicesTest, DeleteFileTakesOnlyFiles)
{
    EXPECT_EQ(delete_file("A:\\KFONT"), -1);
    EXPECT_TRUE(drive_a.exists("kfont"));
    EXPECT_EQ(delete_file("A:\\ABSENT.TXT"), -1);
    // C: has no mapping here; FNX.EXE on the current drive A: must not be taken in its place.
    EXPECT_EQ(delete_file("C:\\FNX.EXE"), -1);
    EXPECT_EQ(delete_file("a:\\fnx.exe"), 0);
    EXPECT_FALSE(drive_a.exists("FNX.EXE"));
    EXPECT_TRUE(drive_a.exists("EMPTY.TXT"));
}

TEST_F(DiskServicesTest, FreeSpaceCountsTheBlocksOfTheDrivesFileSystem)
{
    TmpfsMount small(drive_b.file("FONTS"), "size=64k");
    if (!small.mounted())
        GTEST_SKIP() << small.error();
    // The small disk has 64 KiB, or 16 blocks of 4096 bytes. One byte takes up a whole block,
    // which leaves the 15 expected below.
    drive_b.write_file("FONTS/one-block", "x");
    FreeSpace space = {};
    ASSERT_EQ(get_free_space("B:\\FONTS", &space), 0);
    EXPECT_EQ(space.unit_size, 4096u);
    EXPECT_EQ(space.free_units, 15u);
    EXPECT_EQ(space.copy_keeps_old_file, 1);
    // The drive's root lies on the file system outside the small one.
    ASSERT_EQ(get_free_space("B:\\", &space), 0);
    // More than the small disk's 16 blocks in total, so the figure must come from the file system
    // under the root. This needs a host with more than that free.
    EXPECT_GT(space.free_units, 16u);
    EXPECT_EQ(get_free_space("C:\\", &space), -1);
}

}  // namespace
