// DOS file names: which host names DOS can show, and how DOS wildcards match them.
#ifndef FONTSETUP_HOST_DOS_NAMES_H
#define FONTSETUP_HOST_DOS_NAMES_H

#include <string>

// True for a name DOS can hold: 1-8 name characters, optionally a dot and 1-3 more, no blanks,
// no control characters and none of " * + , . / : ; < = > ? [ \ ] |. Bytes 128-255 are allowed.
bool is_valid_dos_name(const std::string &name);

// The name DOS makes of a path component: a name part past 8 characters cut to its first 8, an
// extension past 3 to its first 3 (KFONTABCD -> KFONTABC, COURIER.SFSX -> COURIER.SFS). A name
// with a character DOS refuses or a second dot is returned as given.
std::string dos_cut_name(const std::string &component);

// ASCII letters raised; every other byte, 128-255 included, unchanged.
std::string dos_upper_case(const std::string &text);
bool equal_ignoring_case(const std::string &left, const std::string &right);

// The DOS find-first match: the pattern's name and extension parts are compared separately with
// the name's (padded to 8 and 3), '?' takes any character or the padding, '*' ends its part's
// comparison. So "*" finds only names without extension and "*.*" finds every name.
bool dos_name_matches(const std::string &pattern, const std::string &name);

#endif
