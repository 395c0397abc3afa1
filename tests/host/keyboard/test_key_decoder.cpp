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
    // The state lives outside the loop because the decoder may carry something over from one call
    // to the next.
    KeyDecoderState state;
    size_t offset = 0;
    while (offset < input.size()) {
        // The false says that no more bytes can come, so the decoder has to decide on what it has;
        // that is why INCOMPLETE counts as a failure below.
        DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(input.data()) + offset,
                                    input.size() - offset, false, settings, &state);
        EXPECT_NE(DecodeOutcome::INCOMPLETE, key.outcome);
        EXPECT_GT(key.consumed, 0u) << "no progress at offset " << offset;
        // A failed EXPECT does not end the test, so without this break a key that consumes nothing
        // would repeat for ever.
        if (key.consumed == 0)
            break;
        // A dropped sequence consumes input but has no key bytes, while an extended key has two: 0
        // and then its scan code.
        for (int index = 0; index < key.key_byte_count; ++index)
            bytes.push_back(key.key_bytes[index]);
        offset += key.consumed;
    }
    return bytes;
}

// Decodes input as the keyboard does when it arrives in reads of read_size bytes: decides on
// what has arrived while more may come, and takes the next read when the decoder waits.
std::vector<int> decode_in_reads(const std::string &input, size_t read_size,
                                 const KeyDecoderSettings &settings = KeyDecoderSettings())
{
    std::vector<int> bytes;
    KeyDecoderState state;
    std::string pending;
    size_t arrived = 0;
    for (;;) {
        // Taken before the call, so the decoder is told whether anything is left beyond the bytes
        // in pending.
        bool may_continue = arrived < input.size();
        // On the first pass pending is still empty, so the decoder must accept a length of zero;
        // that result is discarded by the test below.
        DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(pending.data()), pending.size(), may_continue,
                                    settings, &state);
        if (key.outcome == DecodeOutcome::INCOMPLETE || (pending.empty() && may_continue)) {
            pending += input.substr(arrived, read_size);
            // The step is limited to what remains, so arrived never passes the end and substr
            // stays within range. With 5 bytes left and reads of 7, it advances by 5.
            arrived += read_size < input.size() - arrived ? read_size : input.size() - arrived;
            continue;
        }
        // Reached with nothing pending only when the whole input has arrived, because the branch
        // above takes the next read otherwise.
        if (pending.empty())
            return bytes;
        for (int index = 0; index < key.key_byte_count; ++index)
            bytes.push_back(key.key_bytes[index]);
        // Just the decoded bytes go; whatever arrived behind them stays for the next call.
        pending.erase(0, key.consumed);
    }
}

struct DecodeCase {
    const char *name;
    std::string input;
    std::vector<int> expected;
};

// These run with default settings, which treat input as a pipe: Esc before a letter is a key of
// its own and high bytes pass through. Extended keys are expected as 0 and a scan code, so Left is
// 0, 0x4B. Inputs holding a NUL are built with an explicit length, since a plain literal would end
// at it, and "\x1b" "a" is split because the hex escape would otherwise swallow the a. Note the
// last bracket cases: a control byte discards the unfinished sequence, but the end of input turns
// it back into single keys.
const std::vector<DecodeCase> DECODE_CASES = {
    {"letters as typed", "aQ1", {'a', 'Q', '1'}},
    {"backspace as DEL", "\x7f", {8}},
    {"backspace as BS", "\b", {8}},
    {"enter as CR", "\r", {13}},
    {"enter as LF", "\n", {13}},
    {"lone Esc at the end", "\x1b", {27}},
    {"from a pipe, Esc then a letter", "\x1bq", {27, 'q'}},
    {"from a pipe, Esc then Esc", std::string("\x1b\x1b", 2), {27, 27}},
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

// Whatever its length and however it arrives, a sequence no key sends goes whole; the key
// after it stays.
TEST(KeyDecoder, ALongRunWithoutAFinalByteIsDroppedNotKeptForever)
{
    // Each run ends in a final byte followed by k, and k is the one key that may come out. In the
    // third, the blank, exclamation mark and quote are intermediate bytes and q is the final byte,
    // so q must vanish with the rest.
    const std::string runs[] = {
        "\x1b[" + std::string(40, '1') + "~k",
        "\x1b[" + std::string(31, '1') + "~k",                 // just long enough to be dropped early
        "\x1b[" + std::string(300, ';') + " !\"q" "k",          // parameters and intermediates
        "\x1b[" + std::string(1000, '9') + "A" "k",
    };
    // The sizes put the read boundary at awkward places. Esc, the bracket and 31 digits make 33
    // bytes, so a read of 33 stops right before the tilde of the second run, which must not turn
    // up later as a typed character.
    const size_t read_sizes[] = {1, 2, 7, 32, 33, 256, 4096};
    for (const std::string &run : runs) {
        EXPECT_EQ(std::vector<int>{'k'}, decode_all(run)) << run.size() << " bytes at once";
        for (size_t read_size : read_sizes)
            EXPECT_EQ(std::vector<int>{'k'}, decode_in_reads(run, read_size))
                << run.size() << " bytes in reads of " << read_size;
    }
    std::string cut_off = "\x1b[" + std::string(40, '1');
    // Unlike the short "\x1b[1", which falls back to Esc and its characters at the end of input, a
    // run this long is already being dropped and gives no keys at all.
    EXPECT_EQ(std::vector<int>{}, decode_in_reads(cut_off, 5)) << "the input ends inside the run";
    EXPECT_EQ((std::vector<int>{13}), decode_in_reads(cut_off + "\r", 5)) << "a control byte ends the run and stays";
}

struct AltCase {
    const char *name;
    std::string input;
    std::vector<int> expected;
};

// From a terminal, Esc and a character together are Alt with that key, as the PC reports it.
TEST(KeyDecoder, EscAndACharacterTogetherAreAltWithItsKey)
{
    // The second byte is the scan code of the key, not of the character, so q and Q both give
    // 0x10. An Esc before a complete sequence changes its code: Left alone is 0x4B, with Alt it is
    // 0x9B. If the sequence is unfinished, the first Esc stands alone and the second joins the
    // bracket as Alt+[, hence 27, 0, 0x1A. Literals such as "\x1b" "1" are split so that the digit
    // does not become part of the hex escape.
    const AltCase cases[] = {
        {"Alt+x", "\x1bx", {0, 0x2D}},
        {"Alt+q and Alt+Q alike", "\x1bq\x1bQ", {0, 0x10, 0, 0x10}},
        {"Alt+digit and Alt+-", "\x1b" "1\x1b" "0\x1b-", {0, 0x78, 0, 0x81, 0, 0x82}},
        {"Alt+backslash and Alt+/", "\x1b\\\x1b/", {0, 0x2B, 0, 0x35}},
        {"Alt+Enter, Alt+Backspace", "\x1b\r\x1b\x7f", {0, 0x1C, 0, 0x0E}},
        {"Esc twice at once is Esc twice", "\x1b\x1b", {27, 27}},
        {"Esc, then Alt+x", "\x1b\x1bx", {27, 0, 0x2D}},
        {"Alt with an arrow, as rxvt and PuTTY send it", "\x1b\x1b[Dk", {0, 0x9B, 'k'}},
        {"Alt with Home, Delete, F1 and F12", "\x1b\x1b[H\x1b\x1b[3~\x1b\x1bOP\x1b\x1b[24~",
         {0, 0x97, 0, 0xA3, 0, 0x68, 0, 0x8C}},
        {"Alt with a key the PC has no Alt code for: nothing", "\x1b\x1b[5;3Zk", {'k'}},
        {"Esc, then Esc and a broken sequence", "\x1b\x1b[", {27, 0, 0x1A}},
        {"Alt with a sequence too long for a key: nothing", "\x1b\x1b[" + std::string(40, '1') + "~k", {'k'}},
        {"Alt+[, nothing after it", "\x1b[", {0, 0x1A}},
        {"Alt+O", "\x1bO", {0, 0x18}},
        {"a run of Esc bytes, one Esc each", std::string(100001, '\x1b') + "k",
         [] {
             // Of the 100001 Esc bytes the last one pairs with k as Alt+k, 0 and 0x25, which
             // leaves 100000 single Esc keys before it.
             std::vector<int> keys(100000, 27);
             keys.insert(keys.end(), {0, 0x25});
             return keys;
         }()},
        {"Alt+space types a blank", "\x1b ", {' '}},
        {"no PC code: nothing", "\x1b\x01k", {'k'}},
        {"a lone Esc stays Esc", "\x1b", {27}},
        {"sequences stay keys", "\x1b[D\x1bOA", {0, 0x4B, 0, 0x48}},
    };
    KeyDecoderSettings terminal;
    // This setting is what separates a terminal from a pipe here: with it off, Esc and x are two
    // keys.
    terminal.alt_prefix = true;
    for (const AltCase &test : cases)
        EXPECT_EQ(test.expected, decode_all(test.input, terminal)) << test.name;
}

struct WaitCase {
    const char *name;
    std::string input;
};

// While more bytes may come, the start of a sequence waits for them instead of deciding.
TEST(KeyDecoder, TheStartOfASequenceWaitsWhileMoreMayCome)
{
    // Each input is the beginning of something longer that the decoder knows, down to a NUL that
    // still lacks its scan code.
    const WaitCase cases[] = {
        {"Esc", "\x1b"}, {"Esc [", "\x1b["}, {"Esc [ 2", "\x1b[2"}, {"Esc O", "\x1bO"},
        {"Esc [ [", "\x1b[["}, {"NUL", std::string("\0", 1)},
    };
    KeyDecoderSettings settings;
    // One state serves all the cases and the Esc Esc check after them, so waiting must leave
    // nothing in it that changes the next answer.
    KeyDecoderState state;
    for (const WaitCase &test : cases) {
        DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(test.input.data()), test.input.size(), true,
                                    settings, &state);
        EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome) << test.name;
    }
    KeyDecoderSettings terminal;
    terminal.alt_prefix = true;
    // A third and fourth byte could make this Alt+Left, which is Esc, Esc, bracket, D, so the
    // first Esc cannot be given out yet.
    const std::string two_escapes = "\x1b\x1b";
    DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(two_escapes.data()), two_escapes.size(), true,
                                terminal, &state);
    EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome) << "on a terminal, Esc Esc may be Alt with an arrow";
}

TEST(KeyDecoder, AKeyDecodedFromBufferedInputConsumesOnlyItsOwnBytes)
{
    // Left takes 3 of the 5 bytes; a and b must remain for later calls.
    std::string input = "\x1b[Dab";
    KeyDecoderState state;
    DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(input.data()), input.size(), true,
                                KeyDecoderSettings(), &state);
    EXPECT_EQ(DecodeOutcome::KEY, key.outcome);
    EXPECT_EQ(3u, key.consumed);
    // More input may follow, but the x already shows that no sequence has begun, so with Alt
    // handling off Esc is decided at once and x stays unread.
    input = "\x1bx";
    key = decode_key(reinterpret_cast<const uint8_t *>(input.data()), input.size(), true, KeyDecoderSettings(),
                     &state);
    EXPECT_EQ(1u, key.consumed);
    EXPECT_EQ(27, key.key_bytes[0]);
}

TEST(KeyDecoder, TerminfoSequencesComeFirstAndMayBeAnyForm)
{
    KeyDecoderSettings settings;
    // The first entry contradicts the built-in table, where this sequence is Up, 0x48; the 0x50
    // expected below shows that the setting wins. The other two share a prefix, so one is a
    // complete match inside the other.
    settings.sequences = {{"\x1b[A", SCAN_DOWN},     // a terminal that says so wins over the common form
                          {"\x1bZz", SCAN_INSERT},   // a form the common parser does not know
                          {"\x1bZzz", SCAN_DELETE}}; // the longest match wins
    EXPECT_EQ((std::vector<int>{0, 0x50}), decode_all("\x1b[A", settings));
    EXPECT_EQ((std::vector<int>{0, 0x52}), decode_all("\x1bZz", settings));
    EXPECT_EQ((std::vector<int>{0, 0x53}), decode_all("\x1bZzz", settings));

    // The same bytes gave Insert above because decode_all says that nothing more can come. Here
    // more may follow, so even a complete match has to wait for a possible third z.
    std::string prefix = "\x1bZz";
    KeyDecoderState state;
    DecodedKey key =
        decode_key(reinterpret_cast<const uint8_t *>(prefix.data()), prefix.size(), true, settings, &state);
    EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome) << "a longer sequence may still follow";
}

TEST(KeyDecoder, Utf8FromATerminalBecomesCodePageBytes)
{
    KeyDecoderSettings settings;
    settings.utf8_input = true;
    // Each accented letter arrives as two UTF-8 bytes and leaves as one code page byte, so five
    // bytes of input give three keys.
    EXPECT_EQ((std::vector<int>{0x82, 'x', 0xE1}), decode_all("éxß", settings));
    EXPECT_EQ((std::vector<int>{'y'}), decode_all("€y", settings)) << "no code page byte: no key";
    // 0xC3 announces a continuation byte and z is not one, so 0xC3 alone is dropped and z is
    // decoded afresh.
    EXPECT_EQ((std::vector<int>{'z'}), decode_all("\xc3z", settings)) << "a broken character keeps the next key";
    // In the PC character set these glyphs sit at 0x1B, 0x0D, 0x08 and 0x7F, so a plain table
    // lookup would turn pasted symbols into command keys.
    EXPECT_EQ((std::vector<int>{'a'}), decode_all("←♪◘⌂a", settings))
        << "glyphs of the control codes are no Esc, Enter, Backspace or Delete";

    // The first half of a two-byte character has to wait for the second, whereas without
    // utf8_input such a byte is a key in itself.
    std::string half = "\xc3";
    KeyDecoderState state;
    DecodedKey key = decode_key(reinterpret_cast<const uint8_t *>(half.data()), half.size(), true, settings, &state);
    EXPECT_EQ(DecodeOutcome::INCOMPLETE, key.outcome);
}

} // namespace
