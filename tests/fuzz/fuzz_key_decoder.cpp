// Any byte stream, in any settings and however it arrives, decodes into well-formed PC key bytes,
// and no decision takes more bytes than it was given or changes when more bytes come later.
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

// Decodes the whole stream as one final read would give it.
std::vector<DecodedKey> decode_at_once(const uint8_t *data, size_t size, const KeyDecoderSettings &settings)
{
    std::vector<DecodedKey> keys;
    for (size_t at = 0; at < size;) {
        // An exact-size copy, so a read past the end is an ASan report, not a lucky byte.
        std::vector<uint8_t> rest(data + at, data + size);
        DecodedKey key = decode_key(rest.data(), rest.size(), false, settings);
        check_well_formed(key, rest.data(), rest.size(), false, settings);
        FUZZ_CHECK(key.consumed >= 1);
        keys.push_back(key);
        at += key.consumed;
    }
    return keys;
}

// Decodes the stream as a pipe delivering one byte at a time would give it.
std::vector<DecodedKey> decode_byte_by_byte(const uint8_t *data, size_t size, const KeyDecoderSettings &settings)
{
    std::vector<DecodedKey> keys;
    size_t start = 0;
    size_t available = 0;
    while (start < size) {
        bool may_continue = available < size;
        std::vector<uint8_t> arrived(data + start, data + available);
        DecodedKey key = decode_key(arrived.data(), arrived.size(), may_continue, settings);
        check_well_formed(key, arrived.data(), arrived.size(), may_continue, settings);
        if (key.outcome == DecodeOutcome::INCOMPLETE || key.consumed == 0) {
            FUZZ_CHECK(may_continue);
            ++available;
            continue;
        }
        keys.push_back(key);
        start += key.consumed;
        if (available < start)
            available = start;
    }
    return keys;
}

bool same_key(const DecodedKey &a, const DecodedKey &b)
{
    return a.outcome == b.outcome && a.consumed == b.consumed && a.key_byte_count == b.key_byte_count &&
           (a.key_byte_count < 1 || a.key_bytes[0] == b.key_bytes[0]) &&
           (a.key_byte_count < 2 || a.key_bytes[1] == b.key_bytes[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    KeyDecoderSettings settings = settings_of(data[0]);
    std::vector<DecodedKey> at_once = decode_at_once(data + 1, size - 1, settings);
    std::vector<DecodedKey> byte_by_byte = decode_byte_by_byte(data + 1, size - 1, settings);
    FUZZ_CHECK(at_once.size() == byte_by_byte.size());
    for (size_t index = 0; index < at_once.size(); ++index)
        FUZZ_CHECK(same_key(at_once[index], byte_by_byte[index]));
    return 0;
}
