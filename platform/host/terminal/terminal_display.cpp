#include "platform/host/terminal/terminal_display.h"
#include "platform/host/terminal/cp437_glyphs.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/host/posix/write_all.h"

#include <sys/ioctl.h>

namespace {

const char RESET_COLOURS[] = "\033[0m";
const char HOME_AND_ERASE[] = "\033[H\033[2J";
const char HIDE_CURSOR[] = "\033[?25l";
const char SHOW_CURSOR[] = "\033[?25h";
// ANSI colour numbers of the PC's colours 0-7 (blue and red, cyan and brown trade places).
const int ANSI_OF_PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Display {
    bool active = false;
    int fd = -1;
    bool utf8 = false;
    std::string keypad_on;
    std::string keypad_off;
    ShownScreen shown;
};

Display display;

void append_cursor_move(std::string *out, int row, int column)
{
    *out += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Bright text colours as 90-97, so that no terminal turns them into bold type.
void append_colours(std::string *out, uint8_t attribute)
{
    int text = attribute & 0x0F;
    int foreground = (text >= 8 ? 90 : 30) + ANSI_OF_PC_COLOUR[text & 7];
    int background = 40 + ANSI_OF_PC_COLOUR[(attribute >> 4) & 7];
    *out += "\033[" + std::to_string(foreground) + ";" + std::to_string(background) + "m";
}

void append_glyph(std::string *out, uint8_t character, bool utf8)
{
    if (utf8)
        append_cp437_utf8(out, character);
    else
        out->push_back(cp437_ascii_look_alike(character));
}

bool same_cell(const ScreenCell &a, const ScreenCell &b)
{
    return a.character == b.character && a.attribute == b.attribute;
}

// Sends the cursor of the terminal to the line below the screen, or to its last line when the
// terminal has no more, so the shell's prompt leaves the installer's last screen in view.
std::string display_restore_bytes()
{
    int rows = 0, columns = 0;
    int row = read_terminal_size(display.fd, &rows, &columns) && rows > SCREEN_ROWS
                  ? SCREEN_ROWS + 1
                  : SCREEN_ROWS;
    std::string bytes = RESET_COLOURS;
    append_cursor_move(&bytes, row, 1);
    bytes += SHOW_CURSOR;
    bytes += display.keypad_off;
    return bytes;
}

} // namespace

std::string render_screen_update(const ScreenModel &model, ShownScreen *shown, bool utf8)
{
    std::string cells;
    if (!shown->painted) {
        cells = RESET_COLOURS;
        cells += HOME_AND_ERASE;
        shown->attribute = 0x07;
        shown->cursor_row = 1;
        shown->cursor_column = 1;
    }
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const ScreenCell &wanted = model.cells[row - 1][column - 1];
            ScreenCell &known = shown->cells[row - 1][column - 1];
            if (shown->painted && same_cell(wanted, known))
                continue;
            if (shown->cursor_row != row || shown->cursor_column != column)
                append_cursor_move(&cells, row, column);
            if (shown->attribute != wanted.attribute)
                append_colours(&cells, wanted.attribute);
            append_glyph(&cells, wanted.character, utf8);
            known = wanted;
            shown->attribute = wanted.attribute;
            shown->cursor_row = row;
            // After the last column terminals differ (pending wrap), so the place is unknown.
            shown->cursor_column = column < SCREEN_COLUMNS ? column + 1 : 0;
        }
    }
    shown->painted = true;
    bool cursor_in_place = shown->cursor_row == model.text_row && shown->cursor_column == model.text_column;
    if (cells.empty() && cursor_in_place)
        return std::string();
    std::string update;
    if (!cells.empty())
        update = HIDE_CURSOR + cells;
    if (!cursor_in_place)
        append_cursor_move(&update, model.text_row, model.text_column);
    if (!cells.empty())
        update += SHOW_CURSOR;
    shown->cursor_row = model.text_row;
    shown->cursor_column = model.text_column;
    return update;
}

bool read_terminal_size(int fd, int *rows, int *columns)
{
    winsize size;
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    *rows = size.ws_row;
    *columns = size.ws_col;
    return true;
}

bool terminal_holds_screen(int fd)
{
    int rows = 0, columns = 0;
    if (!read_terminal_size(fd, &rows, &columns))
        return true;
    return rows >= SCREEN_ROWS && columns >= SCREEN_COLUMNS;
}

void start_terminal_display(int fd, bool utf8, const std::string &keypad_on,
                            const std::string &keypad_off)
{
    display.active = true;
    display.fd = fd;
    display.utf8 = utf8;
    display.keypad_on = keypad_on;
    display.keypad_off = keypad_off;
    display.shown = ShownScreen();
    remember_display_restore(fd, display_restore_bytes());
}

void present_screen()
{
    if (!display.active)
        return;
    bool first_paint = !display.shown.painted;
    std::string update = render_screen_update(screen_model(), &display.shown, display.utf8);
    if (first_paint)
        update = display.keypad_on + update;
    if (!update.empty() && !write_all(display.fd, update.data(), update.size()))
        display.shown.painted = false;  // unknown what arrived: paint everything next time
}

void repaint_terminal_display()
{
    if (!display.active)
        return;
    display.shown.painted = false;
    remember_display_restore(display.fd, display_restore_bytes());
    present_screen();
}

void stop_terminal_display()
{
    display.active = false;
}
