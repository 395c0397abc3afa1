#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/dos_path.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

class DriveMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_drive_map();
        disk.write_file("FNX.EXE", "x");
        disk.write_file("Fonts/Sub/COURIER.SFS", "c");
        std::string error;
        ASSERT_TRUE(map_drive('C', disk.path(), &error)) << error;
    }
    void TearDown() override { reset_drive_map(); }

    std::string resolved(const char *dos_path)
    {
        std::string host_path;
        return resolve_dos_path(dos_path, &host_path) ? host_path : "refused";
    }

    TempDir disk;
    TempDir outside;
};

TEST(DosPathTest, ParsesDriveRootAndComponents)
{
    struct Case {
        const char *text;
        bool parses;
        char drive;
        bool from_root;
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
    EXPECT_EQ(walk_components({"A", "B"}, {"..", "C", ".", "D"}), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(walk_components({}, {"..", "..", "X"}), std::vector<std::string>{"X"});
    EXPECT_EQ(walk_components({"A"}, {"..", ".."}), std::vector<std::string>{});
}

TEST_F(DriveMapTest, RefusesWhatIsNoDirectoryOrNoLetter)
{
    std::string error;
    EXPECT_FALSE(map_drive('D', disk.file("FNX.EXE"), &error));
    EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
    EXPECT_FALSE(map_drive('D', disk.file("missing"), &error));
    EXPECT_FALSE(map_drive('1', disk.path(), &error));
    EXPECT_FALSE(drive_is_mapped('D'));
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

TEST_F(DriveMapTest, PrefersTheExactNameAmongCaseVariants)
{
    disk.write_file("a.sfs", "lower");
    disk.write_file("A.SFS", "upper");
    EXPECT_EQ(resolved("a.sfs"), disk.file("a.sfs"));
    EXPECT_EQ(resolved("A.SFS"), disk.file("A.SFS"));
    EXPECT_EQ(resolved("a.SFS"), disk.file("A.SFS"));  // first in byte order
}

TEST_F(DriveMapTest, NoPathLeavesTheDrive)
{
    disk.make_symlink("OUT", outside.path());
    disk.make_symlink("UP", "../..");
    disk.make_symlink("ETCLINK", "/etc/passwd");
    disk.make_symlink("DANGLING", disk.file("nowhere"));
    disk.make_symlink("Fonts/ALIAS", "Sub");
    outside.write_file("secret.txt", "s");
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
    disk.make_symlink("Fonts/UP", "../..");
    disk.make_symlink("Fonts/Sub/BACK", "..");
    const char *pieces[] = {"..", ".", "OUT", "UP", "BACK", "FONTS", "sub", "\\", "/", "x", "C:", "..."};
    const size_t piece_count = sizeof pieces / sizeof pieces[0];
    uint32_t state = 2024;
    for (const char *start : {"C:\\", "C:\\FONTS\\SUB"}) {
        ASSERT_TRUE(change_drive_directory(start));
        for (int trial = 0; trial < 3000; ++trial) {
            std::string path;
            for (int piece = 0; piece < 6; ++piece) {
                state = state * 1103515245u + 12345u;
                path += std::string(pieces[(state >> 16) % piece_count]) + "\\";
            }
            std::string host_path;
            if (!resolve_dos_path(path.c_str(), &host_path))
                continue;
            std::string canonical = std::filesystem::weakly_canonical(host_path).string();
            EXPECT_TRUE(canonical == disk.path() || canonical.rfind(disk.path() + "/", 0) == 0)
                << path << " -> " << host_path;
        }
    }
}

TEST_F(DriveMapTest, RelativePathsStartFromTheDrivesCurrentDirectory)
{
    ASSERT_TRUE(change_drive_directory("fonts"));
    EXPECT_EQ(resolved("sub\\courier.sfs"), disk.file("Fonts/Sub/COURIER.SFS"));
    EXPECT_EQ(resolved("C:sub"), disk.file("Fonts/Sub"));
    EXPECT_EQ(resolved("..\\fnx.exe"), disk.file("FNX.EXE"));
    EXPECT_EQ(current_host_directory(), disk.file("Fonts"));
    EXPECT_EQ(current_dos_directory(), "C:\\FONTS");
}

TEST_F(DriveMapTest, NamesHostDirectoriesThroughTheDeepestDrive)
{
    std::string error;
    ASSERT_TRUE(map_drive('A', disk.file("Fonts"), &error));
    disk.make_directory("Long directory name");
    EXPECT_EQ(dos_path_of_host_directory(disk.path()), "C:\\");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("Fonts")), "A:\\");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("Fonts/Sub/")), "A:\\SUB");
    EXPECT_EQ(dos_path_of_host_directory(outside.path()), "");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("Long directory name")), "");
    EXPECT_EQ(dos_path_of_host_directory(disk.file("missing")), "");
}

TEST_F(DriveMapTest, SelectsOnlyMappedDrives)
{
    EXPECT_EQ(current_drive_letter(), 'C');
    EXPECT_FALSE(select_current_drive('D'));
    EXPECT_EQ(current_drive_letter(), 'C');
    std::string error;
    ASSERT_TRUE(map_drive('D', outside.path(), &error));
    EXPECT_TRUE(select_current_drive('d'));
    EXPECT_EQ(current_drive_letter(), 'D');
    reset_drive_map();
    EXPECT_EQ(current_drive_letter(), 'C');
    EXPECT_FALSE(drive_is_mapped('C'));
    EXPECT_FALSE(drive_is_mapped('D'));
}

}  // namespace
