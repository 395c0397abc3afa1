#include "platform/host/terminal/terminal_display.h"
#include "platform/host/terminal/cp437_glyphs.h"
#include "platform/host/terminal/message_bar_lines.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/host/posix/ending_signals.h"
#include "platform/host/posix/signals_held.h"
#include "platform/host/posix/write_all.h"

#include <sys/ioctl.h>

namespace {

const char RESET_COLOURS[] = "\033[0m";
const char HOME_AND_ERASE[] = "\033[H\033[2J";
const char ERASE_BELOW[] = "\033[J";
const char ERASE_LINE_RIGHT[] = "\033[K";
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
    bool ending_unshown = false;  // too small at the run's end: its lines are told afterwards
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

// A cell marked so in ShownScreen is not known to show anything.
const ScreenCell UNKNOWN_CELL = {0, 0xFF};
// An erase pays from this many cells on: its cursor move and colours cost about as much.
const int FEWEST_CELLS_TO_ERASE = 4;

bool is_blank(uint8_t character)
{
    return character == ' ' || character == 0 || character == 0xFF;
}

uint8_t shown_background(uint8_t attribute)
{
    return attribute & 0x70;
}

// Cells look alike when they show the same glyph in the same colours; blanks show no text
// colour, so only their backgrounds count.
bool looks_same(const ScreenCell &wanted, const ScreenCell &known, bool colour)
{
    if (known.attribute == UNKNOWN_CELL.attribute)
        return false;
    uint8_t wanted_attribute = shown_attribute(wanted.attribute, colour);
    uint8_t known_attribute = shown_attribute(known.attribute, colour);
    if (is_blank(wanted.character) && is_blank(known.character))
        return shown_background(wanted_attribute) == shown_background(known_attribute);
    return wanted.character == known.character && wanted_attribute == known_attribute;
}

// Whether the terminal can erase to blanks of this shown attribute: with bce in any colour, where
// the erase ends at the screen's edges (erase_fits); else only in its own colours, which the
// screen without colour takes for plain.
bool can_erase_to(uint8_t attribute, const DisplaySettings &settings, bool erase_fits)
{
    return settings.colour ? settings.background_erase && erase_fits : attribute == MONOCHROME_PLAIN;
}

// An erase to a row's end stops at column 80 only on a terminal as wide as the screen.
bool row_erase_fits(const ShownScreen &shown)
{
    return shown.terminal_columns == SCREEN_COLUMNS;
}

// An erase of the whole terminal stays on the screen only where the terminal is no larger.
bool screen_erase_fits(const ShownScreen &shown)
{
    return shown.terminal_rows <= shown.rows && shown.terminal_columns <= SCREEN_COLUMNS;
}

// The shown attribute of the blanks that most often share a background on the shown rows.
uint8_t commonest_blank(const ScreenModel &model, int rows, bool colour)
{
    int counts[8] = {0};
    uint8_t attributes[8] = {0};
    for (int row = 0; row < rows; ++row) {
        for (const ScreenCell &cell : model.cells[row]) {
            if (!is_blank(cell.character))
                continue;
            uint8_t attribute = shown_attribute(cell.attribute, colour);
            int background = shown_background(attribute) >> 4;
            if (counts[background]++ == 0)
                attributes[background] = attribute;
        }
    }
    int best = 0;
    for (int background = 1; background < 8; ++background)
        if (counts[background] > counts[best])
            best = background;
    return attributes[best];
}

struct Update {
    std::string bytes;
    bool moved = false;  // the cursor jumped: it hides while drawing
};

void move_to(Update *update, ShownScreen *shown, int row, int column)
{
    if (shown->cursor_row == row && shown->cursor_column == column)
        return;
    append_cursor_move(&update->bytes, row, column);
    update->moved = true;
    shown->cursor_row = row;
    shown->cursor_column = column;
}

void set_colours(Update *update, ShownScreen *shown, uint8_t attribute, bool colour)
{
    if (shown->attribute != attribute)
        append_colours(&update->bytes, attribute, colour);
    shown->attribute = attribute;
}

// Starts from an erased screen: in the commonest blank where the terminal can erase to it,
// else in its own colours, which only the screen without colour knows for what they show.
void erase_whole_screen(const ScreenModel &model, ShownScreen *shown, const DisplaySettings &settings, Update *update)
{
    uint8_t blank = commonest_blank(model, shown->rows, settings.colour);
    bool in_blank = can_erase_to(blank, settings, screen_erase_fits(*shown));
    if (in_blank) {
        append_colours(&update->bytes, blank, settings.colour);
        shown->attribute = blank;
    } else {
        update->bytes += RESET_COLOURS;
        shown->attribute = DEFAULT_ATTRIBUTE;
    }
    update->bytes += HOME_AND_ERASE;
    update->moved = true;
    shown->cursor_row = 1;
    shown->cursor_column = 1;
    const ScreenCell erased = in_blank ? ScreenCell{' ', blank}
                                       : settings.colour ? UNKNOWN_CELL : ScreenCell{' ', MONOCHROME_PLAIN};
    for (auto &row : shown->cells)
        for (ScreenCell &cell : row)
            cell = erased;
}

// An update that changes most of the screen to one blank is cheaper as an erase and the rest.
bool worth_erasing_screen(const ScreenModel &model, const ShownScreen &shown, const DisplaySettings &settings)
{
    uint8_t blank = commonest_blank(model, shown.rows, settings.colour);
    if (!can_erase_to(blank, settings, screen_erase_fits(shown)))
        return false;
    int changed = 0;
    for (int row = 0; row < shown.rows; ++row)
        for (int column = 0; column < SCREEN_COLUMNS; ++column)
            if (!looks_same(model.cells[row][column], shown.cells[row][column], settings.colour))
                ++changed;
    return changed > shown.rows * SCREEN_COLUMNS / 2;
}

// The first column of the row's run of like blanks up to column 80 that an erase can draw, or
// past the row when there is none worth it.
int erasable_tail(const ScreenCell *wanted, const ScreenCell *known, const ShownScreen &shown,
                  const DisplaySettings &settings)
{
    const ScreenCell &last = wanted[SCREEN_COLUMNS - 1];
    uint8_t attribute = shown_attribute(last.attribute, settings.colour);
    if (!is_blank(last.character) || !can_erase_to(attribute, settings, row_erase_fits(shown)))
        return SCREEN_COLUMNS + 1;
    int first = SCREEN_COLUMNS;
    int changed = 0;
    while (first >= 1 && is_blank(wanted[first - 1].character) &&
           shown_background(shown_attribute(wanted[first - 1].attribute, settings.colour)) == shown_background(attribute)) {
        if (!looks_same(wanted[first - 1], known[first - 1], settings.colour))
            ++changed;
        --first;
    }
    return changed >= FEWEST_CELLS_TO_ERASE ? first + 1 : SCREEN_COLUMNS + 1;
}

// Whether the cell can be sent again as it is, with no colours to change first.
bool fits_colours_in_force(const ScreenCell &cell, const ShownScreen &shown, bool colour)
{
    uint8_t attribute = shown_attribute(cell.attribute, colour);
    if (shown.attribute == attribute)
        return true;
    return is_blank(cell.character) && shown.attribute >= 0 &&
           shown_background(static_cast<uint8_t>(shown.attribute)) == shown_background(attribute);
}

void draw_cell(const ScreenCell &wanted, int row, int column, ShownScreen *shown, const DisplaySettings &settings,
               Update *update)
{
    move_to(update, shown, row, column);
    // A blank shows no text colour: the colours in force do when their background is right.
    if (!fits_colours_in_force(wanted, *shown, settings.colour))
        set_colours(update, shown, shown_attribute(wanted.attribute, settings.colour), settings.colour);
    append_glyph(&update->bytes, wanted.character, settings.utf8);
    // After the last column terminals differ (pending wrap), so the place is unknown.
    shown->cursor_column = column < SCREEN_COLUMNS ? column + 1 : 0;
}

// Whether the cursor, right after the last cell sent on this row, had better write the
// unchanged cells up to column than jump over them: a few plain cells cost less than a move.
bool cheaper_to_write_through(const ScreenCell *wanted, int column, int row, const ShownScreen &shown,
                              const DisplaySettings &settings)
{
    const int LONGEST_GAP = 4;
    if (shown.cursor_row != row || shown.cursor_column < 1 || column - shown.cursor_column > LONGEST_GAP)
        return false;
    for (int gap = shown.cursor_column; gap < column; ++gap)
        if (wanted[gap - 1].character >= 0x80 || !fits_colours_in_force(wanted[gap - 1], shown, settings.colour))
            return false;
    return true;
}

void draw_row(const ScreenModel &model, int row, ShownScreen *shown, const DisplaySettings &settings, Update *update)
{
    const ScreenCell *wanted = model.cells[row - 1];
    ScreenCell *known = shown->cells[row - 1];
    int tail = erasable_tail(wanted, known, *shown, settings);
    for (int column = 1; column < tail; ++column) {
        if (looks_same(wanted[column - 1], known[column - 1], settings.colour))
            continue;
        if (cheaper_to_write_through(wanted, column, row, *shown, settings))
            for (int gap = shown->cursor_column; gap < column; ++gap)
                draw_cell(wanted[gap - 1], row, gap, shown, settings, update);
        draw_cell(wanted[column - 1], row, column, shown, settings, update);
        known[column - 1] = wanted[column - 1];
    }
    if (tail > SCREEN_COLUMNS)
        return;
    move_to(update, shown, row, tail);
    set_colours(update, shown, shown_attribute(wanted[SCREEN_COLUMNS - 1].attribute, settings.colour), settings.colour);
    update->bytes += ERASE_LINE_RIGHT;
    for (int column = tail; column <= SCREEN_COLUMNS; ++column)
        known[column - 1] = wanted[column - 1];
}

// Moves the cursor to row and column of the screen; row 25 on a terminal of 24 rows is the line
// that a line feed below row 24 opens.
void append_screen_position(std::string *bytes, int rows, int row, int column)
{
    if (row <= rows) {
        append_cursor_move(bytes, row, column);
        return;
    }
    append_cursor_move(bytes, rows, 1);
    *bytes += "\r\n";
    if (column > 1)
        *bytes += "\033[" + std::to_string(column) + "G";
}

// The rows of the screen that a terminal of terminal_rows shows.
int screen_rows_shown(int terminal_rows)
{
    return terminal_rows < SCREEN_ROWS ? FEWEST_TERMINAL_ROWS : SCREEN_ROWS;
}

// Sends the cursor of the terminal to the line below the screen, or when the terminal has no
// more, to its last line, or at the run's own ending (at_text_position) to where the screen left
// it, as the PC's prompt would follow; either way the shell's prompt leaves the installer's last
// message in view. A notice that the terminal is too small is cleared.
std::string display_restore_bytes(bool at_text_position)
{
    int rows = SCREEN_ROWS, columns = 0;
    read_terminal_size(display.fd, &rows, &columns);
    const int shown_rows = screen_rows_shown(rows);
    std::string bytes = RESET_COLOURS;
    if (display.too_small) {
        bytes += HOME_AND_ERASE;
    } else if (rows > SCREEN_ROWS) {
        append_cursor_move(&bytes, SCREEN_ROWS + 1, 1);
    } else if (at_text_position) {
        append_screen_position(&bytes, shown_rows, screen_model().text_row, screen_model().text_column);
        bytes += ERASE_BELOW;
    } else {
        append_screen_position(&bytes, shown_rows, SCREEN_ROWS, 1);
    }
    bytes += SHOW_CURSOR;
    bytes += display.settings.keypad_off;
    return bytes;
}

// The size of the terminal on fd and the rows of the screen it shows; 80x25 when it tells none.
void take_terminal_size(int fd, ShownScreen *shown)
{
    int rows = SCREEN_ROWS, columns = SCREEN_COLUMNS;
    read_terminal_size(fd, &rows, &columns);
    shown->rows = screen_rows_shown(rows);
    shown->terminal_rows = rows;
    shown->terminal_columns = columns;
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
    SignalsHeld held(ending_signals_and_stop());
    return write_all(display.fd, bytes.data(), bytes.size());
}

// After a resize or a stop: everything is painted afresh, or the notice shows.
void take_terminal_change()
{
    int rows = 0, columns = 0;
    display.too_small = !terminal_holds_screen(display.fd);
    display.shown.painted = false;
    take_terminal_size(display.fd, &display.shown);
    remember_display_restore(display.fd, display_restore_bytes(false));
    if (display.too_small && read_terminal_size(display.fd, &rows, &columns))
        send_to_terminal(too_small_notice_bytes(rows, columns));
}

} // namespace

std::string render_screen_update(const ScreenModel &model, ShownScreen *shown, const DisplaySettings &settings)
{
    Update update;
    if (!shown->painted || worth_erasing_screen(model, *shown, settings))
        erase_whole_screen(model, shown, settings, &update);
    shown->painted = true;
    for (int row = 1; row <= shown->rows; ++row)
        draw_row(model, row, shown, settings, &update);
    int cursor_row = model.text_row <= shown->rows ? model.text_row : shown->rows;
    std::string cells = update.bytes;
    Update cursor;
    move_to(&cursor, shown, cursor_row, model.text_column);
    if (!update.moved)
        return cells + cursor.bytes;
    return HIDE_CURSOR + cells + cursor.bytes + SHOW_CURSOR;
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
    return rows >= FEWEST_TERMINAL_ROWS && columns >= SCREEN_COLUMNS;
}

void start_terminal_display(int fd, const DisplaySettings &settings)
{
    display.active = true;
    display.fd = fd;
    display.settings = settings;
    display.too_small = false;
    display.ending_unshown = false;
    display.shown = ShownScreen();
    take_terminal_size(fd, &display.shown);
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
    if (!display.active)
        return;
    // A shrink whose notification is not taken yet counts too: the last screen is not in view.
    display.too_small = display.too_small || !terminal_holds_screen(display.fd);
    display.ending_unshown = display.too_small;
    remember_display_restore(display.fd, display_restore_bytes(true));
    display.active = false;
}

void tell_unshown_ending()
{
    if (!display.ending_unshown)
        return;
    display.ending_unshown = false;
    std::string text;
    for (const std::string &line : message_bar_lines(screen_model(), display.settings.utf8))
        text += line + "\n";
    write_all(display.fd, text.data(), text.size());
}
