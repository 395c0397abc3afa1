// DOS path text taken apart and put together, without looking at any disk.
#ifndef FONTSETUP_HOST_DOS_PATH_H
#define FONTSETUP_HOST_DOS_PATH_H

#include <string>
#include <vector>

struct DosPath {
    char drive;                           // upper-case letter, or 0 when the path names none
    bool from_root;                       // starts with a backslash after the drive
    std::vector<std::string> components;  // cut to 8.3 as DOS cuts them, "." and ".." included; empty ones dropped
};

// Splits "C:\KFONT\X.SFS", "..\X", "X.SFS" or "C:"; both slashes separate, as the DOS kernel
// allows. Each name is cut as DOS cuts it (KFONTABCD names KFONTABC). False for an empty text, a
// colon anywhere but after a leading letter, or a component that is neither "." nor ".." nor a
// valid DOS name once cut (so wildcards are refused too).
bool parse_dos_path(const char *text, DosPath *path);

// Walks components from base the DOS way: "." stays, ".." goes up, and the root's parent is the root.
std::vector<std::string> walk_components(std::vector<std::string> base,
                                         const std::vector<std::string> &components);

#endif
