/*
 * Walks the cells twice, first for glyphs and then for attributes, and ends with the cursor line.
 */
#include "platform/host/terminal/screen_dump.h"
#include "platform/host/terminal/cp437_glyphs.h"

std::string format_screen_dump(const ScreenModel &model)
{
    static const char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string dump;
    for (const auto &row : model.cells) {
        for (const ScreenCell &cell : row)
            append_cp437_utf8(&dump, cell.character);
        dump += '\n';
    }
    for (const auto &row : model.cells) {
        for (const ScreenCell &cell : row) {
            // The high half goes first, so attribute 0x1F is written as 1F; each half is 0-15 and
            // stays inside HEX_DIGITS.
            dump += HEX_DIGITS[cell.attribute >> 4];
            dump += HEX_DIGITS[cell.attribute & 0x0F];
        }
        dump += '\n';
    }
    dump += "cursor " + std::to_string(model.text_row) + " " + std::to_string(model.text_column) + "\n";
    return dump;
}
