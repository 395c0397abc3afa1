// What the terminfo entry of $TERM says the display may rely on.
#ifndef FONTSETUP_HOST_TERMINAL_TYPE_H
#define FONTSETUP_HOST_TERMINAL_TYPE_H

struct TerminalType {
    bool places_cursor = true;     // cup: the screen can be drawn cell by cell
    bool has_colours = true;       // colors 8 or more
    bool background_erase = false; // bce: an erase fills with the background colour in force
};

// The entry of $TERM for the terminal on fd; a TERM without an entry is taken for an xterm,
// erasing in the default colours.
TerminalType read_terminal_type(int fd);

#endif
