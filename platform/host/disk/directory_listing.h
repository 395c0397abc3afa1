// Listings of host directories, read once and kept, so a name is looked up without reading its
// directory again. A kept listing is checked (one stat of the directory: the same device, inode,
// modification and change times) the first time it is used after check_listings_again(), and what
// lstat said of an entry is asked again then (a file's size and mode change without its
// directory's times); in between it is taken as it stands, and what this program itself links,
// replaces or deletes is written into it. Each listing holds its directory open, for the copies to work relative to.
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

// What lstat says of the entry name (its host name) of directory, asked once and kept with it.
bool directory_entry_status(const std::string &directory, const std::string &name, struct stat *status);

// The descriptor of directory that its listing holds open; -1 when it cannot be read.
int directory_descriptor(const std::string &directory);

// This program has just put a file at name in directory (new or replacing one); status is what
// it knows of it. The kept listing takes it, or is forgotten when it holds a directory there.
void note_file_put_in_place(const std::string &directory, const std::string &name, const struct stat &status);

// This program has just read the file name in directory whole; status is what fstat said of it
// then. A kept listing that holds name takes it as this round's.
void note_file_status(const std::string &directory, const std::string &name, const struct stat &status);

// The next use of each kept listing checks it against its directory first.
void check_listings_again();

// Forgets the listing of a directory that this program has just changed otherwise.
void forget_directory_listing(const std::string &directory);

// Forgets every listing.
void forget_directory_listings();

#endif
