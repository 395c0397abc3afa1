/*
 * Checks the two DOS name helpers on tables of cases, then the directory search on scratch
 * directories mapped as drives. A search begins with start_directory_search, which fills a
 * SearchRecord with its first match, and goes on through continue_directory_search on that same
 * record until SEARCH_NO_MORE_FILES. The record carries the search's place between calls, so
 * several can be open at once. The fixture's search() runs that loop to its end and returns the
 * names; tests that look at sizes, times or interleaving make the calls themselves.
 */
#include "platform/platform.h"
#include "platform/host/disk/dos_names.h"
#include "platform/host/disk/drive_map.h"
#include "drive_map_fixture.h"
#include "temp_dir.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A name needs one to eight characters, and a dot needs one to three more after it, so "A." and
// ".SFS" both fail. Bytes above 0x7F pass, as in "\xE9T\xC9.SFS", while 0x7F itself, blanks,
// control characters and wildcards do not.
TEST(DosNamesTest, ValidNamesAreEightDotThree)
{
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"COURIER.SFS", true},  {"a", true},          {"TMS_10-B.SFS", true}, {"ABCDEFGH.IJK", true},
        {"X.A", true},          {"\xE9T\xC9.SFS", true}, {"A&B.SFS", true},  {"ABCDEFGHI.SFS", false},
        {"A.SFSX", false},      {"A.", false},        {".SFS", false},        {".hidden", false},
        {"A.B.C", false},       {"TWO WORDS", false}, {"A B.SFS", false},     {"", false},
        {"A*.SFS", false},      {"A?.SFS", false},    {"A;B", false},         {"A|B", false},
        {"A>B", false},         {"A\tB", false},      {"A\nB", false},        {"A+B", false},
        {"A[1]", false},        {"A\"B", false},      {"A\x7F", false},       {".", false},
        {"..", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_valid_dos_name(c.name), c.valid) << c.name;
}

// The part before the dot and the part after it are matched separately, without regard to case.
// "*" therefore misses "A.SFS", whose extension the pattern leaves empty, and "*.*" takes "NOEXT".
// A "?" also matches the end of a part, so "A?.SFS" finds "A.SFS". What follows a star in its part
// is ignored, so "*R.SFS" finds "ARIAL.SFS", and a part longer than eight characters is cut, so
// "ABCDEFGHIJ.SFS" finds "ABCDEFGH.SFS".
TEST(DosNamesTest, WildcardsMatchNameAndExtensionApart)
{
    struct Case {
        const char *pattern;
        const char *name;
        bool matches;
    } cases[] = {
        {"*.sfs", "COURIER.SFS", true}, {"*.SFS", "courier.sfs", true}, {"*.sfs", "COURIER.DSS", false},
        {"*.sfs", "SFS", false},        {"*.*", "NOEXT", true},          {"*.*", "A.B", true},
        {"*", "NOEXT", true},           {"*", "A.SFS", false},           {"*.", "NOEXT", true},
        {"?.SFS", "A.SFS", true},       {"?.SFS", "AB.SFS", false},      {"A?.SFS", "A.SFS", true},
        {"C*.SFS", "COURIER.SFS", true}, {"C*.SFS", "ARIAL.SFS", false}, {"*R.SFS", "ARIAL.SFS", true},
        {"*.S*", "A.SFS", true},        {"*.S?S", "A.SXS", true},        {"*.S?S", "A.SX", false},
        {"COURIER.SFS", "courier.sfs", true}, {"COURIER", "COURIER.SFS", false},
        {"ABCDEFGHIJ.SFS", "ABCDEFGH.SFS", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

class DirectorySearchTest : public DriveMapFixture {
protected:
    void SetUp() override
    {
        DriveMapFixture::SetUp();
        // Patterns without a drive letter are expected to find the files of this directory, so the
        // tests count on C: being current once the map is reset.
        ASSERT_TRUE(mapped('C', disk.path()));
    }

    static std::string error_text(int16_t number) { return "error " + std::to_string(number); }

    // The names a whole search returns, or its first call's error number as error_text.
    std::vector<std::string> search(const char *pattern, int16_t mask = 0)
    {
        SearchRecord record;
        std::vector<std::string> names;
        int16_t result = start_directory_search(pattern, mask, &record);
        // A failed first call gives a single "error N" entry, whose blank and lower-case letters
        // keep it from being taken for a returned name.
        if (result != 0)
            return {error_text(result)};
        while (result == 0) {
            names.push_back(record.name);
            result = continue_directory_search(&record);
        }
        // The loop stops at any nonzero result, so this check tells a normal end from an error in
        // mid-search.
        EXPECT_EQ(result, SEARCH_NO_MORE_FILES);
        return names;
    }

    TempDir disk;
    TempDir outside;
};

TEST_F(DirectorySearchTest, ReturnsOnlyOrdinaryEightDotThreeFilesSortedInUpperCase)
{
    // Three of these names fit "*.sfs"; the others fail by a leading dot, a long part, a blank, a
    // second dot or another extension.
    for (const char *name : {"symbol.dss", "Courier.sfs", "ARIAL.SFS", "TMS_10-B.SFS", ".hidden.sfs", ".SFS",
                             "verylongname.sfs", "two words.sfs", "a.b.sfs", "name.sfsx", "README"})
        disk.write_file(name, "x");
    disk.make_directory("DIR.SFS");
    // A FIFO has a valid name but is neither a file nor a directory, so it stays out of the
    // results even with mask 0x10, which adds DIR.SFS.
    ASSERT_EQ(mkfifo(disk.file("FIFO.SFS").c_str(), 0600), 0);
    EXPECT_EQ(search("*.sfs"), (std::vector<std::string>{"ARIAL.SFS", "COURIER.SFS", "TMS_10-B.SFS"}));
    EXPECT_EQ(search("*.DSS"), std::vector<std::string>{"SYMBOL.DSS"});
    EXPECT_EQ(search("*"), std::vector<std::string>{"README"});
    EXPECT_EQ(search("*.sfs", 0x10), (std::vector<std::string>{"ARIAL.SFS", "COURIER.SFS", "DIR.SFS", "TMS_10-B.SFS"}));
}

TEST_F(DirectorySearchTest, NamesDifferingOnlyInCaseCountOnce)
{
    // Both names can exist only on a case-sensitive host file system. The different lengths show
    // which of the two was reported.
    disk.write_file("a.sfs", "1");
    disk.write_file("A.SFS", "22");
    SearchRecord record;
    ASSERT_EQ(start_directory_search("*.SFS", 0, &record), 0);
    EXPECT_STREQ(record.name, "A.SFS");
    EXPECT_EQ(record.size, 2u);  // the first host name in byte order, "A.SFS"
    EXPECT_EQ(continue_directory_search(&record), SEARCH_NO_MORE_FILES);
}

TEST_F(DirectorySearchTest, FillsSizeAttributeTimeAndDate)
{
    disk.write_file("FONT.SFS", std::string(1234, 'f'));
    disk.write_file("LOCKED.SFS", "r");
    ASSERT_EQ(chmod(disk.file("LOCKED.SFS").c_str(), 0444), 0);
    struct tm local = {};
    local.tm_year = 2001 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 3;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    // The time is given in local time, as the record is expected to hold it, and tm_isdst of -1
    // lets mktime work out daylight saving.
    struct timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, disk.file("FONT.SFS").c_str(), times, 0), 0);

    SearchRecord record;
    // Filling the record with 0x55 first makes a byte of the name field that the search leaves
    // unwritten show up in the loop below.
    std::memset(&record, 0x55, sizeof record);
    ASSERT_EQ(start_directory_search("*.SFS", 0, &record), 0);
    EXPECT_STREQ(record.name, "FONT.SFS");
    for (size_t i = std::strlen(record.name); i < sizeof record.name; ++i)
        EXPECT_EQ(record.name[i], 0) << i;
    EXPECT_EQ(record.size, 1234u);
    EXPECT_EQ(record.attribute, 0x20);
    // DOS keeps seconds in units of two, so 04:05:07 gives 7 / 2 = 3 in the low bits and 8192 +
    // 160 + 3 = 8355 in all.
    EXPECT_EQ(record.time, (4 << 11) | (5 << 5) | 3);
    // The year counts from 1980, so 3 February 2001 is (21 << 9) + (2 << 5) + 3 = 10819.
    EXPECT_EQ(record.date, (21 << 9) | (2 << 5) | 3);
    ASSERT_EQ(continue_directory_search(&record), 0);
    EXPECT_STREQ(record.name, "LOCKED.SFS");
    // The missing write permission adds the read-only bit 0x01 to the archive bit 0x20.
    EXPECT_EQ(record.attribute, 0x21);
}

TEST_F(DirectorySearchTest, ReportsDosErrorNumbers)
{
    disk.write_file("ONE.SFS", "1");
    EXPECT_EQ(search("*.DSS"), std::vector<std::string>{error_text(SEARCH_NO_MORE_FILES)});
    EXPECT_EQ(search("C:\\MISSING\\*.SFS"), std::vector<std::string>{error_text(SEARCH_PATH_NOT_FOUND)});
    EXPECT_EQ(search("Q:\\*.SFS"), std::vector<std::string>{error_text(SEARCH_PATH_NOT_FOUND)});
    EXPECT_EQ(search("ONE.SFS\\*.*"), std::vector<std::string>{error_text(SEARCH_PATH_NOT_FOUND)});
    // A directory that exists but is followed by an empty pattern counts as found with no match,
    // not as a missing path.
    EXPECT_EQ(search("C:\\"), std::vector<std::string>{error_text(SEARCH_NO_MORE_FILES)});
    SearchRecord record;
    ASSERT_EQ(start_directory_search("*.SFS", 0, &record), 0);
    EXPECT_EQ(continue_directory_search(&record), SEARCH_NO_MORE_FILES);
    // Asking again after the end, or with the search state cleared as below, must give the same
    // plain end.
    EXPECT_EQ(continue_directory_search(&record), SEARCH_NO_MORE_FILES);
    std::memset(record.search_state, 0, sizeof record.search_state);
    EXPECT_EQ(continue_directory_search(&record), SEARCH_NO_MORE_FILES);
}

TEST_F(DirectorySearchTest, SearchesTheDirectoryThePatternNames)
{
    disk.write_file("Fonts/IN.SFS", "1");
    disk.write_file("TOP.SFS", "1");
    // A: now leads to the same host directory that C: reaches as FONTS, so both patterns below
    // find the same file.
    ASSERT_TRUE(mapped('A', disk.file("Fonts")));
    EXPECT_EQ(search("C:\\FONTS\\*.SFS"), std::vector<std::string>{"IN.SFS"});
    EXPECT_EQ(search("a:*.sfs"), std::vector<std::string>{"IN.SFS"});
    EXPECT_EQ(search("fonts\\..\\*.SFS"), std::vector<std::string>{"TOP.SFS"});
    ASSERT_TRUE(change_drive_directory("C:\\fonts"));
    EXPECT_EQ(search("*.SFS"), std::vector<std::string>{"IN.SFS"});
    // A leading backslash starts at the root of the drive, whatever directory is current on it.
    EXPECT_EQ(search("\\*.SFS"), std::vector<std::string>{"TOP.SFS"});
}

// A link whose target lies inside the drive is found as its target is; others are not found.
TEST_F(DirectorySearchTest, FollowsOnlyLinksThatStayOnTheDrive)
{
    disk.write_file("REAL.SFS", "r");
    disk.make_symlink("INSIDE.SFS", "REAL.SFS");
    disk.make_symlink("OUTSIDE.SFS", outside.write_file("SECRET.SFS", "s"));
    disk.make_symlink("DANGLING.SFS", "NOWHERE.SFS");
    EXPECT_EQ(search("*.SFS"), (std::vector<std::string>{"INSIDE.SFS", "REAL.SFS"}));
}

TEST_F(DirectorySearchTest, InterleavedSearchesKeepTheirOwnPlaces)
{
    for (const char *name : {"A.SFS", "B.SFS", "C.SFS", "X.DSS", "Y.DSS"})
        disk.write_file(name, "x");
    SearchRecord fonts;
    SearchRecord symbols;
    ASSERT_EQ(start_directory_search("*.SFS", 0, &fonts), 0);
    ASSERT_EQ(start_directory_search("*.DSS", 0, &symbols), 0);
    ASSERT_EQ(continue_directory_search(&fonts), 0);
    EXPECT_STREQ(fonts.name, "B.SFS");
    ASSERT_EQ(continue_directory_search(&symbols), 0);
    EXPECT_STREQ(symbols.name, "Y.DSS");
    ASSERT_EQ(continue_directory_search(&fonts), 0);
    EXPECT_STREQ(fonts.name, "C.SFS");
    EXPECT_EQ(continue_directory_search(&symbols), SEARCH_NO_MORE_FILES);
    EXPECT_EQ(continue_directory_search(&fonts), SEARCH_NO_MORE_FILES);
}

TEST_F(DirectorySearchTest, AnAbandonedSearchIsForgottenNotConfused)
{
    disk.write_file("A.SFS", "x");
    disk.write_file("B.SFS", "x");
    SearchRecord abandoned;
    ASSERT_EQ(start_directory_search("*.SFS", 0, &abandoned), 0);
    // The twenty searches are started and left unfinished. The first one still had B.SFS to
    // return, but its place has been given up by then, and it must end rather than go on with
    // another search's names.
    for (int i = 0; i < 20; ++i) {
        SearchRecord other;
        ASSERT_EQ(start_directory_search("*.SFS", 0, &other), 0);
    }
    EXPECT_EQ(continue_directory_search(&abandoned), SEARCH_NO_MORE_FILES);
    EXPECT_EQ(search("*.SFS"), (std::vector<std::string>{"A.SFS", "B.SFS"}));
}

TEST_F(DirectorySearchTest, FindsAllOfManyFiles)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 80; ++i) {
        // Numbers from 100 to 179 all have three digits, so the order of creation is also the
        // sorted order the search returns.
        std::string name = "F" + std::to_string(100 + i) + ".SFS";
        disk.write_file(name, "x");
        expected.push_back(name);
    }
    EXPECT_EQ(search("*.sfs"), expected);
}

}  // namespace
