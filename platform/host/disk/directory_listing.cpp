#include "platform/host/disk/directory_listing.h"

#include "platform/host/disk/dos_names.h"

#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// An entry's name, ordered by DOS name and within one DOS name in byte order: the first of a DOS
// name stands for it.
struct EntryName {
    std::string upper;  // the name in upper case: its DOS name, when it is one
    std::string name;
    bool operator<(const EntryName &other) const
    {
        return upper != other.upper ? upper < other.upper : name < other.name;
    }
};

struct EntryFacts {
    EntryType type;
    unsigned status_round;  // the round in which status was asked for or made; 0 for none
    struct stat status;     // lstat's: a file's size and mode change without its directory's times
};

// A map, so that a name linked into a directory of thousands is one insertion, not a shift of all.
using Entries = std::map<EntryName, EntryFacts>;

// What stat says of a directory that changes whenever an entry is added, removed or renamed.
struct DirectoryVersion {
    dev_t device;
    ino_t inode;
    struct timespec modified;
    struct timespec changed;
};

struct Listing {
    int fd = -1;                 // the directory, open for reading
    DirectoryVersion version;    // taken before the entries were read
    unsigned checked_round = 0;
    Entries entries;
};

// Kept listings by host directory.
std::map<std::string, Listing> listings;
unsigned current_round = 1;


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

// Reads the entries straight from the listing's descriptor, from its start.
bool read_entries(int fd, Entries *entries)
{
    if (lseek(fd, 0, SEEK_SET) != 0)
        return false;
    alignas(dirent64) char buffer[1 << 17];
    for (;;) {
        ssize_t count = getdents64(fd, buffer, sizeof buffer);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        for (ssize_t offset = 0; offset < count;) {
            const dirent64 *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                entries->emplace(EntryName{dos_upper_case(name), name},
                                 EntryFacts{type_of_directory_entry(entry->d_type), 0, {}});
        }
    }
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

void drop_listing(const std::string &directory)
{
    auto kept = listings.find(directory);
    if (kept == listings.end())
        return;
    if (kept->second.fd >= 0)
        close(kept->second.fd);
    listings.erase(kept);
}

// The drive map hands over paths whose links it has resolved, so a link on the way now means
// that the tree changed: refused, lest a copy land off the drive. Kernels before 5.6 lack openat2
// and check the last name only.
int open_directory_without_links(const std::string &directory)
{
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, directory.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS)
        return static_cast<int>(fd);
    return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens directory for its listing; false when it is no readable directory.
bool open_listing(const std::string &directory, Listing *listing)
{
    listing->fd = open_directory_without_links(directory);
    struct stat status;
    if (listing->fd < 0 || fstat(listing->fd, &status) != 0)
        return false;
    listing->version = version_of(status);
    return true;
}

// The listing of directory, checked once a round and read again when the directory is another
// or has changed since (its times, which every new, removed or renamed entry sets). The version
// is taken before the entries are read, so a change while they are read shows as a change the
// next time. On file systems whose times are as coarse as the clock tick (before Linux 6.13) a
// change made in the same tick as the reading can go unseen until the next one.
Listing *listing_of(const std::string &directory)
{
    auto kept = listings.find(directory);
    if (kept != listings.end() && kept->second.checked_round == current_round)
        return &kept->second;
    if (kept != listings.end()) {
        struct stat status;
        if (stat(directory.c_str(), &status) == 0 && same_version(kept->second.version, version_of(status))) {
            kept->second.checked_round = current_round;
            return &kept->second;
        }
        drop_listing(directory);
    }
    Listing &listing = listings[directory];
    listing.checked_round = current_round;
    if (!open_listing(directory, &listing) || !read_entries(listing.fd, &listing.entries)) {
        drop_listing(directory);
        return nullptr;
    }
    return &listing;
}

// The entry that stands for name in the listing, or its end.
Entries::iterator entry_for(Listing *listing, const std::string &name)
{
    const std::string upper = dos_upper_case(name);
    auto first = listing->entries.lower_bound({upper, ""});
    return first == listing->entries.end() || first->first.upper != upper ? listing->entries.end() : first;
}

bool fill_status(const Listing &listing, Entries::value_type *entry)
{
    EntryFacts &facts = entry->second;
    if (facts.status_round == current_round)
        return true;
    if (fstatat(listing.fd, entry->first.name.c_str(), &facts.status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    facts.status_round = current_round;
    facts.type = type_of_mode(facts.status.st_mode);
    return true;
}

}  // namespace

bool find_directory_entry(const std::string &directory, const std::string &name, DirectoryEntry *entry)
{
    Listing *listing = listing_of(directory);
    if (listing == nullptr)
        return false;
    auto found = entry_for(listing, name);
    if (found == listing->entries.end() || (found->second.type == EntryType::UNKNOWN && !fill_status(*listing, &*found)))
        return false;
    *entry = {found->first.name, found->second.type, true};
    return true;
}

bool list_directory_entries(const std::string &directory, std::vector<DirectoryEntry> *entries)
{
    Listing *listing = listing_of(directory);
    if (listing == nullptr)
        return false;
    entries->clear();
    const std::string *previous_upper = nullptr;
    for (const auto &[entry_name, facts] : listing->entries) {
        const bool first_of_its_name = previous_upper == nullptr || *previous_upper != entry_name.upper;
        entries->push_back({entry_name.name, facts.type, first_of_its_name});
        previous_upper = &entry_name.upper;
    }
    return true;
}

bool directory_entry_status(const std::string &directory, const std::string &name, struct stat *status)
{
    Listing *listing = listing_of(directory);
    if (listing == nullptr)
        return false;
    auto place = listing->entries.find({dos_upper_case(name), name});
    if (place == listing->entries.end() || !fill_status(*listing, &*place))
        return false;
    *status = place->second.status;
    return true;
}

int directory_descriptor(const std::string &directory)
{
    Listing *listing = listing_of(directory);
    return listing == nullptr ? -1 : listing->fd;
}

void note_file_put_in_place(const std::string &directory, const std::string &name, const struct stat &status)
{
    auto kept = listings.find(directory);
    if (kept == listings.end())
        return;
    Entries &entries = kept->second.entries;
    EntryName placed = {dos_upper_case(name), name};
    auto place = entries.find(placed);
    if (place != entries.end() && place->second.type != EntryType::REGULAR_FILE &&
        place->second.type != EntryType::UNKNOWN) {
        drop_listing(directory);
        return;
    }
    entries.insert_or_assign(std::move(placed), EntryFacts{EntryType::REGULAR_FILE, current_round, status});
    // The directory's times have moved with the new name: the next check reads it again.
    kept->second.version.modified = {};
}

void note_file_status(const std::string &directory, const std::string &name, const struct stat &status)
{
    auto kept = listings.find(directory);
    if (kept == listings.end())
        return;
    auto place = kept->second.entries.find({dos_upper_case(name), name});
    if (place != kept->second.entries.end())
        place->second = EntryFacts{type_of_mode(status.st_mode), current_round, status};
}

void check_listings_again()
{
    ++current_round;
}

void forget_directory_listing(const std::string &directory)
{
    drop_listing(directory);
}

void forget_directory_listings()
{
    for (auto &[directory, listing] : listings)
        if (listing.fd >= 0)
            close(listing.fd);
    listings.clear();
}
