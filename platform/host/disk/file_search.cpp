// The DOS find-first/find-next pair over the drive map, the file test and the file size made as a
// search for one file, as DOS makes them, and deleting a file. A search lists its matches at
// the start, keeps them in a small table here, and carries its slot in the table, a serial number
// and the next index in the record's search_state, so a stale or foreign record finds nothing.
#include "platform/platform.h"
#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/dos_names.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/host_paths.h"
#include "platform/host/disk/left_out_files.h"

#include <cstring>
#include <ctime>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int16_t ATTRIBUTE_READ_ONLY = 0x01;
const int16_t ATTRIBUTE_SYSTEM = 0x04;
const int16_t ATTRIBUTE_DIRECTORY = 0x10;
const int16_t ATTRIBUTE_ARCHIVE = 0x20;
const int SEARCH_SLOTS = 8;
const int FIRST_DOS_YEAR = 1980;
const int LAST_DOS_YEAR = 2107;

struct FoundEntry {
    std::string name;  // upper case
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
};

struct PendingSearch {
    uint32_t serial;  // 0 when the slot is free
    std::vector<FoundEntry> entries;
};

// Layout of SearchRecord::search_state.
struct SearchState {
    uint8_t slot;
    uint32_t serial;
    uint16_t next;
} __attribute__((packed));
static_assert(sizeof(SearchState) <= sizeof(SearchRecord::search_state), "search state too large");

PendingSearch pending_searches[SEARCH_SLOTS];
uint32_t last_serial = 0;

// Times before 1980 or after 2107 cannot be written in the DOS fields; they are pinned to the ends.
void set_dos_time_and_date(time_t modified, FoundEntry *entry)
{
    struct tm local;
    localtime_r(&modified, &local);
    int year = local.tm_year + 1900;
    if (year < FIRST_DOS_YEAR) {
        entry->time = 0;
        entry->date = (1 << 5) | 1;
        return;
    }
    if (year > LAST_DOS_YEAR) {
        entry->time = (23 << 11) | (59 << 5) | 29;
        entry->date = static_cast<uint16_t>(((LAST_DOS_YEAR - FIRST_DOS_YEAR) << 9) | (12 << 5) | 31);
        return;
    }
    entry->time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    entry->date = static_cast<uint16_t>(((year - FIRST_DOS_YEAR) << 9) | ((local.tm_mon + 1) << 5) |
                                        local.tm_mday);
}

// The entry that found (a valid DOS name in the searched directory) gives, or false when the
// mask leaves it out. A link is followed only through the drive map, which drops links that
// point outside the drive or nowhere; a link to a file or directory on the drive is found as
// what it points at. What DOS could not hold there (a FIFO, a socket, a device, a link that
// leads nowhere or off the drive) is a system file of no size: a name in use, never a file.
bool describe_entry(const std::string &dos_directory, const std::string &host_directory,
                    const DirectoryEntry &found, int16_t attribute_mask, FoundEntry *entry)
{
    struct stat status;
    if (!directory_entry_status(host_directory, found.name, &status))
        return false;
    std::string host_path;
    if (S_ISLNK(status.st_mode) &&
        (!resolve_dos_path((dos_directory + found.name).c_str(), &host_path) || stat(host_path.c_str(), &status) != 0))
        status.st_mode = S_IFIFO;
    if (S_ISDIR(status.st_mode)) {
        if ((attribute_mask & ATTRIBUTE_DIRECTORY) == 0)
            return false;
        entry->attribute = ATTRIBUTE_DIRECTORY;
        entry->size = 0;
    } else if (S_ISREG(status.st_mode)) {
        entry->attribute = ATTRIBUTE_ARCHIVE | ((status.st_mode & 0222) == 0 ? ATTRIBUTE_READ_ONLY : 0);
        entry->size = status.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(status.st_size);
    } else {
        if ((attribute_mask & ATTRIBUTE_SYSTEM) == 0)
            return false;
        entry->attribute = ATTRIBUTE_SYSTEM;
        entry->size = 0;
    }
    entry->name = dos_upper_case(found.name);
    set_dos_time_and_date(status.st_mtime, entry);
    return true;
}

bool leads_to_a_file_on_the_drive(const std::string &dos_directory, const std::string &name)
{
    std::string host_path;
    struct stat status;
    return resolve_dos_path((dos_directory + name).c_str(), &host_path) && stat(host_path.c_str(), &status) == 0;
}

bool has_wildcard(const std::string &pattern)
{
    return pattern.find_first_of("*?") != std::string::npos;
}

// Tells of a host file that the pattern would take but the search passes over.
void note_if_taken(const std::string &name_pattern, const std::string &host_directory, const std::string &name,
                   const std::string &reason)
{
    if (fnmatch(name_pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
        note_left_out_file(host_path_in(host_directory, name), reason);
}

// The host directory that dos_directory ("" for the current one) names, false when none.
bool host_directory_of(const std::string &dos_directory, std::string *host_directory)
{
    HostEntry named;
    return resolve_dos_path(dos_directory.empty() ? "." : dos_directory.c_str(), host_directory, &named) &&
           named == HostEntry::DIRECTORY;
}

// A search for one name: looked up, not listed, and nothing noted.
bool look_up_name(const std::string &dos_directory, const std::string &name, int16_t attribute_mask,
                  std::vector<FoundEntry> *matches)
{
    std::string host_directory;
    if (!host_directory_of(dos_directory, &host_directory))
        return false;
    DirectoryEntry entry;
    FoundEntry found;
    if (find_directory_entry(host_directory, dos_cut_name(name), &entry) && is_valid_dos_name(entry.name) &&
        describe_entry(dos_directory, host_directory, entry, attribute_mask, &found))
        matches->push_back(found);
    return true;
}

// A wildcard search: the matches in the order of their DOS names. Every host name that is no
// DOS name, or whose DOS name another host name stands for, is passed over, and those the
// pattern would take are noted as left out.
bool search_directory(const std::string &dos_directory, const std::string &name_pattern, int16_t attribute_mask,
                      std::vector<FoundEntry> *matches)
{
    std::string host_directory;
    std::vector<DirectoryEntry> entries;
    if (!host_directory_of(dos_directory, &host_directory) || !list_directory_entries(host_directory, &entries))
        return false;
    std::string stand_in;
    for (const DirectoryEntry &entry : entries) {
        if (!is_valid_dos_name(entry.name)) {
            note_if_taken(name_pattern, host_directory, entry.name, "not a DOS name (8 characters, a dot and 3, no blanks)");
            continue;
        }
        if (entry.stands_for_its_dos_name)
            stand_in = entry.name;
        if (!dos_name_matches(name_pattern, entry.name))
            continue;
        if (!entry.stands_for_its_dos_name) {
            note_if_taken(name_pattern, host_directory, entry.name, "the same DOS name as " + stand_in);
            continue;
        }
        FoundEntry found;
        if (describe_entry(dos_directory, host_directory, entry, attribute_mask, &found))
            matches->push_back(found);
        else if (entry.type == EntryType::SYMBOLIC_LINK && !leads_to_a_file_on_the_drive(dos_directory, entry.name))
            note_left_out_file(host_path_in(host_directory, entry.name), "a link that leads off the disk or nowhere");
    }
    return true;
}

// Each wildcard search looks at its directory afresh; a name is looked up in what is kept.
bool list_matches(const std::string &dos_directory, const std::string &name_pattern, int16_t attribute_mask,
                  std::vector<FoundEntry> *matches)
{
    if (!has_wildcard(name_pattern))
        return look_up_name(dos_directory, name_pattern, attribute_mask, matches);
    check_listings_again();
    return search_directory(dos_directory, name_pattern, attribute_mask, matches);
}

// pattern taken apart into its directory ("" for the current one, else ending in its separator)
// and its last name.
void split_pattern(const char *pattern, std::string *dos_directory, std::string *name_pattern)
{
    std::string text = pattern;
    size_t split = text.find_last_of("\\/:");
    *dos_directory = split == std::string::npos ? "" : text.substr(0, split + 1);
    *name_pattern = split == std::string::npos ? text : text.substr(split + 1);
}

int choose_slot()
{
    int chosen = 0;
    for (int slot = 0; slot < SEARCH_SLOTS; ++slot) {
        if (pending_searches[slot].serial == 0)
            return slot;
        if (pending_searches[slot].serial < pending_searches[chosen].serial)
            chosen = slot;
    }
    return chosen;
}

void fill_record(const FoundEntry &entry, const SearchState &state, SearchRecord *record)
{
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->search_state, &state, sizeof state);
    record->attribute = entry.attribute;
    record->time = entry.time;
    record->date = entry.date;
    record->size = entry.size;
    std::memcpy(record->name, entry.name.c_str(), entry.name.size());
}

}  // namespace

int16_t start_directory_search(const char *pattern, int16_t attribute_mask, SearchRecord *record)
{
    std::string dos_directory;
    std::string name_pattern;
    split_pattern(pattern, &dos_directory, &name_pattern);
    std::vector<FoundEntry> entries;
    if (!list_matches(dos_directory, name_pattern, attribute_mask, &entries))
        return SEARCH_PATH_NOT_FOUND;
    if (name_pattern.empty() || entries.empty())
        return SEARCH_NO_MORE_FILES;
    int slot = choose_slot();
    pending_searches[slot].serial = ++last_serial;
    pending_searches[slot].entries = entries;
    SearchState state = {static_cast<uint8_t>(slot), last_serial, 1};
    fill_record(entries[0], state, record);
    return 0;
}

int16_t continue_directory_search(SearchRecord *record)
{
    SearchState state;
    std::memcpy(&state, record->search_state, sizeof state);
    if (state.slot >= SEARCH_SLOTS || state.serial == 0 ||
        pending_searches[state.slot].serial != state.serial)
        return SEARCH_NO_MORE_FILES;
    PendingSearch &search = pending_searches[state.slot];
    if (state.next >= search.entries.size()) {
        search = PendingSearch();
        return SEARCH_NO_MORE_FILES;
    }
    const FoundEntry &entry = search.entries[state.next];
    ++state.next;
    fill_record(entry, state, record);
    return 0;
}

namespace {

// The first ordinary file that the search for path would find, without taking a search's place.
bool first_ordinary_file(const char *path, FoundEntry *found)
{
    std::string dos_directory;
    std::string name_pattern;
    split_pattern(path, &dos_directory, &name_pattern);
    std::vector<FoundEntry> matches;
    if (name_pattern.empty() || !list_matches(dos_directory, name_pattern, 0, &matches) || matches.empty())
        return false;
    *found = matches[0];
    return true;
}

}  // namespace

int16_t test_file(const char *path)
{
    FoundEntry found;
    return first_ordinary_file(path, &found) ? 0 : -1;
}

int32_t get_file_size(const char *path)
{
    FoundEntry found;
    return first_ordinary_file(path, &found) ? capped_file_size(found.size) : -1;
}

// As DOS's: an ordinary file without write permission (read-only) is refused, and so is
// anything that is no ordinary file. What is deleted is looked up afresh, never as kept.
int16_t delete_file(const char *path)
{
    check_listings_again();
    std::string host_path;
    struct stat status;
    if (!resolve_dos_path(path, &host_path) || lstat(host_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & 0222) == 0 || unlink(host_path.c_str()) != 0)
        return -1;
    forget_directory_listing(parent_directory(host_path));
    return 0;
}
