// Byte streams from terminals and pipes, decoded into the PC keyboard's byte stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/keyboard/key_decoder.h"

namespace {

// Decodes the whole input as read_keyboard would see it once no more bytes can come:
// the PC bytes of every key, in order.
std::vector<int> decode_all(const std::string &input, const KeyDecoderSettings &settings = KeyDecoderSettings())
{
    std::vector<int> bytes;
    size_t offset = 0;
    while (offset < input.size()) {
        DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(input.data()) + offset,
                                    input.size() - offset, false, settings);
        EXPECT_NE(DecodeOutcome::INCOMPLETE, key.outcome);
        EXPECT_GT(key.consumed, 0u) << "no progress at offset " << offset;
        if (key.consumed == 0)
            break;
        for (int index = 0; index < key.key_byte_count; ++index)
            bytes.push_back(key.key_bytes[index]);
        offset += key.consumed;
    }
    return bytes;
}

struct DecodeCase {
    const char *name;
    std::string input;
    std::vector<int> expected;
};

const std::vector<DecodeCase> DECODE_CASES = {
    {"letters as typed", "aQ1", {'a', 'Q', '1'}},
    {"backspace as DEL", "\x7f", {8}},
    {"backspace as BS", "\b", {8}},
    {"enter as CR", "\r", {13}},
    {"enter as LF", "\n", {13}},
    {"lone Esc at the end", "\x1b", {27}},
    {"Esc then a letter", "\x1bq", {27, 'q'}},
    {"Esc then Esc", std::string("\x1b\x1b", 2), {27, 27}},
    {"arrows, CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
    {"arrows, SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
    {"arrow with a modifier", "\x1b[1;5D", {0, 0x4B}},
    {"Home and End, CSI", "\x1b[H\x1b[F", {0, 0x47, 0, 0x4F}},
    {"Home and End, SS3", "\x1bOH\x1bOF", {0, 0x47, 0, 0x4F}},
    {"Home and End, VT220", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
    {"Del with a modifier", "\x1b[3;2~", {0, 0x53}},
    {"F1-F4, SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
    {"F1 and F5, VT220", "\x1b[11~\x1b[15~", {0, 0x3B, 0, 0x3F}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44}},
    {"F11 and F12", "\x1b[23~\x1b[24~", {0, 0x85, 0, 0x86}},
    {"F1 and F5, Linux console", "\x1b[[A\x1b[[E", {0, 0x3B, 0, 0x3F}},
    {"NUL then a scan code", std::string("\0K\0M", 4), {0, 0x4B, 0, 0x4D}},
    {"NUL then a byte that is also a key", std::string("\0\x1b" "a", 3), {0, 27, 'a'}},
    {"a NUL at the end is no key", std::string("a\0", 2), {'a'}},
    {"unknown CSI gives nothing, keys after it stay", "\x1b[Zx", {'x'}},
    {"unknown tilde number", "\x1b[99~y", {'y'}},
    {"mouse report ignored", "\x1b[<0;10;5Mz", {'z'}},
    {"keypad Enter in application mode", "\x1bOM", {13}},
    {"keypad digits and signs in application mode", "\x1bOp\x1bOy\x1bOm\x1bOn\x1bOj\x1bOk\x1bOl\x1bOo\x1bOX",
     {'0', '9', '-', '.', '*', '+', ',', '/', '='}},
    {"unknown SS3", "\x1bOzq", {'q'}},
    {"CSI broken by a control byte keeps that byte", "\x1b[1\r", {13}},
    {"CSI cut off at the end: Esc, then its bytes", "\x1b[1", {27, '[', '1'}},
    {"high bytes from a pipe pass unchanged", "\xc4\xb0", {0xC4, 0xB0}},
};

TEST(KeyDecoder, DecodesEachByteStream)
{
    for (const DecodeCase &test : DECODE_CASES)
        EXPECT_EQ(test.expected, decode_all(test.input)) << test.name;
}

TEST(KeyDecoder, ALongRunWithoutAFinalByteIsDroppedNotKeptForever)
{
    std::string input = "\x1b[" + std::string(40, '1') + "~k";
    std::vector<int> keys = decode_all(input);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ('k', keys.back());
    for (int key : keys)
        EXPECT_NE(27, key);
}

struct WaitCase {
    const char *name;
    std::string input;
};

// While more bytes may come, the start of a sequence waits for them instead of deciding.
TEST(KeyDecoder, TheStartOfASequenceWaitsWhileMoreMayCome)
{
    const WaitCase cases[] = {
        {"Esc", "\x1b"}, {"Esc [", "\x1b["}, {"Esc [ 2", "\x1b[2"}, {"Esc O", "\x1bO"},
        {"Esc [ [", "\x1b[["}, {"NUL", std::string("\0", 1)},
    };
    KeyDecoderSettings settings;
    for (const WaitCase &test : cases) {
        DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(test.input.data()), test.input.size(), true,
                                    settings);
        EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome) << test.name;
    }
}

TEST(KeyDecoder, AKeyDecodedFromBufferedInputConsumesOnlyItsOwnBytes)
{
    std::string input = "\x1b[Dab";
    DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(input.data()), input.size(), true,
                                KeyDecoderSettings());
    EXPECT_EQ(DecodeOutcome::KEY, key.outcome);
    EXPECT_EQ(3u, key.consumed);
    input = "\x1bx";
    key = decode_key(reinterpret_cast<const uint8_t *>(input.data()), input.size(), true, KeyDecoderSettings());
    EXPECT_EQ(1u, key.consumed);
    EXPECT_EQ(27, key.key_bytes[0]);
}

TEST(KeyDecoder, TerminfoSequencesComeFirstAndMayBeAnyForm)
{
    KeyDecoderSettings settings;
    settings.sequences = {{"\x1b[A", SCAN_DOWN},     // a terminal that says so wins over the common form
                          {"\x1bZz", SCAN_INSERT},   // a form the common parser does not know
                          {"\x1bZzz", SCAN_DELETE}}; // the longest match wins
    EXPECT_EQ((std::vector<int>{0, 0x50}), decode_all("\x1b[A", settings));
    EXPECT_EQ((std::vector<int>{0, 0x52}), decode_all("\x1bZz", settings));
    EXPECT_EQ((std::vector<int>{0, 0x53}), decode_all("\x1bZzz", settings));

    std::string prefix = "\x1bZz";
    DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(prefix.data()), prefix.size(), true, settings);
    EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome) << "a longer sequence may still follow";
}

TEST(KeyDecoder, Utf8FromATerminalBecomesCodePageBytes)
{
    KeyDecoderSettings settings;
    settings.utf8_input = true;
    EXPECT_EQ((std::vector<int>{0x82, 'x', 0xE1}), decode_all("éxß", settings));
    EXPECT_EQ((std::vector<int>{'y'}), decode_all("€y", settings)) << "no code page byte: no key";
    EXPECT_EQ((std::vector<int>{'z'}), decode_all("\xc3z", settings)) << "a broken character keeps the next key";
    EXPECT_EQ((std::vector<int>{'a'}), decode_all("←♪◘⌂a", settings))
        << "glyphs of the control codes are no Esc, Enter, Backspace or Delete";

    std::string half = "\xc3";
    DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(half.data()), half.size(), true, settings);
    EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome);
}

} // namespace
