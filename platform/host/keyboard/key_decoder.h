// Turns the bytes a terminal or a pipe delivers into the byte stream the PC's keyboard gives:
// a character code, or 0 followed by the scan code for a key without one. Pure: no I/O, no timing.
#ifndef FONTSETUP_HOST_KEY_DECODER_H
#define FONTSETUP_HOST_KEY_DECODER_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

// Scan codes of the extended keys the decoder knows.
const uint8_t SCAN_F1 = 0x3B;  // F2-F10 follow in order up to 0x44
const uint8_t SCAN_HOME = 0x47;
const uint8_t SCAN_UP = 0x48;
const uint8_t SCAN_PAGE_UP = 0x49;
const uint8_t SCAN_LEFT = 0x4B;
const uint8_t SCAN_RIGHT = 0x4D;
const uint8_t SCAN_END = 0x4F;
const uint8_t SCAN_DOWN = 0x50;
const uint8_t SCAN_PAGE_DOWN = 0x51;
const uint8_t SCAN_INSERT = 0x52;
const uint8_t SCAN_DELETE = 0x53;
const uint8_t SCAN_F11 = 0x85;
const uint8_t SCAN_F12 = 0x86;

const uint8_t BYTE_ESCAPE = 27;

// A byte sequence a terminal sends for an extended key, e.g. from its terminfo entry.
struct KeySequence {
    std::string bytes;
    uint8_t scan_code;
};

struct KeyDecoderSettings {
    std::vector<KeySequence> sequences;  // tried before the common CSI and SS3 forms
    bool utf8_input = false;             // multi-byte characters become their code page 437 byte
    bool alt_prefix = false;             // Esc and a character, or Esc and a whole key's sequence,
                                         // together are that key with Alt
};

// What one decision leaves for the next: a control sequence too long to be a key is dropped
// up to its final byte, however many reads its bytes take.
struct KeyDecoderState {
    bool dropping_sequence = false;
};

enum class DecodeOutcome {
    KEY,         // key_bytes holds one character code, or 0 and a scan code
    NOTHING,     // the consumed bytes were an unknown or broken sequence: no key
    INCOMPLETE,  // the bytes may be the start of a longer sequence: wait for more
};

struct DecodedKey {
    DecodeOutcome outcome;
    size_t consumed;        // bytes of the input that this key took
    uint8_t key_bytes[2];
    int key_byte_count;
};

// Decodes the first key of input. input_may_continue says whether more bytes may still come
// (when it is false, an Esc that starts no complete sequence is a lone Esc, or with alt_prefix
// the Alt form of the one character after it). Never consumes a byte that belongs to a
// following key; INCOMPLETE only while input_may_continue. state carries over between calls
// on one stream.
DecodedKey decode_key(const uint8_t *input, size_t length, bool input_may_continue,
                      const KeyDecoderSettings &settings, KeyDecoderState *state);

// The PC's scan code for Alt with the key that types character (US layout), 0 when there is none.
uint8_t alt_scan_code(uint8_t character);
// The PC's scan code for Alt with an extended key (an arrow, Home, F1), 0 when there is none.
uint8_t alt_extended_scan_code(uint8_t scan_code);

#endif
