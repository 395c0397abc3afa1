/*
 * Checks how DOS paths are parsed and turned into host paths below a mapped directory, using real
 * temporary directories with files, links and renames. Two tests call the parser and the component
 * walk directly. The others start with drive C mapped to a fresh directory and compare what path
 * resolution, file queries, searches and copy commands report with what is on disk. The drive map,
 * the current directories and the kept listings live outside the test objects, so the fixture sets
 * them up anew for each test. When a test changes the disk after looking a name up, it calls
 * look_again before it expects the change to show.
 */
#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/dos_path.h"
#include "platform/platform.h"
#include "drive_map_fixture.h"
#include "temp_dir.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Drive C starts with one file in its root and one two levels down, under directories in mixed
// case, so a look-up has to match both upper-case and mixed-case host names.
class DriveMapTest : public DriveMapFixture {
protected:
    void SetUp() override
    {
        DriveMapFixture::SetUp();
        disk.write_file("FNX.EXE", "x");
        disk.write_file("Fonts/Sub/COURIER.SFS", "c");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with C unmapped.
        ASSERT_TRUE(mapped('C', disk.path()));
    }

    // Folds success and refusal into one string, so a table can expect either. The word "refused"
    // cannot be confused with a path below disk, and whatever a refused call left in host_path is
    // dropped.
    std::string resolved(const char *dos_path)
    {
        std::string host_path;
        return resolve_dos_path(dos_path, &host_path) ? host_path : "refused";
    }

    // Renames through the host and not through the program, so kept listings learn of it only by
    // being checked again. The assertion returns from this helper alone; the calling test goes on
    // after a failure.
    void rename_on_disk(const std::string &from, const std::string &to)
    {
        ASSERT_EQ(std::rename(disk.file(from).c_str(), disk.file(to).c_str()), 0) << from;
    }

    // Another program's changes show once the kept listings are checked again, as the program's
    // next change of drive or directory or its next wildcard search does.
    static void look_again() { check_listings_again(); }

    TempDir disk;
    // Lies on no drive unless a test maps it, which makes it the target for links that lead off C.
    TempDir outside;
};

// The parser only splits and checks the text. "." and ".." come out as components, to be walked
// later, and no file needs to exist.
TEST(DosPathTest, ParsesDriveRootAndComponents)
{
    struct Case {
        const char *text;
        bool parses;
        // Upper case even when the text has a small letter, and 0 when the text names no drive.
        char drive;
        // True when a slash of either kind comes first or right after the drive. "c:kfont" is
        // therefore relative to the current directory of C, and "C:" alone, with no components,
        // stands for that directory.
        bool from_root;
        // Case is kept, and long names are cut to eight characters and three of extension, not
        // refused: "KFONTABCD\courier.sfsx" gives KFONTABC and courier.sfs. A space, a wildcard or
        // a second dot refuses the whole path, even in a name that would be cut.
        std::vector<std::string> components;
    } cases[] = {
        {"C:\\KFONT\\X.SFS", true, 'C', true, {"KFONT", "X.SFS"}},
        {"c:kfont", true, 'C', false, {"kfont"}},
        {"C:", true, 'C', false, {}},
        {"C:\\\\courier.sfs", true, 'C', true, {"courier.sfs"}},
        {"..\\.\\X", true, 0, false, {"..", ".", "X"}},
        {"/etc/passwd", true, 0, true, {"etc", "passwd"}},
        {"", false, 0, false, {}},
        {"1:\\X", false, 0, false, {}},
        {"C:\\A:B", false, 0, false, {}},
        {"*.SFS", false, 0, false, {}},
        {"C:\\...", false, 0, false, {}},
        {"C:\\LONGFILENAME.TXT", true, 'C', true, {"LONGFILE.TXT"}},
        {"C:\\KFONTABCD\\courier.sfsx", true, 'C', true, {"KFONTABC", "courier.sfs"}},
        {"KFONTABCDEFGHIJ", true, 0, false, {"KFONTABC"}},
        {"ABCDEFGHI.J", true, 0, false, {"ABCDEFGH.J"}},
        {"..\\LONGNAMES\\.", true, 0, false, {"..", "LONGNAME", "."}},
        {"C:\\A.B.C", false, 0, false, {}},
        {"C:\\LONG NAME", false, 0, false, {}},
        {"C:\\LONGNAME*", false, 0, false, {}},
        {"C:\\TWO WORDS", false, 0, false, {}},
    };
    for (const Case &c : cases) {
        DosPath path;
        // For a refused text nothing more is compared, so the other columns of such a row are only
        // fillers.
        ASSERT_EQ(parse_dos_path(c.text, &path), c.parses) << c.text;
        if (!c.parses)
            continue;
        EXPECT_EQ(path.drive, c.drive) << c.text;
        EXPECT_EQ(path.from_root, c.from_root) << c.text;
        EXPECT_EQ(path.components, c.components) << c.text;
    }
}

TEST(DosPathTest, WalksDotsAndStopsAtTheRoot)
{
    // The second list is applied to the first, one component at a time: ".." drops B, C is added,
    // "." changes nothing and D is added, which leaves A, C, D.
    EXPECT_EQ(walk_components({"A", "B"}, {"..", "C", ".", "D"}), (std::vector<std::string>{"A", "C", "D"}));
    // At the root ".." has no effect and is no error, so only X remains.
    EXPECT_EQ(walk_components({}, {"..", "..", "X"}), std::vector<std::string>{"X"});
    EXPECT_EQ(walk_components({"A"}, {"..", ".."}), std::vector<std::string>{});
}

TEST_F(DriveMapTest, RefusesWhatIsNoDirectoryOrNoLetter)
{
    std::string error;
    // The path exists but is a file, so the message has to say more than that nothing was found.
    EXPECT_FALSE(map_drive('D', disk.file("FNX.EXE"), &error));
    EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
    EXPECT_FALSE(map_drive('D', disk.file("missing"), &error));
    EXPECT_FALSE(map_drive('1', disk.path(), &error));
    // None of the refused calls may leave D half mapped.
    EXPECT_FALSE(drive_is_mapped('D'));
    // Drive letters count in either case, both when mapping and when asking.
    EXPECT_TRUE(map_drive('d', disk.file("Fonts"), &error));
    EXPECT_TRUE(drive_is_mapped('D'));
    EXPECT_EQ(drive_root('d'), disk.file("Fonts"));
}

TEST_F(DriveMapTest, FindsExistingNamesWhateverTheirCase)
{
    EXPECT_EQ(resolved("fnx.exe"), disk.file("FNX.EXE"));
    EXPECT_EQ(resolved("c:\\fonts\\SUB\\courier.sfs"), disk.file("Fonts/Sub/COURIER.SFS"));
    EXPECT_EQ(resolved("C:\\"), disk.path());
    // Missing components keep the case they are given in.
    EXPECT_EQ(resolved("C:\\FONTS\\NEW\\kfont"), disk.file("Fonts/NEW/kfont"));
}

// One DOS name, one host file: the first of the case variants in byte order, whatever the case asked.
TEST_F(DriveMapTest, TheFirstCaseVariantInByteOrderStandsForTheName)
{
    disk.write_file("a.sfs", "lower");
    disk.write_file("A.sfs", "mixed");
    // An exact match does not win: a.sfs exists, but 'A' sorts before 'a' in bytes, so both
    // spellings lead to A.sfs.
    EXPECT_EQ(resolved("a.sfs"), disk.file("A.sfs"));
    EXPECT_EQ(resolved("A.SFS"), disk.file("A.sfs"));
    disk.write_file("A.SFS", "upper");
    look_again();
    EXPECT_EQ(resolved("a.sfs"), disk.file("A.SFS"));
    // With both earlier variants gone, the last one takes over the name, again for a request in
    // another case.
    ASSERT_EQ(unlink(disk.file("A.SFS").c_str()), 0);
    ASSERT_EQ(unlink(disk.file("A.sfs").c_str()), 0);
    look_again();
    EXPECT_EQ(resolved("A.SFS"), disk.file("a.sfs"));
}

TEST_F(DriveMapTest, NoPathLeavesTheDrive)
{
    disk.make_symlink("OUT", outside.path());
    // Relative to the root of the drive, so it leads two levels above it.
    disk.make_symlink("UP", "../..");
    disk.make_symlink("ETCLINK", "/etc/passwd");
    // The target would lie on the drive but does not exist. The link is refused all the same,
    // unlike a plain missing name, which resolves.
    disk.make_symlink("DANGLING", disk.file("nowhere"));
    // Stays on the drive, so this link is followed, and the result names the real directory Sub.
    disk.make_symlink("Fonts/ALIAS", "Sub");
    outside.write_file("secret.txt", "s");
    // Relative rows start two levels down. Five ".." from here stop at the root after two, so
    // "..\..\..\..\..\etc\passwd" ends at etc/passwd below disk, not in the host's /etc.
    ASSERT_TRUE(change_drive_directory("C:\\FONTS\\SUB"));
    struct Case {
        const char *dos_path;
        std::string expected;  // "refused" when the path is refused
    } cases[] = {
        {"..\\..\\etc", disk.file("etc")},
        {"..\\..\\..\\..\\..\\etc\\passwd", disk.file("etc/passwd")},
        {"C:\\..\\..", disk.path()},
        {"C:\\..", disk.path()},
        {"\\..\\..\\..\\FNX.EXE", disk.file("FNX.EXE")},
        {"/etc/passwd", disk.file("etc/passwd")},
        {"C:\\OUT", "refused"},
        {"C:\\OUT\\secret.txt", "refused"},
        {"C:\\UP\\x", "refused"},
        {"C:\\ETCLINK", "refused"},
        {"C:\\DANGLING", "refused"},
        {"C:\\FONTS\\ALIAS\\COURIER.SFS", disk.file("Fonts/Sub/COURIER.SFS")},
        {"C:\\FONTS\\ALIAS\\..\\..\\..", disk.path()},
        {"C:\\...\\x", "refused"},
        {"Q:\\x", "refused"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolved(c.dos_path), c.expected) << c.dos_path;
}

// Paths put together at random from hostile pieces, from the root and from a subdirectory.
TEST_F(DriveMapTest, NoPathMadeOfHostilePiecesLeavesTheDrive)
{
    disk.make_symlink("OUT", outside.path());
    // Leads from Fonts to the parent of the drive's root, so following it would leave the drive.
    disk.make_symlink("Fonts/UP", "../..");
    // Leads from Sub back to Fonts and so stays on the drive; links that may be followed get mixed
    // with those that may not.
    disk.make_symlink("Fonts/Sub/BACK", "..");
    const char *pieces[] = {"..", ".", "OUT", "UP", "BACK", "FONTS", "sub", "\\", "/", "x", "C:", "..."};
    const size_t piece_count = sizeof pieces / sizeof pieces[0];
    // A fixed seed makes the same paths in every run, so a failure can be repeated.
    uint32_t state = 2024;
    for (const char *start : {"C:\\", "C:\\FONTS\\SUB"}) {
        ASSERT_TRUE(change_drive_directory(start));
        for (int trial = 0; trial < 3000; ++trial) {
            std::string path;
            for (int piece = 0; piece < 6; ++piece) {
                state = state * 1103515245u + 12345u;
                // The upper bits are used because the low bits of such a generator repeat after a
                // few steps. The added backslash doubles up with the slash pieces, and "C:" can
                // land in the middle of a path.
                path += std::string(pieces[(state >> 16) % piece_count]) + "\\";
            }
            std::string host_path;
            // A refused path cannot leave the drive, so only accepted ones are checked.
            if (!resolve_dos_path(path.c_str(), &host_path))
                continue;
            // Follows links in the part that exists and tidies the rest as text, so missing names
            // at the end are no error.
            std::string canonical = std::filesystem::weakly_canonical(host_path).string();
            // The slash after the root keeps out a sibling directory whose name merely begins with
            // the same letters. The comparison needs disk.path() to be canonical itself.
            EXPECT_TRUE(canonical == disk.path() || canonical.rfind(disk.path() + "/", 0) == 0)
                << path << " -> " << host_path;
        }
    }
}

TEST_F(DriveMapTest, RelativePathsStartFromTheDrivesCurrentDirectory)
{
    ASSERT_TRUE(change_drive_directory("fonts"));
    EXPECT_EQ(resolved("sub\\courier.sfs"), disk.file("Fonts/Sub/COURIER.SFS"));
    // A drive without a slash after it starts from the current directory of that drive, here
    // Fonts, and not from its root.
    EXPECT_EQ(resolved("C:sub"), disk.file("Fonts/Sub"));
    EXPECT_EQ(resolved("..\\fnx.exe"), disk.file("FNX.EXE"));
    EXPECT_EQ(current_host_directory(), disk.file("Fonts"));
    // The DOS name is given in upper case, while the host path above keeps the case on disk.
    EXPECT_EQ(current_dos_directory(), "C:\\FONTS");
}

TEST_F(DriveMapTest, NamesHostDirectoriesThroughTheDeepestDrive)
{
    // Fonts now lies on two drives, as C:\FONTS and as A:\. The drive with the deeper root gives
    // the name.
    ASSERT_TRUE(mapped('A', disk.file("Fonts")));
    disk.make_directory("Long directory name");
    EXPECT_EQ(dos_path_of_host_directory(disk.path()), "C:\\");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("Fonts")), "A:\\");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("Fonts/Sub/")), "A:\\SUB");
    EXPECT_EQ(dos_path_of_host_directory(outside.path()), "");
    // Lies on C, but a directory name that does not fit the DOS form gets no DOS path, not a
    // shortened one.
    EXPECT_EQ(dos_path_of_host_directory(disk.file("Long directory name")), "");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("missing")), "");
}

TEST_F(DriveMapTest, SelectsOnlyMappedDrives)
{
    EXPECT_EQ(current_drive_letter(), 'C');
    // A refused selection leaves the current drive as it was.
    EXPECT_FALSE(select_current_drive('D'));
    EXPECT_EQ(current_drive_letter(), 'C');
    ASSERT_TRUE(mapped('D', outside.path()));
    EXPECT_TRUE(select_current_drive('d'));
    EXPECT_EQ(current_drive_letter(), 'D');
    // The current letter goes back to C even though C itself is no longer mapped.
    reset_drive_map();
    EXPECT_EQ(current_drive_letter(), 'C');
    EXPECT_FALSE(drive_is_mapped('C'));
    EXPECT_FALSE(drive_is_mapped('D'));
}

// Listings are read once and kept while their directories stay unchanged: every change made
// behind the program's back between two look-ups shows in the second.
TEST_F(DriveMapTest, FilesAddedRemovedAndRenamedShowWhenLookedAtAgain)
{
    disk.write_file("Fonts/B.SFS", "b");
    EXPECT_EQ(test_file("C:\\FONTS\\B.SFS"), 0);
    // Asked while the file is absent, so that a listing without it has been read before the file
    // appears.
    EXPECT_EQ(test_file("C:\\FONTS\\A.SFS"), -1);
    disk.write_file("Fonts/A.SFS", "a");
    look_again();
    EXPECT_EQ(test_file("C:\\FONTS\\A.SFS"), 0);
    ASSERT_EQ(unlink(disk.file("Fonts/B.SFS").c_str()), 0);
    look_again();
    EXPECT_EQ(test_file("C:\\FONTS\\B.SFS"), -1);
    // With the file gone, the name resolves as a missing one and keeps the small letters it was
    // asked in.
    EXPECT_EQ(resolved("C:\\FONTS\\b.sfs"), disk.file("Fonts/b.sfs"));
    rename_on_disk("Fonts/A.SFS", "Fonts/C.SFS");
    look_again();
    EXPECT_EQ(test_file("C:\\FONTS\\A.SFS"), -1);
    EXPECT_EQ(get_file_size("C:\\FONTS\\C.SFS"), 1);
}

// A file rewritten or made read-only in place leaves its directory's times as they were: its
// size and attributes are asked again when the program next looks.
TEST_F(DriveMapTest, AFileChangedInPlaceShowsWhenLookedAtAgain)
{
    disk.write_file("Fonts/A.SFS", "a");
    EXPECT_EQ(get_file_size("C:\\FONTS\\A.SFS"), 1);
    SearchRecord record;
    ASSERT_EQ(start_directory_search("C:\\FONTS\\A.SFS", 0, &record), 0);
    // Bit 0x01 is the DOS read-only attribute; it is clear first, so the later check shows a
    // change.
    EXPECT_EQ(record.attribute & 0x01, 0);
    disk.write_file("Fonts/A.SFS", "abcde");
    ASSERT_EQ(chmod(disk.file("Fonts/A.SFS").c_str(), 0444), 0);
    look_again();
    EXPECT_EQ(get_file_size("C:\\FONTS\\A.SFS"), 5);
    ASSERT_EQ(start_directory_search("C:\\FONTS\\A.SFS", 0, &record), 0);
    EXPECT_EQ(record.attribute & 0x01, 0x01);  // read-only
}

TEST_F(DriveMapTest, ANewCaseVariantTakesTheNameWhenItComesFirst)
{
    disk.write_file("c.sfs", "lower");
    EXPECT_EQ(resolved("C.SFS"), disk.file("c.sfs"));
    disk.write_file("C.SFS", "upper");
    look_again();
    EXPECT_EQ(resolved("c.sfs"), disk.file("C.SFS"));
    // Both files hold five bytes, so the size shows only that one is found; the resolved path
    // tells which.
    EXPECT_EQ(get_file_size("c.sfs"), 5);
    ASSERT_EQ(unlink(disk.file("C.SFS").c_str()), 0);
    look_again();
    EXPECT_EQ(get_file_size("C.SFS"), 5);
    EXPECT_EQ(resolved("C.SFS"), disk.file("c.sfs"));
}

// Whatever lies below a renamed or replaced directory is looked at afresh.
TEST_F(DriveMapTest, DirectoriesMovedOrReplacedAreReadAgain)
{
    disk.write_file("A/B/OLD.SFS", "old");
    EXPECT_EQ(test_file("C:\\A\\B\\OLD.SFS"), 0);
    // A/B is then made again under the same path, so anything remembered by path alone would still
    // show OLD.SFS there.
    rename_on_disk("A", "Z");
    disk.write_file("A/B/NEW.SFS", "new");
    look_again();
    EXPECT_EQ(test_file("C:\\A\\B\\OLD.SFS"), -1);
    EXPECT_EQ(test_file("C:\\A\\B\\NEW.SFS"), 0);
    EXPECT_EQ(test_file("C:\\Z\\B\\OLD.SFS"), 0);
    // Moves a directory already looked into to a deeper place, so both its old and its new parent
    // change.
    rename_on_disk("Z/B", "A/B/INNER");
    look_again();
    EXPECT_EQ(test_file("C:\\A\\B\\INNER\\OLD.SFS"), 0);
    EXPECT_EQ(test_file("C:\\Z\\B\\OLD.SFS"), -1);
}

TEST_F(DriveMapTest, ADirectoryReplacedByALinkOffTheDriveIsNotFollowed)
{
    disk.write_file("KFONT/X.SFS", "x");
    outside.write_file("X.SFS", "outside");
    // Resolved once while KFONT is a real directory, so the later refusal has to come from looking
    // again.
    EXPECT_EQ(resolved("C:\\KFONT\\X.SFS"), disk.file("KFONT/X.SFS"));
    rename_on_disk("KFONT", "OLD");
    disk.make_symlink("KFONT", outside.path());
    look_again();
    EXPECT_EQ(resolved("C:\\KFONT\\X.SFS"), "refused");
    EXPECT_EQ(test_file("C:\\KFONT\\X.SFS"), -1);
    // The source is on the drive and readable, so the copy can fail only because of where it would
    // write. The listing of outside below shows that nothing went through the link.
    EXPECT_NE(run_command_line("copy C:\\OLD\\X.SFS C:\\KFONT\\Y.SFS >NUL"), COMMAND_DONE);
    EXPECT_EQ(outside.list(), std::vector<std::string>{"X.SFS"});
}

TEST_F(DriveMapTest, AFileReplacedByADirectoryIsSeenAsOne)
{
    disk.write_file("NAME", "a file first");
    EXPECT_EQ(test_file("NAME"), 0);
    EXPECT_NE(change_directory("NAME"), 0);
    ASSERT_EQ(unlink(disk.file("NAME").c_str()), 0);
    disk.make_directory("NAME");
    look_again();
    // test_file answers for files only: a directory of that name gives -1, like a missing one.
    EXPECT_EQ(test_file("NAME"), -1);
    EXPECT_EQ(change_directory("NAME"), 0);
}

// A copy of this program's own is known to the listing at once, and the search shows it.
TEST_F(DriveMapTest, OwnCopiesAreListed)
{
    disk.write_file("source.sfs", "font");
    disk.make_directory("KFONT");
    // Has the listing read without the file. No look_again follows the copy, so the copy itself
    // must make the file known.
    EXPECT_EQ(test_file("C:\\KFONT\\SOURCE.SFS"), -1);
    ASSERT_EQ(run_command_line("copy SOURCE.SFS C:\\KFONT\\source.sfs >NUL"), COMMAND_DONE);
    EXPECT_EQ(get_file_size("C:\\KFONT\\SOURCE.SFS"), 4);
    SearchRecord record;
    ASSERT_EQ(start_directory_search("C:\\KFONT\\*.*", 0, &record), 0);
    // The host file is source.sfs; a search reports names in upper case.
    EXPECT_STREQ(record.name, "SOURCE.SFS");
    EXPECT_NE(continue_directory_search(&record), 0);
    // Others' changes after the copy still show.
    disk.write_file("KFONT/SOURCE.SFS", "an upper-case name comes first");
    look_again();
    // SOURCE.SFS is a second host file that sorts before source.sfs, so its 30 bytes are reported
    // in place of the copy's 4.
    EXPECT_EQ(get_file_size("C:\\KFONT\\source.sfs"), 30);
    ASSERT_EQ(run_command_line("copy SOURCE.SFS C:\\KFONT\\OTHER.SFS >NUL"), COMMAND_DONE);
    // Removes the small-letter file right after a copy of the program's own into the same
    // directory; both changes have to show.
    ASSERT_EQ(unlink(disk.file("KFONT/source.sfs").c_str()), 0);
    look_again();
    EXPECT_EQ(get_file_size("C:\\KFONT\\OTHER.SFS"), 4);
    EXPECT_EQ(get_file_size("C:\\KFONT\\source.sfs"), 30);
}

}  // namespace
