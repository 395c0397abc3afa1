// The font list collected from the real host directory search over a scratch disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/font_list.h"
#include "installer_fixture.h"

namespace fs = std::filesystem;

namespace {

// Searches a scratch drive A: for font files and checks both the returned count and the global
// table that the search fills. SetUp makes the root of A: current, because the pattern carries no
// drive or path, and zeroes the table, because it outlives each test. Files are written first,
// then collect runs the search, and names turns the counted entries into strings to compare.
// entries_zero_from depends on that zeroing to show that nothing was stored past the count.
class FontList : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        set_current_drive(1);
        change_directory("A:\\");
        fill_bytes(font_names, 0, sizeof font_names);
    }

    int16_t collect()
    {
        // The search rewrites this buffer in place for its second pass, so it has to be a writable
        // array, built afresh for every call.
        char pattern[6] = "*.sfs";
        const int16_t count = collect_font_names(pattern);
        EXPECT_STREQ(pattern, "*.dss");
        return count;
    }

    std::vector<std::string> names(int16_t count)
    {
        std::vector<std::string> recorded;
        for (int16_t index = 0; index < count; ++index)
            recorded.push_back(font_names[index]);
        return recorded;
    }

    bool entries_zero_from(int16_t first)
    {
        for (int16_t entry = first; entry < MAX_FONT_FILES; ++entry)
            for (int16_t byte = 0; byte < FONT_NAME_SLOT; ++byte)
                if (font_names[entry][byte] != 0)
                    return false;
        return true;
    }
};

TEST_F(FontList, NoMatchRecordsNothing)
{
    disk.write_file("readme.txt", "x");
    EXPECT_EQ(collect(), 0);
    EXPECT_TRUE(entries_zero_from(0));
}

TEST_F(FontList, SfsNamesComeBeforeDssNamesInLowerCase)
{
    disk.write_file("SYMBOL.DSS", "x");
    disk.write_file("COURIER.SFS", "x");
    disk.write_file("Arial.sfs", "x");
    const int16_t count = collect();
    ASSERT_EQ(count, 3);
    EXPECT_EQ(names(count), (std::vector<std::string>{"arial.sfs", "courier.sfs", "symbol.dss"}));
    EXPECT_TRUE(entries_zero_from(3));
    // An 8.3 name has at most 12 characters, which puts its terminator at index 12 at the latest,
    // so byte 13 must still be zero.
    for (int16_t entry = 0; entry < 3; ++entry)
        EXPECT_EQ(font_names[entry][13], 0);
}

TEST_F(FontList, OnlyDssFilesStartAtTheFirstEntry)
{
    disk.write_file("LINEPRT.DSS", "x");
    EXPECT_EQ(names(collect()), std::vector<std::string>{"lineprt.dss"});
}

TEST_F(FontList, OnlyOrdinaryFilesWithDosNamesAreRecorded)
{
    disk.write_file("TMS_10-B.SFS", "x");
    disk.write_file(".hidden.sfs", "x");
    disk.write_file("much too long.sfs", "x");
    disk.write_file("longername.sfs", "x");
    fs::create_directory(disk.path() / "FOLDER.SFS");
    disk.write_file("READONLY.SFS", "x");
    // Write permission goes only after the file exists; a read-only file still counts as an
    // ordinary one, unlike the directory above.
    fs::permissions(disk.path() / "READONLY.SFS", fs::perms::owner_read);
    EXPECT_EQ(names(collect()), (std::vector<std::string>{"readonly.sfs", "tms_10-b.sfs"}));
}

TEST_F(FontList, FillsTheWholeTable)
{
    // Even numbers become .DSS and odd ones .SFS, so the limit is reached by both passes together.
    for (int index = 0; index < MAX_FONT_FILES; ++index)
        disk.write_file("F" + std::to_string(index) + (index % 2 ? ".SFS" : ".DSS"), "x");
    const int16_t count = collect();
    EXPECT_EQ(count, MAX_FONT_FILES);
    EXPECT_EQ(names(count).front().substr(0, 1), "f");
}

TEST_F(FontList, OneFileMoreThanTheTableIsRefused)
{
    for (int index = 0; index <= MAX_FONT_FILES; ++index)
        disk.write_file("F" + std::to_string(index) + ".DSS", "x");
    EXPECT_EQ(collect(), FONT_LIST_TOO_MANY);
}

}  // namespace
