// Hostile names on the distribution disk and in the target: names with blanks, quotes and the
// shell's metacharacters, names that are not 8.3, and symbolic links that point off the disk.
// The real binary copies each DOS-valid font under exactly its own name into the target, skips
// the rest, and writes nothing anywhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

struct HostileName {
    std::string name;
    bool copied;  // a valid DOS name: copied under exactly this name
};

const std::vector<HostileName> HOSTILE_FONTS = {
    {"two words.sfs", false},
    {"it's.sfs", true},
    {"say\"hi.sfs", false},
    {"a;b.sfs", false},
    {"a|b.sfs", false},
    {"a>b.sfs", false},
    {"a<b.dss", false},
    {"a&b.sfs", true},
    {"$(x).sfs", true},
    {"`x`.dss", true},
    {"new\nline.sfs", false},
    {"tab\t.sfs", false},
    {"toolongname.sfs", false},
    {"font.sfsx", false},
    {"a.b.sfs", false},
    {"*.sfs", false},
    {std::string(240, 'l') + ".sfs", false},
    {"\xe9t\xe9.sfs", true},  // code page bytes above 127 are DOS name characters
    {".hidden.sfs", false},
};

// Every file below directory, links as links, with its contents or its link's target.
std::map<std::string, std::string> tree_of(const fs::path &directory)
{
    std::map<std::string, std::string> tree;
    for (const auto &entry : fs::recursive_directory_iterator(directory)) {
        std::string relative = fs::relative(entry.path(), directory).string();
        if (entry.is_symlink())
            tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            tree[relative] = read_whole_file(entry.path());
        else
            tree[relative] = "directory";
    }
    return tree;
}

class HostileNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        outside.write_file("secret.sfs", "not for the target");
        outside.write_file("victim.sfs", "must not be overwritten");
        outside.make_directory("fonts.sfs");
        outside_before = tree_of(outside.path());
    }

    ProgramRun install(const std::string &keys = "\r\r")
    {
        return run_fontsetup({"--source", disk.str(), "--drive", "C=" + target.str()}, keys);
    }

    void expect_outside_untouched() { EXPECT_EQ(tree_of(outside.path()), outside_before); }

    ScratchDirectory disk;
    ScratchDirectory target;
    ScratchDirectory outside;
    std::map<std::string, std::string> outside_before;
};

TEST_F(HostileNames, OnlyValidNamesAreCopiedEachUnderItsOwnName)
{
    copy_sample_disk(disk);
    std::map<std::string, std::string> expected = tree_of(disk.path());
    for (const HostileName &font : HOSTILE_FONTS) {
        disk.write_file(font.name, "font named " + font.name);
        if (font.copied)
            expected[font.name] = "font named " + font.name;
    }
    // Links off the disk are left out; a link to a font on the disk is found as that font.
    disk.make_symlink("escape.sfs", outside.file("secret.sfs"));
    disk.make_symlink("up.dss", "../" + fs::path(outside.path()).filename().string() + "/secret.sfs");
    disk.make_symlink("passwd.sfs", "/etc/passwd");
    disk.make_symlink("folder.sfs", outside.file("fonts.sfs"));
    disk.make_symlink("dangling.sfs", outside.file("none.sfs"));
    disk.make_symlink("inside.sfs", "courier.sfs");
    expected["inside.sfs"] = disk.read_file("courier.sfs");
    const std::map<std::string, std::string> disk_before = tree_of(disk.path());

    ProgramRun run = install();

    EXPECT_EQ(run.exit_status, 1);
    expect_golden_screen(run.screen_dump, "completion");
    EXPECT_EQ(target.list(), std::vector<std::string>{"KFONT"});
    EXPECT_EQ(tree_of(target.path() / "KFONT"), expected);
    EXPECT_EQ(tree_of(disk.path()), disk_before);
    expect_outside_untouched();
}

struct HostileTarget {
    const char *label;
    const char *link;    // a link made in the target drive, relative to its root
    const char *points;  // where it points, relative to the outside directory
    const char *golden;  // the failure ending the run ends with, on its message bar
    GoldenValues values;
};

class HostileTargets : public HostileNames, public ::testing::WithParamInterface<HostileTarget> {};

// A link in the target that leads off the drive is never written through.
TEST_P(HostileTargets, NothingIsWrittenThroughALinkOffTheDrive)
{
    const HostileTarget &hostile = GetParam();
    copy_sample_disk(disk);
    if (std::string(hostile.link) != "KFONT")
        target.make_directory("KFONT");
    target.make_symlink(hostile.link, outside.file(hostile.points));

    ProgramRun run = install("\r\rI");

    EXPECT_EQ(run.exit_status, 1);
    expect_golden_rows(run.screen_dump, hostile.golden, {23, 24}, hostile.values);
    expect_outside_untouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTargets,
                         ::testing::Values(
                             HostileTarget{"DirectoryLinkedOffTheDrive", "KFONT", "fonts.sfs",
                                           "cannot_create_directory", {{"PATH", "C:\\KFONT"}}},
                             HostileTarget{"FontLinkedToAFileOffTheDrive", "KFONT/courier.sfs",
                                           "victim.sfs", "file_not_copied", {{"FILE", "COURIER.SFS"}}},
                             HostileTarget{"FontLinkedToADirectoryOffTheDrive", "KFONT/symbol.dss",
                                           "fonts.sfs", "file_not_copied", {{"FILE", "SYMBOL.DSS"}}},
                             HostileTarget{"FontLinkedNowhereOffTheDrive", "KFONT/lineprt.dss",
                                           "none.dss", "file_not_copied", {{"FILE", "LINEPRT.DSS"}}}),
                         [](const ::testing::TestParamInfo<HostileTarget> &info) { return info.param.label; });

}  // namespace
