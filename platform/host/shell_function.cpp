/*
 * Builds the text of a shell function by joining fixed script lines with the program's path,
 * quoted by the rules of the shell that will read it. Both scripts hand the program a temporary
 * file, read a directory from it after status 1, delete it and return the program's own status.
 */
#include "platform/host/shell_function.h"

namespace {

// A word in single quotes for bash and zsh: a quote inside ends them, is escaped, reopens them.
std::string posix_quoted(const std::string &word)
{
    std::string quoted = "'";
    // The word it's becomes 'it'\''s', which the shell reads back as one word.
    for (char character : word)
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

// In fish's single quotes only a quote and a backslash need a backslash.
std::string fish_quoted(const std::string &word)
{
    std::string quoted = "'";
    for (char character : word) {
        if (character == '\'' || character == '\\')
            quoted += '\\';
        quoted += character;
    }
    return quoted + "'";
}

std::string posix_function(const std::string &program)
{
    // The status is saved at once, because the test, cd and rm after it each overwrite $?. The
    // mktemp assignment stands apart from local, whose own status would hide a failure from ||
    // return.
    return "fontsetup() {\n"
           "    local fontsetup_last_dir fontsetup_status\n"
           "    fontsetup_last_dir=$(mktemp) || return\n"
           "    " + posix_quoted(program) + " --last-dir \"$fontsetup_last_dir\" \"$@\"\n"
           "    fontsetup_status=$?\n"
           "    if [ \"$fontsetup_status\" -eq 1 ] && [ -s \"$fontsetup_last_dir\" ]; then\n"
           "        cd -- \"$(cat -- \"$fontsetup_last_dir\")\"\n"
           "    fi\n"
           "    rm -f -- \"$fontsetup_last_dir\"\n"
           "    return \"$fontsetup_status\"\n"
           "}\n";
}

std::string fish_function(const std::string &program)
{
    // In fish, set passes on the status of its command substitution, so "or return" sees a failed
    // mktemp.
    return "function fontsetup --description 'fontsetup, then the directory it left current'\n"
           "    set -l last_dir (mktemp); or return\n"
           "    command " + fish_quoted(program) + " --last-dir $last_dir $argv\n"
           "    set -l run_status $status\n"
           "    if test $run_status -eq 1; and test -s $last_dir\n"
           "        cd (cat $last_dir)\n"
           "    end\n"
           "    rm -f $last_dir\n"
           "    return $run_status\n"
           "end\n";
}

}  // namespace

std::string shell_function(const std::string &shell, const std::string &program)
{
    // A shell name other than fish, even an unknown one, gets the bash and zsh form.
    return shell == "fish" ? fish_function(program) : posix_function(program);
}
