#include "platform/host/disk/directory_listing.h"

#include "platform/host/disk/dos_names.h"
#include "platform/host/disk/host_paths.h"

#include <algorithm>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace {

struct Entry {
    std::string upper;  // the name in upper case: its DOS name, when it is one
    std::string name;
    EntryType type;
};

// What stat says of a directory that changes whenever an entry is added, removed or renamed.
struct DirectoryVersion {
    dev_t device;
    ino_t inode;
    struct timespec modified;
    struct timespec changed;
};

struct Listing {
    DirectoryVersion version;    // taken before the entries were read
    std::vector<Entry> entries;  // in entry_order
};

// Kept listings by host directory.
std::map<std::string, Listing> listings;

// By DOS name, and within one DOS name in byte order: the first of a DOS name stands for it.
bool entry_order(const Entry &a, const Entry &b)
{
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
}

// Where name goes in entries: the first entry of its DOS name when it has none of its own.
std::vector<Entry>::iterator place_of(std::vector<Entry> &entries, const std::string &upper, const std::string &name)
{
    return std::lower_bound(entries.begin(), entries.end(), Entry{upper, name, EntryType::UNKNOWN}, entry_order);
}

EntryType type_of_directory_entry(unsigned char type)
{
    switch (type) {
    case DT_UNKNOWN:
        return EntryType::UNKNOWN;
    case DT_DIR:
        return EntryType::DIRECTORY;
    case DT_LNK:
        return EntryType::SYMBOLIC_LINK;
    case DT_REG:
        return EntryType::REGULAR_FILE;
    default:
        return EntryType::OTHER;
    }
}

EntryType type_of_mode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::DIRECTORY;
    if (S_ISLNK(mode))
        return EntryType::SYMBOLIC_LINK;
    return S_ISREG(mode) ? EntryType::REGULAR_FILE : EntryType::OTHER;
}

bool read_entries(const std::string &directory, std::vector<Entry> *entries)
{
    DIR *stream = opendir(directory.c_str());
    if (stream == nullptr)
        return false;
    while (dirent *entry = readdir(stream)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries->push_back({dos_upper_case(name), name, type_of_directory_entry(entry->d_type)});
    }
    closedir(stream);
    std::sort(entries->begin(), entries->end(), entry_order);
    return true;
}

DirectoryVersion version_of(const struct stat &status)
{
    return {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
}

bool same_time(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_version(const DirectoryVersion &a, const DirectoryVersion &b)
{
    return a.device == b.device && a.inode == b.inode && same_time(a.modified, b.modified) &&
           same_time(a.changed, b.changed);
}

// The listing of directory, read again only when the directory is another or has changed since
// (its times, which every new, removed or renamed entry sets). The version is taken before the
// entries are read, so a change while they are read shows as a change the next time. On file
// systems whose times are as coarse as the clock tick (before Linux 6.13) a change made in the
// same tick as the reading can go unseen until the next one.
Listing *listing_of(const std::string &directory)
{
    struct stat status;
    if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        listings.erase(directory);
        return nullptr;
    }
    DirectoryVersion version = version_of(status);
    auto kept = listings.find(directory);
    if (kept != listings.end() && same_version(kept->second.version, version))
        return &kept->second;
    Listing &listing = listings[directory];
    listing.version = version;
    listing.entries.clear();
    if (!read_entries(directory, &listing.entries)) {
        listings.erase(directory);
        return nullptr;
    }
    return &listing;
}

}  // namespace

bool find_directory_entry(const std::string &directory, const std::string &name, DirectoryEntry *entry)
{
    Listing *listing = listing_of(directory);
    if (listing == nullptr)
        return false;
    const std::string upper = dos_upper_case(name);
    auto first = place_of(listing->entries, upper, "");
    if (first == listing->entries.end() || first->upper != upper)
        return false;
    if (first->type == EntryType::UNKNOWN) {
        struct stat status;
        if (lstat(host_path_in(directory, first->name).c_str(), &status) != 0)
            return false;
        first->type = type_of_mode(status.st_mode);
    }
    *entry = {first->name, first->type, true};
    return true;
}

bool list_directory_entries(const std::string &directory, std::vector<DirectoryEntry> *entries)
{
    Listing *listing = listing_of(directory);
    if (listing == nullptr)
        return false;
    entries->clear();
    for (size_t i = 0; i < listing->entries.size(); ++i) {
        const Entry &entry = listing->entries[i];
        bool first_of_its_name = i == 0 || listing->entries[i - 1].upper != entry.upper;
        entries->push_back({entry.name, entry.type, first_of_its_name});
    }
    return true;
}

void forget_directory_listing(const std::string &directory)
{
    listings.erase(directory);
}

void note_new_file_linked(const std::string &directory, const std::string &name, const struct stat &before,
                          const struct stat &after)
{
    auto kept = listings.find(directory);
    if (kept == listings.end())
        return;
    if (!same_version(kept->second.version, version_of(before))) {
        listings.erase(kept);
        return;
    }
    const std::string upper = dos_upper_case(name);
    std::vector<Entry> &entries = kept->second.entries;
    entries.insert(place_of(entries, upper, name), {upper, name, EntryType::REGULAR_FILE});
    kept->second.version = version_of(after);
}

void forget_directory_listings()
{
    listings.clear();
}
