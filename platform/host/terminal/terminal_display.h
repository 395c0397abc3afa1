// Draws the screen model on a terminal: ANSI colours, code page 437 glyphs as UTF-8 or ASCII
// look-alikes, one write per update and only the cells that changed. No alternate screen, so
// the last screen stays visible after the program ends.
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
};

// The bytes that make the terminal show model, given what it shows; updates shown to match.
// Empty when nothing changed.
std::string render_screen_update(const ScreenModel &model, ShownScreen *shown, bool utf8);

// The terminal's window size; false when it reports none.
bool read_terminal_size(int fd, int *rows, int *columns);
// False when the terminal on fd is known to be smaller than 80x25.
bool terminal_holds_screen(int fd);

// Draws on the terminal fd from now on; keypad_on/off are sent at the first paint and on the
// way out. Sends nothing yet. The way out is left to restore_terminal().
void start_terminal_display(int fd, bool utf8, const std::string &keypad_on,
                            const std::string &keypad_off);
// Sends what changed since the last update and places the cursor at the text position.
void present_screen();
// After a resize: paints the whole screen again at once.
void repaint_terminal_display();
// Stops drawing; the terminal keeps what it shows.
void stop_terminal_display();

#endif
