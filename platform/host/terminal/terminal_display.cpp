#include "platform/host/terminal/terminal_display.h"
#include "platform/host/terminal/cp437_glyphs.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/host/posix/ending_signals.h"
#include "platform/host/posix/stop_held.h"
#include "platform/host/posix/write_all.h"

#include <sys/ioctl.h>

namespace {

const char RESET_COLOURS[] = "\033[0m";
const char HOME_AND_ERASE[] = "\033[H\033[2J";
const char ERASE_BELOW[] = "\033[J";
const char REVERSE[] = "\033[0;7m";
const char HIDE_CURSOR[] = "\033[?25l";
const char SHOW_CURSOR[] = "\033[?25h";
// ANSI colour numbers of the PC's colours 0-7 (blue and red, cyan and brown trade places).
const int ANSI_OF_PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Display {
    bool active = false;
    int fd = -1;
    DisplaySettings settings;
    bool too_small = false;  // the notice shows instead of the screen
    ShownScreen shown;
};

Display display;

void append_cursor_move(std::string *out, int row, int column)
{
    *out += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

const uint8_t MONOCHROME_PLAIN = 0x07;
const uint8_t MONOCHROME_REVERSE = 0x70;

// What a cell's attribute looks like on the terminal: itself in colour; without colours, only
// what stands out from the working field (black or blue) is marked, in reverse video.
uint8_t shown_attribute(uint8_t attribute, bool colour)
{
    if (colour)
        return attribute;
    int background = (attribute >> 4) & 7;
    return background == 0 || background == 1 ? MONOCHROME_PLAIN : MONOCHROME_REVERSE;
}

// Bright text colours as 90-97, so that no terminal turns them into bold type.
void append_colours(std::string *out, uint8_t attribute, bool colour)
{
    if (!colour) {
        *out += attribute == MONOCHROME_REVERSE ? REVERSE : RESET_COLOURS;
        return;
    }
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

// Sends the cursor of the terminal to the line below the screen, or when the terminal has no
// more, to its last line, or at the run's own ending (at_text_position) to where the screen left
// it, as the PC's prompt would follow; either way the shell's prompt leaves the installer's last
// message in view. A notice that the terminal is too small is cleared.
std::string display_restore_bytes(bool at_text_position)
{
    int rows = 0, columns = 0;
    bool taller = read_terminal_size(display.fd, &rows, &columns) && rows > SCREEN_ROWS;
    std::string bytes = RESET_COLOURS;
    if (display.too_small) {
        bytes += HOME_AND_ERASE;
    } else if (taller) {
        append_cursor_move(&bytes, SCREEN_ROWS + 1, 1);
    } else if (at_text_position) {
        append_cursor_move(&bytes, screen_model().text_row, screen_model().text_column);
        bytes += ERASE_BELOW;
    } else {
        append_cursor_move(&bytes, SCREEN_ROWS, 1);
    }
    bytes += SHOW_CURSOR;
    bytes += display.settings.keypad_off;
    return bytes;
}

// The notice centred on a terminal of rows x columns, cut to its width.
std::string too_small_notice_bytes(int rows, int columns)
{
    std::string notice = TOO_SMALL_NOTICE;
    if (static_cast<int>(notice.size()) > columns)
        notice.resize(static_cast<size_t>(columns));
    std::string bytes = std::string(RESET_COLOURS) + HOME_AND_ERASE + HIDE_CURSOR;
    append_cursor_move(&bytes, (rows + 1) / 2, (columns - static_cast<int>(notice.size())) / 2 + 1);
    return bytes + notice;
}

// Sends bytes whole: a stop of the job or an ending signal waits, so the bytes that give the
// terminal back never land inside a sequence.
bool send_to_terminal(const std::string &bytes)
{
    EndingSignalsHeld held;
    StopHeld stop_held;
    return write_all(display.fd, bytes.data(), bytes.size());
}

// After a resize or a stop: everything is painted afresh, or the notice shows.
void take_terminal_change()
{
    int rows = 0, columns = 0;
    display.too_small = !terminal_holds_screen(display.fd);
    display.shown.painted = false;
    remember_display_restore(display.fd, display_restore_bytes(false));
    if (display.too_small && read_terminal_size(display.fd, &rows, &columns))
        send_to_terminal(too_small_notice_bytes(rows, columns));
}

} // namespace

std::string render_screen_update(const ScreenModel &model, ShownScreen *shown, const DisplaySettings &settings)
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
            uint8_t attribute = shown_attribute(wanted.attribute, settings.colour);
            if (shown->attribute != attribute)
                append_colours(&cells, attribute, settings.colour);
            append_glyph(&cells, wanted.character, settings.utf8);
            known = wanted;
            shown->attribute = attribute;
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

void start_terminal_display(int fd, const DisplaySettings &settings)
{
    display.active = true;
    display.fd = fd;
    display.settings = settings;
    display.too_small = false;
    display.shown = ShownScreen();
    remember_display_restore(fd, display_restore_bytes(false));
}

void present_screen()
{
    if (!display.active)
        return;
    if (take_repaint_notification())
        take_terminal_change();
    if (display.too_small)
        return;
    bool first_paint = !display.shown.painted;
    std::string update = render_screen_update(screen_model(), &display.shown, display.settings);
    if (first_paint)
        update = display.settings.keypad_on + update;
    if (!update.empty() && !send_to_terminal(update))
        display.shown.painted = false;  // unknown what arrived: paint everything next time
}

void repaint_terminal_display()
{
    if (!display.active)
        return;
    take_terminal_change();
    present_screen();
}

void stop_terminal_display()
{
    if (display.active)
        remember_display_restore(display.fd, display_restore_bytes(true));
    display.active = false;
}
