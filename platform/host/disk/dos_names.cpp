/*
 * Works on names purely as bytes, without touching a disk or the locale. Validation splits a name
 * at its first dot and tests both parts, cutting shortens a name so that it may then pass
 * validation, and matching brings pattern and name into one padded form of 11 characters and
 * compares them position by position. The case-blind comparison and that form raise letters
 * through the same byte function, so they agree on which letters are equal.
 */
#include "platform/host/disk/dos_names.h"

#include <algorithm>
#include <cstring>

namespace {

const size_t NAME_PART_LENGTH = 8;
const size_t EXTENSION_PART_LENGTH = 3;

bool is_dos_name_character(unsigned char c)
{
    // The byte has to be unsigned here: as a negative signed char, 128-255 would compare below the
    // blank and be refused.
    if (c <= ' ' || c == 0x7F)
        return false;
    return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

bool is_valid_name_part(const std::string &part, size_t longest)
{
    if (part.empty() || part.size() > longest)
        return false;
    for (unsigned char c : part)
        if (!is_dos_name_character(c))
            return false;
    return true;
}

char upper_case_byte(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One part in the blank-padded, upper-case form of a DOS directory entry; a '*' in a pattern
// becomes '?' up to the part's end.
std::string padded_part(const std::string &part, size_t length)
{
    std::string padded(length, ' ');
    for (size_t i = 0; i < part.size() && i < length; ++i) {
        if (part[i] == '*') {
            padded.replace(i, length - i, length - i, '?');
            break;
        }
        padded[i] = upper_case_byte(part[i]);
    }
    return padded;
}

// The 11 characters of a name or pattern as a DOS directory entry holds them: name, extension.
std::string directory_entry_form(const std::string &name)
{
    size_t dot = name.find('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    return padded_part(base, NAME_PART_LENGTH) + padded_part(extension, EXTENSION_PART_LENGTH);
}

}  // namespace

bool is_valid_dos_name(const std::string &name)
{
    size_t dot = name.find('.');
    if (dot == std::string::npos)
        return is_valid_name_part(name, NAME_PART_LENGTH);
    // A second dot ends up in the extension part, where the character test refuses it, so "A.B.C"
    // is invalid. So is "A.", whose extension part is empty.
    return is_valid_name_part(name.substr(0, dot), NAME_PART_LENGTH) &&
           is_valid_name_part(name.substr(dot + 1), EXTENSION_PART_LENGTH);
}

std::string dos_cut_name(const std::string &component)
{
    for (unsigned char c : component)
        if (c != '.' && !is_dos_name_character(c))
            return component;
    size_t dot = component.find('.');
    if (dot == std::string::npos)
        return component.substr(0, NAME_PART_LENGTH);
    if (component.find('.', dot + 1) != std::string::npos)
        return component;
    // An empty part stays empty: ".ABCD" becomes ".ABC", which is_valid_dos_name still refuses.
    return component.substr(0, std::min(dot, NAME_PART_LENGTH)) + "." +
           component.substr(dot + 1, EXTENSION_PART_LENGTH);
}

std::string dos_upper_case(const std::string &text)
{
    std::string upper = text;
    for (char &c : upper)
        c = upper_case_byte(c);
    return upper;
}

bool equal_ignoring_case(const std::string &left, const std::string &right)
{
    return dos_upper_case(left) == dos_upper_case(right);
}

bool dos_name_matches(const std::string &pattern, const std::string &name)
{
    std::string wanted = directory_entry_form(pattern);
    std::string found = directory_entry_form(name);
    for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] != '?' && wanted[i] != found[i])
            return false;
    return true;
}
