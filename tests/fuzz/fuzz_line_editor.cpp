// Any key sequence on any field keeps the edited text well formed: NUL-terminated within the
// width, only the characters a field takes, the cursor on a cell of the field, and the field on
// screen showing exactly the text. Keys reach edit_field as the binary's do, through a pipe.
#include "fuzz_check.h"
#include "platform/host/keyboard/keyboard.h"
#include "platform/host/terminal/screen_model.h"
#include "platform/platform.h"
#include "ui/line_editor.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int16_t FIELD_ROW = 10;
const size_t LONGEST_KEY_STREAM = 64;

bool is_field_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '\\' || c == '_';
}

// Runs one edit with keys on a fresh pipe; false when the pipe could not be had.
bool edit_with_keys(const std::string &keys, int16_t column, char *buffer, int16_t width, int16_t *result)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    bool written = write(ends[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    close(ends[1]);
    if (written) {
        use_keyboard_input(ends[0]);
        *result = edit_field(FIELD_ROW, column, buffer, width);
    }
    close(ends[0]);
    return written;
}

void check_field(const char *buffer, int16_t column, int16_t width, int16_t result)
{
    FUZZ_CHECK(result == EDIT_ACCEPT || result == EDIT_CANCEL);
    size_t length = strnlen(buffer, static_cast<size_t>(width) + 1);
    FUZZ_CHECK(length <= static_cast<size_t>(width));
    for (size_t index = 0; index < length; ++index)
        FUZZ_CHECK(is_field_character(buffer[index]));
    const ScreenModel &screen = screen_model();
    FUZZ_CHECK(screen.text_row == FIELD_ROW);
    FUZZ_CHECK(screen.text_column >= column && screen.text_column < column + width);
    for (int16_t cell = 0; cell < width; ++cell) {
        char shown = static_cast<char>(screen_cell(FIELD_ROW, static_cast<int16_t>(column + cell)).character);
        FUZZ_CHECK(shown == (static_cast<size_t>(cell) < length ? buffer[cell] : ' '));
    }
}

}  // namespace

// Input: width, column, then the default text up to a 0xFF byte, then the key bytes as a pipe
// carries them (NUL and a scan code for an extended key).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int16_t width = static_cast<int16_t>(1 + data[0] % 79);
    int16_t column = static_cast<int16_t>(1 + data[1] % (81 - width));
    size_t at = 2;
    std::string default_text;
    for (; at < size && data[at] != 0xFF; ++at)
        if (default_text.size() < static_cast<size_t>(width) && is_field_character(static_cast<char>(data[at])))
            default_text += static_cast<char>(data[at]);
    std::string keys(reinterpret_cast<const char *>(data) + (at < size ? at + 1 : size),
                     reinterpret_cast<const char *>(data) + size);
    if (keys.size() > LONGEST_KEY_STREAM)
        keys.resize(LONGEST_KEY_STREAM);

    // Every prefix of the keys, then Enter, shows the state after each key; exact-size buffers
    // make a write past width + 1 bytes an ASan report.
    for (size_t prefix = 0; prefix <= keys.size(); ++prefix) {
        std::vector<char> buffer(static_cast<size_t>(width) + 1, '\0');
        std::memcpy(buffer.data(), default_text.c_str(), default_text.size() + 1);
        reset_screen_model();
        set_text_mode(3);
        int16_t result = 0;
        if (!edit_with_keys(keys.substr(0, prefix) + "\r", column, buffer.data(), width, &result))
            return 0;
        check_field(buffer.data(), column, width, result);
    }
    return 0;
}
