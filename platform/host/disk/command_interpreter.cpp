#include "platform/host/disk/command_interpreter.h"

#include "platform/platform.h"
#include "platform/host/disk/directory_listing.h"
#include "platform/host/disk/host_paths.h"
#include "platform/host/disk/dos_names.h"
#include "platform/host/disk/dos_path.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/failure_reasons.h"
#include "platform/host/disk/file_copy.h"
#include "platform/host/disk/flush_copies.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/host/posix/stop_request.h"
#include "platform/host/posix/write_all.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

const char BAD_COMMAND[] = "Bad command or file name";

CopiesMade copies;

// A command line taken apart in a buffer of its own: COPY, two names and >NUL are the most.
const int MOST_WORDS = 4;
const size_t LONGEST_LINE = 511;

struct CommandWords {
    char text[LONGEST_LINE + 1];
    const char *word[MOST_WORDS];
    int count;
};

bool is_blank(char character)
{
    return character == ' ' || character == '\t';
}

// The words of line between blanks and tabs; false for a line too long or of too many words.
bool split_at_blanks(const char *line, CommandWords *words)
{
    const size_t length = strlen(line);
    if (length > LONGEST_LINE)
        return false;
    memcpy(words->text, line, length + 1);
    words->count = 0;
    for (char *at = words->text; *at != '\0';) {
        if (is_blank(*at)) {
            *at++ = '\0';
            continue;
        }
        if (words->count == MOST_WORDS)
            return false;
        words->word[words->count++] = at;
        while (*at != '\0' && !is_blank(*at))
            ++at;
    }
    return true;
}

// Nobody is told when the interpreter's own output fails, as in DOS.
void write_message(int output_fd, const std::string &message)
{
    if (output_fd >= 0) {
        std::string line = message + "\n";
        write_all(output_fd, line.c_str(), line.size());
    }
}

const char *message_of(CopyOutcome outcome)
{
    switch (outcome) {
    case CopyOutcome::COPIED:
        return "        1 file(s) copied";
    case CopyOutcome::SOURCE_NOT_FOUND:
        return "File not found";
    case CopyOutcome::SAME_FILE:
        return "File cannot be copied onto itself";
    case CopyOutcome::PATH_NOT_FOUND:
        return "Path not found";
    case CopyOutcome::ACCESS_DENIED:
        return "Access denied";
    case CopyOutcome::DISK_FULL:
        return "Insufficient disk space";
    case CopyOutcome::INTERRUPTED:
    case CopyOutcome::FAILED:
        break;
    }
    return "File creation error";
}

// A destination that is a directory takes the source's last name, as given, inside it.
bool resolve_destination(const std::string &source, const std::string &destination,
                         std::string *host_destination, HostEntry *named)
{
    if (!resolve_dos_path(destination.c_str(), host_destination, named))
        return false;
    if (*named != HostEntry::DIRECTORY)
        return true;
    DosPath source_path;
    parse_dos_path(source.c_str(), &source_path);
    std::string inside = destination;
    if (inside.back() != '\\' && inside.back() != '/' && inside.back() != ':')
        inside += '\\';
    return resolve_dos_path((inside + source_path.components.back()).c_str(), host_destination, named);
}

// Why the copy failed, in the host's words where it gave an error number.
std::string reason_of(const CopyResult &result)
{
    if (result.error != 0)
        return strerror(result.error);
    switch (result.outcome) {
    case CopyOutcome::ACCESS_DENIED:
        return "the file there has no write permission (read-only)";
    case CopyOutcome::SAME_FILE:
        return "source and destination are one file";
    case CopyOutcome::SOURCE_NOT_FOUND:
        return "the source is no ordinary file";
    default:
        return "what is there is no ordinary file";
    }
}

void note_copy_failure(const std::string &source, const std::string &destination, const CopyResult &result)
{
    if (result.outcome != CopyOutcome::COPIED && result.outcome != CopyOutcome::INTERRUPTED)
        note_failure_reason(source + " could not be copied to " + destination + ": " + reason_of(result));
}

std::string last_name(const std::string &host_path)
{
    return host_path.substr(host_path.find_last_of('/') + 1);
}

// Parse both names before touching the disk, so a malformed line copies nothing.
bool names_a_file(const std::string &dos_path)
{
    DosPath parsed;
    return parse_dos_path(dos_path.c_str(), &parsed) && !parsed.components.empty() &&
           parsed.components.back() != "." && parsed.components.back() != "..";
}

// Both names resolved once; the copy works in the two directories' kept descriptors, and what
// it puts in place is written into the target's listing.
CopyResult run_copy(const std::string &source, const std::string &destination)
{
    std::string host_source;
    std::string host_destination;
    HostEntry named;
    CopyResult result = {};
    result.outcome = CopyOutcome::SOURCE_NOT_FOUND;
    if (!resolve_dos_path(source.c_str(), &host_source)) {
        note_failure_reason(source + " could not be copied: its path leads off its drive");
        return result;
    }
    result.outcome = CopyOutcome::PATH_NOT_FOUND;
    if (!resolve_destination(source, destination, &host_destination, &named)) {
        note_failure_reason(host_source + " could not be copied to " + destination + ": that path leads off its drive");
        return result;
    }
    const std::string source_name = last_name(host_source);
    // A new file of the source's DOS name takes the source's host name, as the disk spells it.
    const std::string destination_name = named == HostEntry::MISSING &&
                                                 equal_ignoring_case(source_name, last_name(host_destination))
                                             ? source_name
                                             : last_name(host_destination);
    const std::string target_directory = parent_directory(host_destination);
    struct stat in_the_way;
    const bool name_in_use = named != HostEntry::MISSING &&
                             directory_entry_status(target_directory, destination_name, &in_the_way);
    result = copy_file_between({directory_descriptor(parent_directory(host_source)), source_name.c_str()},
                               {directory_descriptor(target_directory), destination_name.c_str()},
                               name_in_use ? &in_the_way : nullptr);
    if (result.outcome == CopyOutcome::COPIED) {
        note_file_status(parent_directory(host_source), source_name, result.source);
        note_file_put_in_place(target_directory, destination_name, result.placed);
        note_copied_into(target_directory);
        ++copies.count;
        copies.directory = target_directory;
    }
    note_copy_failure(host_source, host_path_in(target_directory, destination_name), result);
    return result;
}

}  // namespace

int16_t interpret_command_line(const char *command_line, int output_fd)
{
    CommandWords words;
    const bool split = split_at_blanks(command_line, &words);
    if (split && words.count > 0 && strcasecmp(words.word[words.count - 1], ">NUL") == 0) {
        output_fd = -1;
        --words.count;
    }
    DosPath destination;
    if (!split || words.count != 3 || strcasecmp(words.word[0], "COPY") != 0 || !names_a_file(words.word[1]) ||
        !parse_dos_path(words.word[2], &destination)) {
        write_message(output_fd, BAD_COMMAND);
        return COMMAND_FAILED;
    }
    const CopyOutcome outcome = run_copy(words.word[1], words.word[2]).outcome;
    if (outcome == CopyOutcome::INTERRUPTED) {
        note_stop_taken();
        return COMMAND_INTERRUPTED;
    }
    write_message(output_fd, message_of(outcome));
    if (outcome != CopyOutcome::COPIED)
        write_message(output_fd, "        0 file(s) copied");
    return outcome == CopyOutcome::COPIED ? COMMAND_DONE : COMMAND_FAILED;
}

namespace {
CommandLineWatcher command_line_watcher = nullptr;
CommandLineInterrupter command_line_interrupter = nullptr;
}

void watch_command_lines(CommandLineWatcher watcher)
{
    command_line_watcher = watcher;
}

void interrupt_command_lines(CommandLineInterrupter interrupter)
{
    command_line_interrupter = interrupter;
}

int16_t run_command_line(const char *command_line)
{
    if (command_line_watcher != nullptr)
        command_line_watcher(command_line);
    if (command_line_interrupter != nullptr && command_line_interrupter(command_line))
        return COMMAND_INTERRUPTED;
    // A stop asked between two copies: the next line is not run.
    if (stop_requested()) {
        note_stop_taken();
        return COMMAND_INTERRUPTED;
    }
    // The user watches the progress bar while the command runs, as on the PC's own screen.
    present_screen();
    return interpret_command_line(command_line, STDERR_FILENO);
}

const CopiesMade &copies_made()
{
    return copies;
}

void forget_copies_made()
{
    copies = CopiesMade();
}
