/*
 * Pins down the platform layer's small text and byte helpers by running each on short literals and
 * comparing whole results, including empty and not-found cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

TEST(FormatText, ReplacesEachPlaceholderInOrder)
{
    char buffer[80];
    // The result is the length written without the terminating zero: 37 characters up to the
    // second file name's end, plus " >NUL", makes 42.
    EXPECT_EQ(format_text(buffer, "copy %s %s\\%s >NUL", "courier.sfs", "C:\\KFONT", "courier.sfs"), 42);
    EXPECT_STREQ(buffer, "copy courier.sfs C:\\KFONT\\courier.sfs >NUL");
    format_text(buffer, "copy %s %s\\%s >NUL", "courier.sfs", "C:\\", "courier.sfs");
    EXPECT_STREQ(buffer, "copy courier.sfs C:\\\\courier.sfs >NUL");
    // Only %s takes an argument; a lone % and %d pass through unchanged.
    format_text(buffer, "100% %d sure");
    EXPECT_STREQ(buffer, "100% %d sure");
    format_text(buffer, "%s", "");
    EXPECT_STREQ(buffer, "");
}

TEST(FindCharacters, FirstAndLastOrNone)
{
    const char path[] = "A:\\DISK1\\SETUP.EXE";
    EXPECT_EQ(find_first_char(path, '\\'), path + 2);
    EXPECT_EQ(find_last_char(path, '\\'), path + 8);
    EXPECT_EQ(find_first_char(path, '/'), nullptr);
    EXPECT_EQ(find_last_char("", '\\'), nullptr);
}

TEST(ByteRuns, FillCopyAndLength)
{
    char buffer[8] = "abcdefg";
    fill_bytes(buffer + 1, 'x', 3);
    EXPECT_STREQ(buffer, "axxxefg");
    // No terminator is added after the two bytes, so "xxefg" stays readable behind them.
    copy_bytes(buffer, "12", 2);
    EXPECT_STREQ(buffer, "12xxefg");
    EXPECT_EQ(string_length(buffer), 7);
    EXPECT_STREQ(copy_string(buffer, "C"), "C");
}
