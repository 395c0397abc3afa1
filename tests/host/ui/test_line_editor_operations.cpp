// The editor's key filter and its three text operations, which change only buffer and length.
#include <gtest/gtest.h>

#include <string>

#include "ui/keys.h"
#include "ui/line_editor.h"

namespace {

// The functions are called directly, without keyboard or screen, so a failing row points at one
// decision. filter_key gives a verdict and may also rewrite the key through its pointer. The text
// operations work on a zero-terminated buffer and a FieldState that counts its characters, and the
// two must agree after each call.
struct FilterCase {
    int16_t key;
    int16_t accepted;
    // The key after the call: a small letter becomes its capital, and any other key in the list,
    // refused or not, stays as it was.
    int16_t stored;
};

class FilterKey : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterKey, AcceptsOnlyFieldCharacters)
{
    int16_t key = GetParam().key;
    EXPECT_EQ(filter_key(&key), GetParam().accepted);
    EXPECT_EQ(key, GetParam().stored);
}

// The refused @ and [ stand next to A and Z in ASCII, ` and { next to a and z, and / and : next to
// 0 and 9, so a range that is one too wide fails here. 0x8500 is negative as int16_t and covers
// keys below zero.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterKey,
    ::testing::Values(FilterCase{'A', 1, 'A'}, FilterCase{'Z', 1, 'Z'}, FilterCase{'a', 1, 'A'},
                      FilterCase{'z', 1, 'Z'}, FilterCase{'0', 1, '0'}, FilterCase{'9', 1, '9'},
                      FilterCase{'_', 1, '_'}, FilterCase{'-', 1, '-'}, FilterCase{'\\', 1, '\\'},
                      FilterCase{' ', 0, ' '}, FilterCase{'.', 0, '.'}, FilterCase{':', 0, ':'},
                      FilterCase{'/', 0, '/'}, FilterCase{'*', 0, '*'}, FilterCase{'?', 0, '?'},
                      FilterCase{'@', 0, '@'}, FilterCase{'[', 0, '['}, FilterCase{'`', 0, '`'},
                      FilterCase{'{', 0, '{'}, FilterCase{9, 0, 9}, FilterCase{KEY_ENTER, 0, KEY_ENTER},
                      FilterCase{KEY_ESCAPE, 0, KEY_ESCAPE}, FilterCase{KEY_BACKSPACE, 0, KEY_BACKSPACE},
                      FilterCase{0xE0, 0, 0xE0}, FilterCase{0xFF, 0, 0xFF}, FilterCase{256, 0, 256},
                      FilterCase{KEY_LEFT, 0, KEY_LEFT}, FilterCase{KEY_DELETE, 0, KEY_DELETE},
                      FilterCase{0x3B00, 0, 0x3B00}, FilterCase{int16_t(0x8500), 0, int16_t(0x8500)}));

FieldState state_for(const char *text)
{
    // The values go in by position, so a change in the order of FieldState's members must be
    // followed here.
    FieldState state = {static_cast<int16_t>(std::string(text).size()), 0, 0, KEY_INSERT};
    return state;
}

struct TextCase {
    const char *operation;
    const char *before;
    int16_t index;
    const char *after;
};

class TextOperations : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextOperations, KeepLengthEqualToTheText)
{
    const TextCase &c = GetParam();
    char buffer[32] = {};
    // string::copy writes no terminator; the zeroed buffer supplies it, and the limit of 31 leaves
    // the last byte for it.
    std::string(c.before).copy(buffer, sizeof buffer - 1);
    FieldState state = state_for(c.before);
    const std::string operation = c.operation;
    if (operation == "insert")
        insert_char(&state, 'X', buffer, c.index);
    else if (operation == "overwrite")
        overwrite_char(&state, 'X', buffer, c.index);
    else
        delete_char(&state, buffer, c.index);
    EXPECT_STREQ(buffer, c.after);
    EXPECT_EQ(state.length, static_cast<int16_t>(std::string(c.after).size()));
    EXPECT_EQ(state.cursor, 0) << "only the length changes";
}

// An index equal to the length appends, so overwriting KFONT at 5 gives KFONTX and length 6, while
// 6 would leave a gap and changes nothing. Deleting at 2 removes the O and closes up to KFNT.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextOperations,
    ::testing::Values(TextCase{"insert", "KFONT", 0, "XKFONT"}, TextCase{"insert", "KFONT", 4, "KFONXT"},
                      TextCase{"insert", "KFONT", 5, "KFONTX"}, TextCase{"insert", "", 0, "X"},
                      TextCase{"overwrite", "KFONT", 0, "XFONT"}, TextCase{"overwrite", "KFONT", 4, "KFONX"},
                      TextCase{"overwrite", "KFONT", 5, "KFONTX"}, TextCase{"overwrite", "KFONT", 6, "KFONT"},
                      TextCase{"overwrite", "", 0, "X"}, TextCase{"delete", "KFONT", 0, "FONT"},
                      TextCase{"delete", "KFONT", 2, "KFNT"}, TextCase{"delete", "KFONT", 4, "KFON"},
                      TextCase{"delete", "C", 0, ""}));

}  // namespace
