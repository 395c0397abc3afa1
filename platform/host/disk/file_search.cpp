// The file test, the file size and the DOS find-first/find-next pair over the drive map. A search lists and sorts its matches at
// the start, keeps them in a small table here, and carries its slot in the table, a serial number
// and the next index in the record's search_state, so a stale or foreign record finds nothing.
#include "platform/platform.h"
#include "platform/host/disk/dos_names.h"
#include "platform/host/disk/drive_map.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {

const int16_t ATTRIBUTE_READ_ONLY = 0x01;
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

// The entry that host_name (a valid DOS name in the searched directory) gives, or false when the
// mask leaves it out. Going through the drive map drops links that point outside the drive or
// nowhere; a link to a file or directory on the drive is found as what it points at.
bool describe_entry(const std::string &dos_directory, const std::string &host_name,
                    int16_t attribute_mask, FoundEntry *entry)
{
    std::string host_path;
    struct stat status;
    if (!resolve_dos_path((dos_directory + host_name).c_str(), &host_path) ||
        stat(host_path.c_str(), &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode)) {
        if ((attribute_mask & ATTRIBUTE_DIRECTORY) == 0)
            return false;
        entry->attribute = ATTRIBUTE_DIRECTORY;
        entry->size = 0;
    } else if (S_ISREG(status.st_mode)) {
        entry->attribute = ATTRIBUTE_ARCHIVE | ((status.st_mode & 0222) == 0 ? ATTRIBUTE_READ_ONLY : 0);
        entry->size = status.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(status.st_size);
    } else {
        return false;
    }
    entry->name = dos_upper_case(host_name);
    set_dos_time_and_date(status.st_mtime, entry);
    return true;
}

// The matches in name order; names that differ only in case are one DOS name, the first host
// name in byte order standing for it.
bool list_matches(const std::string &dos_directory, const std::string &name_pattern,
                  int16_t attribute_mask, std::vector<FoundEntry> *entries)
{
    std::string host_directory;
    if (!resolve_dos_path(dos_directory.empty() ? "." : dos_directory.c_str(), &host_directory))
        return false;
    DIR *listing = opendir(host_directory.c_str());
    if (listing == nullptr)
        return false;
    std::vector<std::string> names;
    while (dirent *entry = readdir(listing))
        if (is_valid_dos_name(entry->d_name) && dos_name_matches(name_pattern, entry->d_name))
            names.push_back(entry->d_name);
    closedir(listing);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        FoundEntry found;
        if (describe_entry(dos_directory, name, attribute_mask, &found))
            entries->push_back(found);
    }
    std::stable_sort(entries->begin(), entries->end(),
                     [](const FoundEntry &a, const FoundEntry &b) { return a.name < b.name; });
    entries->erase(std::unique(entries->begin(), entries->end(),
                               [](const FoundEntry &a, const FoundEntry &b) { return a.name == b.name; }),
                   entries->end());
    return true;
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
    std::string text = pattern;
    size_t split = text.find_last_of("\\/:");
    std::string dos_directory = split == std::string::npos ? "" : text.substr(0, split + 1);
    std::string name_pattern = split == std::string::npos ? text : text.substr(split + 1);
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

bool stat_ordinary_file(const char *dos_path, struct stat *status)
{
    std::string host_path;
    return resolve_dos_path(dos_path, &host_path) && stat(host_path.c_str(), status) == 0 &&
           S_ISREG(status->st_mode);
}

}  // namespace

int16_t test_file(const char *path)
{
    struct stat status;
    return stat_ordinary_file(path, &status) ? 0 : -1;
}

// Sizes beyond what the result can carry read as its largest value rather than as "no file".
int32_t get_file_size(const char *path)
{
    struct stat status;
    if (!stat_ordinary_file(path, &status))
        return -1;
    if (status.st_size > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(status.st_size);
}
