/*
 * Turns DOS path text into a drive, a root flag and a list of checked components, and applies such
 * a list to a starting directory. Parsing leaves "." and ".." in the list; walk_components
 * resolves them once the caller has chosen the base.
 */
#include "platform/host/disk/dos_path.h"

#include "platform/host/disk/dos_names.h"

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The component as DOS takes it, cut to 8.3; false when DOS would refuse it even so.
bool take_component(const std::string &given, std::string *component)
{
    if (given == "." || given == "..") {
        *component = given;
        return true;
    }
    *component = dos_cut_name(given);
    return is_valid_dos_name(*component);
}

}  // namespace

bool parse_dos_path(const char *text, DosPath *path)
{
    std::string rest = text;
    if (rest.empty())
        return false;
    path->drive = 0;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!is_drive_letter(rest[0]))
            return false;
        path->drive = dos_upper_case(rest.substr(0, 1))[0];
        rest.erase(0, 2);
    }
    path->from_root = !rest.empty() && is_separator(rest[0]);
    path->components.clear();
    std::string component;
    // The loop runs one step past the end, so the last component is completed by the same code as
    // one that a separator follows. Doubled or trailing separators find component empty and add
    // nothing.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !is_separator(rest[i])) {
            component += rest[i];
            continue;
        }
        if (component.empty())
            continue;
        std::string taken;
        if (!take_component(component, &taken))
            return false;
        path->components.push_back(taken);
        component.clear();
    }
    return true;
}

std::vector<std::string> walk_components(std::vector<std::string> base,
                                         const std::vector<std::string> &components)
{
    for (const std::string &component : components) {
        if (component == ".")
            continue;
        if (component == "..") {
            // Going up from an empty base changes nothing, so "..\..\X" from a base of one name
            // gives just X.
            if (!base.empty())
                base.pop_back();
            continue;
        }
        base.push_back(component);
    }
    return base;
}
