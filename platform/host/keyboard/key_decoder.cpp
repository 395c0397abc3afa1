#include "platform/host/keyboard/key_decoder.h"
#include "platform/host/terminal/cp437_glyphs.h"

#include <string.h>

namespace {

const uint8_t BYTE_BACKSPACE = 8;
const uint8_t BYTE_DELETE = 127;
const uint8_t BYTE_ENTER = 13;
const uint8_t BYTE_LINE_FEED = 10;
const uint8_t BYTE_TAB = 9;
const uint8_t BYTE_SPACE = 32;
// A control sequence longer than this is not one the decoder could know; it is dropped.
const size_t LONGEST_SEQUENCE = 32;

DecodedKey character_key(size_t consumed, uint8_t character)
{
    return DecodedKey{DecodeOutcome::KEY, consumed, {character, 0}, 1};
}

DecodedKey extended_key(size_t consumed, uint8_t scan_code)
{
    return DecodedKey{DecodeOutcome::KEY, consumed, {0, scan_code}, 2};
}

DecodedKey no_key(size_t consumed)
{
    return DecodedKey{DecodeOutcome::NOTHING, consumed, {0, 0}, 0};
}

DecodedKey incomplete_key()
{
    return DecodedKey{DecodeOutcome::INCOMPLETE, 0, {0, 0}, 0};
}

// An extended key, or no key when scan_code is 0 (a sequence the decoder does not know).
DecodedKey known_or_ignored(size_t consumed, uint8_t scan_code)
{
    return scan_code != 0 ? extended_key(consumed, scan_code) : no_key(consumed);
}

// Esc and the character after it, sent together by a terminal for Alt and that key. Alt with
// the space bar types a blank on the PC; combinations the PC has no code for give nothing.
DecodedKey alt_key(uint8_t character)
{
    if (character == BYTE_SPACE)
        return character_key(2, BYTE_SPACE);
    return known_or_ignored(2, alt_scan_code(character));
}

// What a started sequence gives when no more bytes will come: the Esc was a key of its own, or
// on a terminal Esc and one character were Alt with that character's key.
DecodedKey unfinished_sequence(const uint8_t *input, size_t length, bool input_may_continue, bool alt_prefix)
{
    if (input_may_continue)
        return incomplete_key();
    if (length == 2 && alt_prefix)
        return alt_key(input[1]);
    return character_key(1, BYTE_ESCAPE);
}

// Bytes that may stand between a control sequence's introducer and its final byte.
bool inside_sequence(uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

// The rest of a sequence that was too long to be a key: dropped up to and with its final
// byte. A byte that cannot belong to it ends it and is the next key.
DecodedKey drop_rest_of_sequence(const uint8_t *input, size_t length, bool input_may_continue,
                                 KeyDecoderState *state)
{
    size_t index = 0;
    while (index < length && inside_sequence(input[index]))
        ++index;
    if (index == length) {
        state->dropping_sequence = input_may_continue;
        return no_key(length);
    }
    state->dropping_sequence = false;
    bool final_byte = input[index] >= 0x40 && input[index] <= 0x7E;
    return no_key(final_byte ? index + 1 : index);
}

// Keys sent as CSI number ~ (VT220 and xterm), by number.
uint8_t tilde_scan_code(int number)
{
    switch (number) {
    case 1: case 7: return SCAN_HOME;
    case 2: return SCAN_INSERT;
    case 3: return SCAN_DELETE;
    case 4: case 8: return SCAN_END;
    case 5: return SCAN_PAGE_UP;
    case 6: return SCAN_PAGE_DOWN;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(SCAN_F1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(SCAN_F1 + 5 + number - 17);
    case 23: return SCAN_F11;
    case 24: return SCAN_F12;
    default: return 0;
    }
}

// Keys sent as CSI or SS3 followed by a letter: the cursor keys, Home, End and F1-F4.
uint8_t letter_scan_code(uint8_t letter)
{
    switch (letter) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(SCAN_F1 + letter - 'P');
    default: return 0;
    }
}

bool in_range(uint8_t byte, uint8_t lowest, uint8_t highest)
{
    return byte >= lowest && byte <= highest;
}

// The numeric keypad in application mode, which the keypad transmit string turns on, sends SS3
// and a letter for each key: the character printed on the key, or 0 for other letters.
uint8_t keypad_character(uint8_t letter)
{
    if (letter == 'M')
        return BYTE_ENTER;
    if (letter == 'X')
        return '=';
    if (in_range(letter, 'j', 'y'))
        return static_cast<uint8_t>("*+,-./0123456789"[letter - 'j']);
    return 0;
}

// The first parameter of a CSI sequence (1 when absent), or -1 when the parameters are not
// plain numbers (private forms such as mouse reports); later parameters carry modifiers,
// which a PC keyboard's extended keys do not distinguish here.
int first_parameter(const uint8_t *parameters, size_t length)
{
    int value = 0;
    bool has_digits = false;
    size_t index = 0;
    for (; index < length && in_range(parameters[index], '0', '9'); ++index) {
        value = value * 10 + (parameters[index] - '0');
        has_digits = true;
        if (value > 999)
            return -1;
    }
    for (size_t rest = index; rest < length; ++rest)
        if (parameters[rest] != ';' && !in_range(parameters[rest], '0', '9'))
            return -1;
    return has_digits ? value : 1;
}

// input starts with ESC [.
DecodedKey decode_csi(const uint8_t *input, size_t length, bool input_may_continue, bool alt_prefix,
                      KeyDecoderState *state)
{
    if (length >= 3 && input[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A to E
        if (length < 4)
            return unfinished_sequence(input, length, input_may_continue, alt_prefix);
        if (!in_range(input[3], 0x40, 0x7E))
            return no_key(3);
        return known_or_ignored(4, in_range(input[3], 'A', 'E') ? SCAN_F1 + input[3] - 'A' : 0);
    }
    size_t index = 2;
    while (index < length && in_range(input[index], 0x30, 0x3F))
        ++index;
    size_t parameters_end = index;
    while (index < length && in_range(input[index], 0x20, 0x2F))
        ++index;
    // Too long for any key: all of it goes, also the bytes of later reads.
    if (index > LONGEST_SEQUENCE)
        return no_key(2 + drop_rest_of_sequence(input + 2, length - 2, input_may_continue, state).consumed);
    if (index == length)
        return unfinished_sequence(input, length, input_may_continue, alt_prefix);
    uint8_t final_byte = input[index];
    if (!in_range(final_byte, 0x40, 0x7E))
        return no_key(index);  // broken off: the byte that broke it is the next key
    if (parameters_end != index)
        return no_key(index + 1);  // intermediate bytes: no key of ours
    int parameter = first_parameter(input + 2, parameters_end - 2);
    uint8_t scan_code = 0;
    if (final_byte == '~')
        scan_code = tilde_scan_code(parameter);
    else if (parameter == 1)
        scan_code = letter_scan_code(final_byte);
    return known_or_ignored(index + 1, scan_code);
}

// input starts with ESC O.
DecodedKey decode_ss3(const uint8_t *input, size_t length, bool input_may_continue, bool alt_prefix)
{
    if (length < 3)
        return unfinished_sequence(input, length, input_may_continue, alt_prefix);
    if (!in_range(input[2], 0x40, 0x7E))
        return no_key(2);
    uint8_t keypad = keypad_character(input[2]);
    if (keypad != 0)
        return character_key(3, keypad);
    return known_or_ignored(3, letter_scan_code(input[2]));
}

// The longest of the given sequences that input starts with; *may_grow when input is the start
// of a longer one.
const KeySequence *longest_sequence_match(const uint8_t *input, size_t length,
                                          const std::vector<KeySequence> &sequences, bool *may_grow)
{
    const KeySequence *best = nullptr;
    *may_grow = false;
    for (const KeySequence &sequence : sequences) {
        size_t size = sequence.bytes.size();
        if (size == 0)
            continue;
        size_t compared = size < length ? size : length;
        if (memcmp(input, sequence.bytes.data(), compared) != 0)
            continue;
        if (size > length)
            *may_grow = true;
        else if (best == nullptr || size > best->bytes.size())
            best = &sequence;
    }
    return best;
}

DecodedKey decode_escape(const uint8_t *input, size_t length, bool input_may_continue,
                         const KeyDecoderSettings &settings, KeyDecoderState *state, bool alt_prefix);

// Whether the bytes after an Esc begin a key's sequence: CSI, SS3 or one of the given ones.
bool starts_sequence(const uint8_t *input, size_t length, const std::vector<KeySequence> &sequences)
{
    if (length >= 2 && (input[1] == '[' || input[1] == 'O'))
        return true;
    bool may_grow = false;
    return longest_sequence_match(input, length, sequences, &may_grow) != nullptr || may_grow;
}

// Esc and then a whole key's sequence, as rxvt and PuTTY send Alt with an arrow: that key with
// Alt. Two Esc bytes and nothing after them are Esc, twice.
DecodedKey decode_alt_sequence(const uint8_t *input, size_t length, bool input_may_continue,
                               const KeyDecoderSettings &settings, KeyDecoderState *state)
{
    if (length == 2)
        return input_may_continue ? incomplete_key() : character_key(1, BYTE_ESCAPE);
    if (!starts_sequence(input + 1, length - 1, settings.sequences))
        return character_key(1, BYTE_ESCAPE);
    DecodedKey key = decode_escape(input + 1, length - 1, input_may_continue, settings, state, false);
    if (key.outcome == DecodeOutcome::INCOMPLETE)
        return key;
    if (key.consumed <= 1)
        return character_key(1, BYTE_ESCAPE);  // the sequence never came whole
    if (key.outcome == DecodeOutcome::NOTHING)
        return no_key(key.consumed + 1);
    if (key.key_byte_count == 2)
        return known_or_ignored(key.consumed + 1, alt_extended_scan_code(key.key_bytes[1]));
    return known_or_ignored(key.consumed + 1, alt_scan_code(key.key_bytes[0]));
}

DecodedKey decode_escape(const uint8_t *input, size_t length, bool input_may_continue,
                         const KeyDecoderSettings &settings, KeyDecoderState *state, bool alt_prefix)
{
    bool may_grow = false;
    const KeySequence *match = longest_sequence_match(input, length, settings.sequences, &may_grow);
    if (may_grow && input_may_continue)
        return incomplete_key();
    if (match != nullptr)
        return extended_key(match->bytes.size(), match->scan_code);
    if (length == 1)
        return unfinished_sequence(input, length, input_may_continue, alt_prefix);
    if (input[1] == '[')
        return decode_csi(input, length, input_may_continue, alt_prefix, state);
    if (input[1] == 'O')
        return decode_ss3(input, length, input_may_continue, alt_prefix);
    if (alt_prefix && input[1] == BYTE_ESCAPE)
        return decode_alt_sequence(input, length, input_may_continue, settings, state);
    if (!alt_prefix)
        return character_key(1, BYTE_ESCAPE);  // Esc, then a key of its own
    return alt_key(input[1]);
}

// A UTF-8 character typed on a terminal: its code page 437 byte, or no key when it has none.
DecodedKey decode_utf8(const uint8_t *input, size_t length, bool input_may_continue)
{
    uint8_t lead = input[0];
    size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (size == 0 || lead > 0xF4)
        return no_key(1);
    uint32_t code_point = lead & (0x7F >> size);
    for (size_t index = 1; index < size; ++index) {
        if (index == length)
            return input_may_continue ? incomplete_key() : no_key(length);
        if ((input[index] & 0xC0) != 0x80)
            return no_key(index);
        code_point = (code_point << 6) | (input[index] & 0x3F);
    }
    int character = cp437_byte_of_code_point(code_point);
    // A pasted arrow or note glyph stands where Esc or Enter would: a glyph never acts as a key.
    bool is_control_glyph = character < 32 || character == 127;
    return is_control_glyph ? no_key(size) : character_key(size, static_cast<uint8_t>(character));
}

} // namespace

uint8_t alt_extended_scan_code(uint8_t scan_code)
{
    switch (scan_code) {
    case SCAN_HOME: return 0x97;
    case SCAN_UP: return 0x98;
    case SCAN_PAGE_UP: return 0x99;
    case SCAN_LEFT: return 0x9B;
    case SCAN_RIGHT: return 0x9D;
    case SCAN_END: return 0x9F;
    case SCAN_DOWN: return 0xA0;
    case SCAN_PAGE_DOWN: return 0xA1;
    case SCAN_INSERT: return 0xA2;
    case SCAN_DELETE: return 0xA3;
    case SCAN_F11: return 0x8B;
    case SCAN_F12: return 0x8C;
    default: break;
    }
    // Alt with F1-F10 follows on from 68h.
    if (scan_code >= SCAN_F1 && scan_code < SCAN_F1 + 10)
        return static_cast<uint8_t>(0x68 + scan_code - SCAN_F1);
    return 0;
}

uint8_t alt_scan_code(uint8_t character)
{
    // The PC's keys by scan code from 10h, blanks where a key types no character; the digit
    // row's keys have Alt codes of their own, from 78h.
    static const char KEYS[] = "qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
    static const char SHIFTED_KEYS[] = "QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";
    static const char DIGIT_ROW[] = "1234567890-=";
    static const char SHIFTED_DIGIT_ROW[] = "!@#$%^&*()_+";
    switch (character) {
    case BYTE_ESCAPE: return 0x01;
    case BYTE_BACKSPACE: case BYTE_DELETE: return 0x0E;
    case BYTE_ENTER: case BYTE_LINE_FEED: return 0x1C;
    case BYTE_TAB: return 0xA5;
    case BYTE_SPACE: case 0: return 0;
    default: break;
    }
    for (uint8_t index = 0; index < sizeof DIGIT_ROW - 1; ++index)
        if (character == DIGIT_ROW[index] || character == SHIFTED_DIGIT_ROW[index])
            return static_cast<uint8_t>(0x78 + index);
    for (uint8_t index = 0; index < sizeof KEYS - 1; ++index)
        if (character == KEYS[index] || character == SHIFTED_KEYS[index])
            return static_cast<uint8_t>(0x10 + index);
    return 0;
}

DecodedKey decode_key(const uint8_t *input, size_t length, bool input_may_continue,
                      const KeyDecoderSettings &settings, KeyDecoderState *state)
{
    if (length == 0)
        return input_may_continue ? incomplete_key() : no_key(0);
    if (state->dropping_sequence) {
        DecodedKey dropped = drop_rest_of_sequence(input, length, input_may_continue, state);
        if (dropped.consumed > 0)
            return dropped;
    }
    uint8_t first = input[0];
    switch (first) {
    case 0:  // NUL and the next byte: an extended key as the PC delivers it
        if (length >= 2)
            return extended_key(2, input[1]);
        return input_may_continue ? incomplete_key() : no_key(1);
    case BYTE_ESCAPE:
        return decode_escape(input, length, input_may_continue, settings, state, settings.alt_prefix);
    case BYTE_DELETE:
    case BYTE_BACKSPACE:
        return character_key(1, BYTE_BACKSPACE);
    case BYTE_LINE_FEED:
    case BYTE_ENTER:
        return character_key(1, BYTE_ENTER);
    default:
        if (first >= 0x80 && settings.utf8_input)
            return decode_utf8(input, length, input_may_continue);
        return character_key(1, first);
    }
}
