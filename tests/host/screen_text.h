// Reads the host screen model back for assertions: texts of cells and their attributes.
#ifndef FONTSETUP_TESTS_SCREEN_TEXT_H
#define FONTSETUP_TESTS_SCREEN_TEXT_H

#include <string>

#include "platform/host/terminal/screen_dump.h"
#include "platform/host/terminal/screen_model.h"
#include "platform/platform.h"

// The code page 437 bytes of count cells of row from column.
inline std::string screen_bytes(int row, int column, int count)
{
    std::string bytes;
    for (int cell = column; cell < column + count; ++cell)
        bytes += static_cast<char>(screen_cell(row, cell).character);
    return bytes;
}

// True when every cell from first to last column of row has the attribute.
inline bool cells_have_attribute(int row, int first, int last, int attribute)
{
    for (int column = first; column <= last; ++column)
        if (screen_cell(row, column).attribute != attribute)
            return false;
    return true;
}

// The screen model in the --screen-dump format, to compare with a golden screen.
inline std::string screen_model_dump() { return format_screen_dump(screen_model()); }

// A fresh text screen with bright white on blue in force, as the installer paints between steps.
inline void start_bright_white_on_blue()
{
    reset_screen_model();
    set_text_mode(3);
    set_text_colour(15);
    set_background_colour(1);
}

#endif
