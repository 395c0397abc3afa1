// Draws the screen model on a terminal: ANSI colours, or reverse video on a terminal without
// colours, code page 437 glyphs as UTF-8 or ASCII look-alikes, one write per update and only the
// cells that changed. No alternate screen, so the last screen stays visible after the program
// ends. A terminal of 24 lines shows rows 1-24; row 25, which carries no text, stays in the model.
// While the terminal is smaller than 80x24 it shows a notice instead.
#ifndef FONTSETUP_HOST_TERMINAL_DISPLAY_H
#define FONTSETUP_HOST_TERMINAL_DISPLAY_H

#include "platform/host/terminal/screen_model.h"

#include <string>

// What the terminal shows as far as the display knows it.
struct ShownScreen {
    bool painted = false;            // false: unknown, the next update paints everything
    ScreenCell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    int attribute = -1;              // the colours in force on the terminal, -1 unknown
    int cursor_row = 0;              // where the terminal's cursor is, 0 unknown
    int cursor_column = 0;
    int rows = SCREEN_ROWS;          // the rows of the screen the terminal has room for, 24 or 25
    int terminal_rows = SCREEN_ROWS;        // the terminal's own size: where an erase in the
    int terminal_columns = SCREEN_COLUMNS;  // colours in force would reach
};

struct DisplaySettings {
    bool utf8 = true;        // glyphs in UTF-8, else ASCII look-alikes
    bool colour = true;      // else no colour at all: cells on a background other than black or
                             // blue (the title band, a field, the message bar) in reverse video
    std::string keypad_on;   // sent at the first paint and after a stop
    std::string keypad_off;  // sent on the way out
    bool background_erase = false;  // bce: an erase fills with the background colour in force
};

// The bytes that make the terminal show model, given what it shows; updates shown to match.
// Empty when nothing changed.
std::string render_screen_update(const ScreenModel &model, ShownScreen *shown, const DisplaySettings &settings);

const char TOO_SMALL_NOTICE[] = "Enlarge the terminal to 80x24";
// The fewest lines that show the screen: row 25 never carries text.
const int FEWEST_TERMINAL_ROWS = 24;

// The terminal's window size; false when it reports none.
bool read_terminal_size(int fd, int *rows, int *columns);
// False when the terminal on fd is known to be smaller than 80x24.
bool terminal_holds_screen(int fd);

// Draws on the terminal fd from now on. Sends nothing yet. The way out is left to
// restore_terminal().
void start_terminal_display(int fd, const DisplaySettings &settings);
// Sends what changed since the last update and places the cursor at the text position; after
// a requested repaint, everything (or the notice, while the terminal is too small).
void present_screen();
// After a resize or a stop: paints the whole screen again at once.
void repaint_terminal_display();
// Stops drawing at the run's own ending; the terminal keeps what it shows. On a terminal of 25
// rows the way out then leaves the cursor at the text position and clears the rows below it to
// the terminal's own colours, so the shell goes on there with the last message in view; on one
// of 24 rows a cursor on row 25 becomes a line feed below row 24.
void stop_terminal_display();
// After the terminal is given back: when the terminal was too small at the end to show the
// last screen, writes that screen's message-bar lines on it as plain text.
void tell_unshown_ending();

#endif
