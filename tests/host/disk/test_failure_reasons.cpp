// The reasons noted for standard error: the host's own words and the host path of what failed.
#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/failure_reasons.h"
#include "platform/host/disk/flush_copies.h"
#include "platform/host/disk/left_out_files.h"
#include "platform/platform.h"
#include "drive_map_fixture.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Fonts come from drive A and go to drive C. The noted reasons and left-out files are kept outside
// the test object, so they are cleared before and after each test, and every expected list starts
// from nothing.
class FailureReasons : public DriveMapFixture {
protected:
    void SetUp() override
    {
        DriveMapFixture::SetUp();
        forget_failure_reasons();
        forget_left_out_files();
        disk.write_file("COURIER.SFS", "courier");
        ASSERT_TRUE(mapped('A', disk.path()));
        ASSERT_TRUE(mapped('C', target.path()));
        // Drive 1 is A, so a name without a drive letter, such as COURIER.SFS, is looked for in
        // disk.
        set_current_drive(1);
    }
    void TearDown() override
    {
        forget_failure_reasons();
        forget_left_out_files();
        DriveMapFixture::TearDown();
    }

    TempDir disk;
    TempDir target;
    // Mapped to no drive, so a link into it leads off the disk.
    TempDir outside;
};

TEST_F(FailureReasons, ADirectoryThatCannotBeMadeIsNamedWithTheHostsWords)
{
    // An ordinary file stands where the path needs a directory, which the host reports as "Not a
    // directory".
    target.write_file("FILE", "a file, no directory");
    EXPECT_EQ(make_directory("C:\\FILE\\KFONT"), -1);
    EXPECT_EQ(failure_reason_lines(),
              std::vector<std::string>{"the directory " + target.file("FILE/KFONT") + " could not be made: Not a directory"});
}

TEST_F(FailureReasons, AFileThatCannotBeCopiedIsNamedWithWhy)
{
    target.make_directory("KFONT");
    const std::string fifo = target.file("KFONT/COURIER.SFS");
    // The name is taken by something that can be neither replaced nor written like a file: opening
    // a FIFO for writing normally waits for a reader.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    target.write_file("KFONT/OLD.SFS", "read-only");
    ASSERT_EQ(chmod(target.file("KFONT/OLD.SFS").c_str(), 0444), 0);

    EXPECT_EQ(run_command_line("copy COURIER.SFS C:\\KFONT\\COURIER.SFS >NUL"), COMMAND_FAILED);
    EXPECT_EQ(run_command_line("copy COURIER.SFS C:\\KFONT\\OLD.SFS >NUL"), COMMAND_FAILED);
    EXPECT_EQ(run_command_line("copy COURIER.SFS C:\\MISSING\\COURIER.SFS >NUL"), COMMAND_FAILED);

    // Compared as a whole list, so the reasons must also come in the order of the three failed
    // copies.
    EXPECT_EQ(failure_reason_lines(),
              (std::vector<std::string>{
                  disk.file("COURIER.SFS") + " could not be copied to " + fifo + ": what is there is no ordinary file",
                  disk.file("COURIER.SFS") + " could not be copied to " + target.file("KFONT/OLD.SFS") +
                      ": the file there has no write permission (read-only)",
                  disk.file("COURIER.SFS") + " could not be copied to " + target.file("MISSING/COURIER.SFS") +
                      ": No such file or directory",
              }));
}

// The completion screen cannot be taken back once the flush fails; standard error says so.
TEST_F(FailureReasons, CopiesThatCannotReachTheMediumAreNamed)
{
    target.make_directory("KFONT");
    ASSERT_EQ(run_command_line("copy COURIER.SFS C:\\KFONT\\COURIER.SFS >NUL"), COMMAND_DONE);
    // The copy has already been reported as done; only the later flush can find that its directory
    // is gone.
    std::filesystem::remove_all(target.file("KFONT"));
    forget_directory_listings();

    // The reason names the directory the copies went to, not each file in it.
    EXPECT_NE(flush_copied_files(), 0);
    EXPECT_EQ(failure_reason_lines(),
              std::vector<std::string>{"the files copied to " + target.file("KFONT") +
                                       " could not be written to the medium: No such file or directory"});
    EXPECT_EQ(flush_copied_files(), 0) << "a flush is asked once";
}

TEST_F(FailureReasons, AFontThatIsALinkOffTheDiskIsNamedAsLeftOut)
{
    disk.make_symlink("OFF.SFS", outside.write_file("OFF.SFS", "outside"));
    // The target would be on the disk but does not exist; it is reported in the same words as a
    // link that leads off it.
    disk.make_symlink("NOWHERE.SFS", disk.file("missing"));
    SearchRecord record;
    // Three names match the pattern, but the search returns only COURIER.SFS and notes both links
    // as it passes over them.
    ASSERT_EQ(start_directory_search("*.SFS", 0, &record), 0);
    EXPECT_STREQ(record.name, "COURIER.SFS");
    EXPECT_NE(continue_directory_search(&record), 0);
    // The lines come in name order, NOWHERE before OFF, although OFF.SFS was made first.
    EXPECT_EQ(left_out_file_lines(), (std::vector<std::string>{
                                         disk.file("NOWHERE.SFS") + ": a link that leads off the disk or nowhere",
                                         disk.file("OFF.SFS") + ": a link that leads off the disk or nowhere",
                                     }));
}

}  // namespace
