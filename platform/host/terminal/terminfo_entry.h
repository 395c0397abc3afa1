// The terminfo entry of $TERM, loaded once for the terminal type and the keys alike.
#ifndef FONTSETUP_HOST_TERMINFO_ENTRY_H
#define FONTSETUP_HOST_TERMINFO_ENTRY_H

#include <string>

// Loads the entry for the terminal on fd at the first call; later calls only answer whether
// that load found one.
bool load_terminfo_entry(int fd);
// A string capability of the loaded entry, "" when it lacks it or none is loaded.
std::string terminfo_string(const char *name);
// A boolean capability of the loaded entry, false when none is loaded.
bool terminfo_flag(const char *name);
// A numeric capability, -1 when absent.
int terminfo_number(const char *name);

#endif
