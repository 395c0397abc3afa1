/*
 * Keeps a table of host directories by drive letter and translates paths in both directions.
 * Towards the host, a DOS path is parsed, joined to the drive's current directory when it is
 * relative, and walked name by name through the directory listings. Towards DOS, a canonical host
 * path is assigned to a mapped drive that contains it, and the names below that root are raised to
 * upper case. The table and the current letter are shared by all calls, so a letter must be mapped
 * before paths on it resolve.
 */
#include "platform/host/disk/drive_map.h"

#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/dos_names.h"
#include "platform/host/disk/dos_path.h"
#include "platform/host/disk/flush_copies.h"
#include "platform/host/disk/host_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <vector>

namespace {

const int DRIVE_COUNT = 26;
const char START_DRIVE = 'C';

struct Drive {
    std::string root;                  // canonical host directory, "" when unmapped
    std::vector<std::string> current;  // the current directory's host names below the root
};

Drive drives[DRIVE_COUNT];
char current_letter = START_DRIVE;

// Takes either case, so 'c' and 'C' both give 2. Anything but a letter gives -1, which must be
// tested before it is used as an index.
int drive_index(char letter)
{
    char upper = dos_upper_case(std::string(1, letter))[0];
    return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

Drive *mapped_drive(char letter)
{
    int index = drive_index(letter);
    if (index < 0 || drives[index].root.empty())
        return nullptr;
    return &drives[index];
}

bool lies_inside(const std::string &root, const std::string &path)
{
    if (path == root)
        return true;
    // The added slash keeps /srv/ab from counting as inside /srv/a. The root "/" already ends in
    // one, and a prefix of "//" would match no canonical path.
    std::string prefix = root == "/" ? root : root + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

bool canonical_path(const std::string &path, std::string *canonical)
{
    // Resolving into a local buffer lets path and canonical be the same string, as they are in
    // walk_host_directories. A path that does not exist fails here, because realpath needs every
    // part of it.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return false;
    *canonical = resolved;
    return true;
}

// The names below root that path (canonical, inside root) consists of.
std::vector<std::string> components_below(const std::string &root, const std::string &path)
{
    std::vector<std::string> components;
    std::string rest = path.substr(root.size());
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        // Skipping empty pieces lets both kinds of root work: below /srv/c the rest of /srv/c/A is
        // "/A", while below "/" the rest of /A is "A".
        if (end > start)
            components.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Follows components down from root. A symbolic link is replaced by its target, which must lie
// inside root, so the result never leaves the drive; after the first missing component the rest
// are kept as given.
bool walk_host_directories(const std::string &root, const std::vector<std::string> &components,
                           std::string *host_path, HostEntry *last)
{
    std::string at = root;
    bool missing = false;
    *last = HostEntry::DIRECTORY;
    for (const std::string &component : components) {
        DirectoryEntry entry;
        // A missing name is no failure: the walk still succeeds with last at MISSING, so a file
        // yet to be created has a path. A name below a regular file ends up here too, since a file
        // has no listing.
        if (missing || !find_directory_entry(at, component, &entry)) {
            missing = true;
            at = host_path_in(at, component);
            *last = HostEntry::MISSING;
            continue;
        }
        at = host_path_in(at, entry.name);
        *last = entry.type == EntryType::DIRECTORY ? HostEntry::DIRECTORY : HostEntry::OTHER;
        if (entry.type != EntryType::SYMBOLIC_LINK)
            continue;
        struct stat status;
        // From here on at is the link's target, and later components are looked up there. A
        // dangling link fails the whole path instead of counting as missing, because it cannot be
        // shown to stay inside root.
        if (!canonical_path(at, &at) || !lies_inside(root, at) || stat(at.c_str(), &status) != 0)
            return false;
        *last = S_ISDIR(status.st_mode) ? HostEntry::DIRECTORY : HostEntry::OTHER;
    }
    *host_path = at;
    return true;
}

bool resolve_on_drive(const char *dos_path, char *letter, std::string *host_path, HostEntry *last)
{
    DosPath parsed;
    if (!parse_dos_path(dos_path, &parsed))
        return false;
    *letter = parsed.drive != 0 ? parsed.drive : current_letter;
    Drive *drive = mapped_drive(*letter);
    if (drive == nullptr)
        return false;
    std::vector<std::string> base;
    if (!parsed.from_root)
        base = drive->current;
    // The ".." components are taken out before any link is followed, so "LINK\..\X" means X beside
    // LINK, not X beside the link's target.
    return walk_host_directories(drive->root, walk_components(base, parsed.components), host_path, last);
}

std::string joined(const std::vector<std::string> &components, const std::string &separator)
{
    std::string text;
    for (size_t i = 0; i < components.size(); ++i)
        text += (i == 0 ? "" : separator) + components[i];
    return text;
}

std::string dos_form(char letter, const std::vector<std::string> &components)
{
    // The first backslash belongs to the prefix, so an empty list gives the drive's root, "C:\",
    // and one name gives "C:\KFONT".
    return std::string(1, letter) + ":\\" + dos_upper_case(joined(components, "\\"));
}

}  // namespace

bool map_drive(char letter, const std::string &host_directory, std::string *error)
{
    int index = drive_index(letter);
    if (index < 0) {
        *error = std::string("not a drive letter: ") + letter;
        return false;
    }
    std::string root;
    struct stat status;
    if (!canonical_path(host_directory, &root) || stat(root.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
        *error = "not a directory: " + host_directory;
        return false;
    }
    drives[index].root = root;
    // A letter that is mapped again starts at its new root, as the names of the old current
    // directory belong to the old tree.
    drives[index].current.clear();
    return true;
}

bool drive_is_mapped(char letter)
{
    return mapped_drive(letter) != nullptr;
}

std::string drive_root(char letter)
{
    Drive *drive = mapped_drive(letter);
    return drive == nullptr ? "" : drive->root;
}

void reset_drive_map()
{
    for (Drive &drive : drives)
        drive = Drive();
    forget_directory_listings();
    forget_copies_to_flush();
    current_letter = START_DRIVE;
}

std::string dos_path_of_host_directory(const std::string &host_directory)
{
    std::string directory;
    if (!canonical_path(host_directory, &directory))
        return "";
    int deepest = -1;
    for (int index = 0; index < DRIVE_COUNT; ++index) {
        const std::string &root = drives[index].root;
        // Drives may be nested: with C at /srv and D at /srv/d, the directory /srv/d/X becomes
        // D:\X. Roots that contain the same path differ in length exactly when they differ in
        // depth, and of two equal roots the earlier letter wins.
        if (!root.empty() && lies_inside(root, directory) &&
            (deepest < 0 || root.size() > drives[deepest].root.size()))
            deepest = index;
    }
    if (deepest < 0)
        return "";
    std::vector<std::string> components = components_below(drives[deepest].root, directory);
    // One name that DOS cannot hold makes the whole directory unnameable. Cutting it instead could
    // yield the name of a different directory.
    for (const std::string &component : components)
        if (!is_valid_dos_name(component))
            return "";
    return dos_form(static_cast<char>('A' + deepest), components);
}

bool resolve_dos_path(const char *dos_path, std::string *host_path, HostEntry *last)
{
    char letter;
    HostEntry ignored;
    return resolve_on_drive(dos_path, &letter, host_path, last != nullptr ? last : &ignored);
}

std::string current_host_directory()
{
    Drive *drive = mapped_drive(current_letter);
    if (drive == nullptr)
        return "";
    std::string directory = drive->root;
    for (const std::string &component : drive->current)
        directory = host_path_in(directory, component);
    return directory;
}

char current_drive_letter()
{
    return current_letter;
}

bool select_current_drive(char letter)
{
    if (mapped_drive(letter) == nullptr)
        return false;
    // Storing the letter in upper case matters to dos_form, which raises the components but not
    // the letter.
    current_letter = static_cast<char>('A' + drive_index(letter));
    return true;
}

std::string current_dos_directory()
{
    Drive *drive = mapped_drive(current_letter);
    return dos_form(current_letter, drive == nullptr ? std::vector<std::string>() : drive->current);
}

bool change_drive_directory(const char *dos_path)
{
    char letter;
    std::string host_path;
    HostEntry last;
    if (!resolve_on_drive(dos_path, &letter, &host_path, &last) || last != HostEntry::DIRECTORY)
        return false;
    // This cannot be null, since resolve_on_drive succeeds only for a mapped letter. The letter
    // may differ from the current one: "D:\X" moves D's directory and leaves the current drive
    // selected.
    Drive *drive = mapped_drive(letter);
    // The names come from the resolved host path, so after entering a link the current directory
    // is the link's target, and a later ".." goes to the target's parent.
    drive->current = components_below(drive->root, host_path);
    return true;
}
