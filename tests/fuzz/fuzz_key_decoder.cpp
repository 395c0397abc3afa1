// Any byte stream, in any settings and however it arrives, decodes into well-formed PC key bytes,
// and no decision takes more bytes than it was given or changes when more bytes come later.
// A control sequence that is unknown or too long for any key yields nothing, however long it is
// and however it is split into reads, and the key after it stays. Esc right before another Esc
// is Esc, at once and by itself, unless on a terminal a key's sequence may follow the second
// (Alt with that key).
#include "fuzz_check.h"
#include "platform/host/keyboard/key_decoder.h"

#include <set>
#include <vector>

namespace {

// Terminfo-like tables, overlapping on purpose: one sequence the start of another, one that is
// also a CSI form the decoder knows by itself.
KeyDecoderSettings settings_of(uint8_t choice)
{
    KeyDecoderSettings settings;
    settings.utf8_input = (choice & 1) != 0;
    settings.alt_prefix = (choice & 4) != 0;
    if ((choice & 2) != 0)
        settings.sequences = {{"\x1bOA", SCAN_UP}, {"\x1b[2~", SCAN_INSERT}, {"\x1b[1", SCAN_HOME},
                              {"\x1b[1;5C", SCAN_RIGHT}, {"", SCAN_F1}, {"\x7f", SCAN_DELETE}};
    return settings;
}

bool is_known_scan_code(uint8_t scan_code, const KeyDecoderSettings &settings)
{
    static const std::set<uint8_t> known = {SCAN_HOME, SCAN_UP, SCAN_PAGE_UP, SCAN_LEFT, SCAN_RIGHT,
                                            SCAN_END, SCAN_DOWN, SCAN_PAGE_DOWN, SCAN_INSERT,
                                            SCAN_DELETE, SCAN_F11, SCAN_F12};
    if (known.count(scan_code) != 0 || (scan_code >= SCAN_F1 && scan_code <= SCAN_F1 + 9))
        return true;
    if (settings.alt_prefix && ((scan_code >= 0x10 && scan_code <= 0x35) || (scan_code >= 0x78 && scan_code <= 0x83) ||
                                scan_code == 0x0E || scan_code == 0xA5))
        return true;  // Alt with a key
    if (settings.alt_prefix && ((scan_code >= 0x97 && scan_code <= 0xA3) || (scan_code >= 0x68 && scan_code <= 0x71) ||
                                scan_code == 0x8B || scan_code == 0x8C || scan_code == 0x1C))
        return true;  // Alt with an extended key, or with the keypad's Enter
    for (const KeySequence &sequence : settings.sequences)
        if (sequence.scan_code == scan_code)
            return true;
    return false;
}

void check_well_formed(const DecodedKey &key, const uint8_t *input, size_t length, bool may_continue,
                       const KeyDecoderSettings &settings)
{
    FUZZ_CHECK(key.consumed <= length);
    switch (key.outcome) {
    case DecodeOutcome::KEY:
        FUZZ_CHECK(key.consumed >= 1);
        FUZZ_CHECK(key.key_byte_count == 1 || key.key_byte_count == 2);
        if (key.key_byte_count == 1)
            FUZZ_CHECK(key.key_bytes[0] != 0);  // a lone 0 would swallow the next key as a scan code
        else if (input[0] != 0)                  // NUL and any byte is the pipe's own form
            FUZZ_CHECK(key.key_bytes[0] == 0 && is_known_scan_code(key.key_bytes[1], settings));
        else
            FUZZ_CHECK(key.key_bytes[0] == 0 && key.consumed == 2);
        break;
    case DecodeOutcome::NOTHING:
        FUZZ_CHECK(key.key_byte_count == 0);
        FUZZ_CHECK(key.consumed >= 1 || length == 0);
        break;
    case DecodeOutcome::INCOMPLETE:
        FUZZ_CHECK(may_continue);
        FUZZ_CHECK(key.consumed == 0);
        break;
    }
}

// A key the stream gave, with the offset of the byte after it.
struct KeyAt {
    size_t end;
    uint8_t bytes[2];
    int count;
    bool operator==(const KeyAt &other) const
    {
        return end == other.end && count == other.count && (count < 1 || bytes[0] == other.bytes[0]) &&
               (count < 2 || bytes[1] == other.bytes[1]);
    }
};

// Decodes the stream as it arrives in reads of read_size bytes (at once when read_size is its
// size): each decision on what has arrived, waiting for the next read only when the decoder asks.
std::vector<KeyAt> decode_in_reads(const uint8_t *data, size_t size, size_t read_size,
                                   const KeyDecoderSettings &settings)
{
    std::vector<KeyAt> keys;
    KeyDecoderState state;
    size_t start = 0;
    size_t arrived = read_size < size ? read_size : size;
    while (start < size) {
        bool may_continue = arrived < size;
        // An exact-size copy, so a read past the end is an ASan report, not a lucky byte.
        std::vector<uint8_t> pending(data + start, data + arrived);
        bool was_dropping = state.dropping_sequence;
        DecodedKey key = decode_key(pending.data(), pending.size(), may_continue, settings, &state);
        check_well_formed(key, pending.data(), pending.size(), may_continue, settings);
        bool two_escapes = !was_dropping && pending.size() >= 2 && pending[0] == 0x1b && pending[1] == 0x1b;
        bool sequence_may_follow = two_escapes && settings.alt_prefix &&
                                   (pending.size() == 2 ? may_continue : pending[2] == '[' || pending[2] == 'O');
        if (two_escapes && !sequence_may_follow)
            FUZZ_CHECK(key.outcome == DecodeOutcome::KEY && key.consumed == 1 && key.key_bytes[0] == 0x1b);
        if (key.outcome == DecodeOutcome::INCOMPLETE || key.consumed == 0) {
            FUZZ_CHECK(may_continue);
            arrived = size - arrived > read_size ? arrived + read_size : size;
            continue;
        }
        start += key.consumed;
        if (key.outcome == DecodeOutcome::KEY)
            keys.push_back(KeyAt{start, {key.key_bytes[0], key.key_bytes[1]}, key.key_byte_count});
    }
    return keys;
}

// ESC [, then parameter and intermediate bytes and a final byte taken from the fuzzer's bytes,
// then the key 'k'. Sets *unknown when no key sends such a sequence: more than 32 bytes before
// its final byte, intermediate bytes, or a final byte no key of the decoder ends with.
std::vector<uint8_t> probe_sequence(const uint8_t *data, size_t size, bool *unknown)
{
    size_t parameters = data[0] + (size > 1 ? data[1] : 0);
    size_t intermediates = size > 2 ? data[2] % 3 : 0;
    std::vector<uint8_t> probe = {0x1b, '['};
    for (size_t index = 0; index < parameters; ++index)
        probe.push_back(static_cast<uint8_t>(0x30 + data[index % size] % 16));
    for (size_t index = 0; index < intermediates; ++index)
        probe.push_back(static_cast<uint8_t>(0x20 + data[(index + 3) % size] % 16));
    uint8_t final_byte = static_cast<uint8_t>(0x40 + data[size - 1] % 63);
    if (final_byte == '[')
        final_byte = '~';  // ESC [ [ is the Linux console's own form, whose letter follows
    probe.push_back(final_byte);
    probe.push_back('k');
    static const std::string KNOWN_FINAL_BYTES = "~ABCDFHPQRS";
    *unknown = probe.size() - 2 > 32 || intermediates > 0 || KNOWN_FINAL_BYTES.find(final_byte) == std::string::npos;
    return probe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    KeyDecoderSettings settings = settings_of(data[0]);
    size_t read_size = 1 + (data[0] >> 3);
    std::vector<KeyAt> at_once = decode_in_reads(data + 1, size - 1, size, settings);
    FUZZ_CHECK(decode_in_reads(data + 1, size - 1, 1, settings) == at_once);
    FUZZ_CHECK(decode_in_reads(data + 1, size - 1, read_size, settings) == at_once);

    // A terminfo table may name any prefix as a key of its own, so the probe goes without one.
    bool unknown = false;
    std::vector<uint8_t> probe = probe_sequence(data, size, &unknown);
    settings.sequences.clear();
    if (unknown) {
        const std::vector<KeyAt> just_k = {KeyAt{probe.size(), {'k', 0}, 1}};
        FUZZ_CHECK(decode_in_reads(probe.data(), probe.size(), probe.size(), settings) == just_k);
        FUZZ_CHECK(decode_in_reads(probe.data(), probe.size(), read_size, settings) == just_k);
    }
    return 0;
}
