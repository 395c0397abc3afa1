// Listings of host directories, read once and kept while the directory stays unchanged (one stat
// tells), so a name is looked up without reading its directory again.
//
// Names that differ only in case are one DOS name, and the first of them in byte order stands for
// it ("DUP.SFS" for both DUP.SFS and dup.sfs): the search, the file test, the file size and the
// copy all take that one.
#ifndef FONTSETUP_HOST_DIRECTORY_LISTING_H
#define FONTSETUP_HOST_DIRECTORY_LISTING_H

#include <string>
#include <sys/stat.h>
#include <vector>

enum class EntryType { UNKNOWN, DIRECTORY, SYMBOLIC_LINK, REGULAR_FILE, OTHER };

struct DirectoryEntry {
    std::string name;  // the host name
    EntryType type;
    bool stands_for_its_dos_name;  // the first in byte order of the names equal to it ignoring case
};

// The entry that stands for name (compared ignoring case) in directory; false when there is none
// or the directory cannot be read. Its type is known (looked up when the listing did not say).
bool find_directory_entry(const std::string &directory, const std::string &name, DirectoryEntry *entry);

// Every entry of directory, in the order of their upper-case names and, within one DOS name,
// in byte order; false when the directory cannot be read. Types may be UNKNOWN.
bool list_directory_entries(const std::string &directory, std::vector<DirectoryEntry> *entries);

// Forgets the listing of a directory that this program has just changed: its times cannot tell a
// change from the reading when both fall in one clock tick.
void forget_directory_listing(const std::string &directory);

// This program has just linked a new file at name in directory, and stat said before and after
// of the directory: a listing that was current before takes the new name and stays current.
// (A change by another program between those two calls is not seen.) Else it is forgotten.
void note_new_file_linked(const std::string &directory, const std::string &name, const struct stat &before,
                          const struct stat &after);

// Forgets every listing.
void forget_directory_listings();

#endif
