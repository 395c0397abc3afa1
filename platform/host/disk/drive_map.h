// Drive letters of the simulated PC mapped onto host directories, with each drive's current
// directory and the one current drive. Paths given here are DOS paths (C:\KFONT, ..\X, FNX.EXE).
#ifndef FONTSETUP_HOST_DRIVE_MAP_H
#define FONTSETUP_HOST_DRIVE_MAP_H

#include <string>

// Maps drive letter (A-Z, either case) onto host_directory; false with a message when it is not a directory.
bool map_drive(char letter, const std::string &host_directory, std::string *error);
bool drive_is_mapped(char letter);
// The mapped host directory of a drive (canonical, absolute), "" when unmapped.
std::string drive_root(char letter);
// Forgets every mapping and current directory; drive C becomes current again. For tests and start-up.
void reset_drive_map();

// The DOS path (upper-case drive letter, colon, backslashes) of an existing host directory that lies
// inside a mapped drive, "" when it lies in none. The deepest mapping wins.
std::string dos_path_of_host_directory(const std::string &host_directory);

// What a resolved path names, as far as the listings of its directories tell.
enum class HostEntry { MISSING, DIRECTORY, OTHER };

// Resolves a DOS path against the current drive and its current directory, case-insensitively
// component by component (a name that several host names share in different cases is the first
// of them in byte order), never outside its drive's directory. Components that do not exist are
// kept as given, cut to 8.3. False when the drive is unmapped or the path would leave the drive.
bool resolve_dos_path(const char *dos_path, std::string *host_path, HostEntry *last = nullptr);

// The host directory that the current drive's current directory names (for --last-dir).
std::string current_host_directory();

// The current drive's letter (C at start); a mapped drive becomes current, an unmapped one changes nothing.
char current_drive_letter();
bool select_current_drive(char letter);
// The current drive's current directory in DOS form, upper case: "C:\" or "C:\KFONT".
std::string current_dos_directory();
// Makes the directory that dos_path names the current one of the drive it names (the current
// drive stays); false when it names no directory.
bool change_drive_directory(const char *dos_path);

#endif
