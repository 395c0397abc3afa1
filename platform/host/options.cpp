/*
 * Turns the command line into an Options value, and supplies the help text. parse_options walks
 * the arguments once: it splits each into a name and a value, lets takes_value decide whether the
 * name is known, and hands the pair to take_value, which stores it or passes a drive on to
 * parse_drive. The first error ends the walk with a message in error. Only the form of a value is
 * checked here; no directory or file is touched.
 */
#include "platform/host/options.h"

#include <ctype.h>

namespace {

// Adds one drive mapping. Only the second character has to be '=', so a directory may itself
// contain one: "c=/a=b" gives drive C and "/a=b".
bool parse_drive(const std::string &value, Options *options, std::string *error)
{
    // The length test comes first because it makes the indexing after it valid, and it also
    // refuses "C=", which names no directory. The casts matter because isalpha and toupper are
    // undefined for negative char values.
    if (value.size() < 3 || value[1] != '=' || !isalpha(static_cast<unsigned char>(value[0]))) {
        *error = "--drive wants L=DIR, a drive letter A-Z and a directory: \"" + value + "\"";
        return false;
    }
    // Raised to upper case before the search for duplicates, so "c=/x" after "C=/y" is refused as
    // a second C.
    char letter = static_cast<char>(toupper(static_cast<unsigned char>(value[0])));
    for (const DriveOption &drive : options->drives) {
        if (drive.letter == letter) {
            *error = std::string("drive ") + letter + ": is given twice";
            return false;
        }
    }
    options->drives.push_back(DriveOption{letter, value.substr(2)});
    return true;
}

// Stores the value of an option that takes one; false with a message when it is missing.
bool take_value(const std::string &name, const std::string &value, Options *options, std::string *error)
{
    // One test covers both ways of leaving the value out: "--source=" and "--source" as the last
    // argument.
    if (value.empty()) {
        *error = "option " + name + " needs a value";
        return false;
    }
    if (name == "--drive")
        return parse_drive(value, options, error);
    // The value must be one of the three names, so a shell that is set is never empty;
    // parse_options and main both rely on that to tell a printed function from a run. For the
    // plain paths further down, a repeated option simply replaces the earlier value.
    if (name == "--shell") {
        if (value != "bash" && value != "zsh" && value != "fish") {
            *error = "--shell wants bash, zsh or fish: \"" + value + "\"";
            return false;
        }
        options->shell = value;
    } else if (name == "--source")
        options->source_directory = value;
    else if (name == "--screen-dump")
        options->screen_dump_file = value;
    else
        options->last_dir_file = value;
    return true;
}

// Has to name the same options as take_value, whose final else takes any remaining name as
// --last-dir: an option added only here would have its value stored as last_dir_file.
bool takes_value(const std::string &name)
{
    return name == "--drive" || name == "--source" || name == "--screen-dump" || name == "--last-dir" ||
           name == "--shell";
}

} // namespace

// The reset comes first, so nothing from an earlier call survives. On failure, options keeps what
// was parsed before the error, and main uses this: a --last-dir given ahead of the wrong argument
// still gets its file emptied, while one after it is not seen.
bool parse_options(int argument_count, char **argument_vector, Options *options, std::string *error)
{
    *options = Options();
    for (int index = 1; index < argument_count; ++index) {
        std::string argument = argument_vector[index];
        if (argument == "--help" || argument == "-h") {
            options->show_help = true;
            return true;
        }
        if (argument == "--version") {
            options->show_version = true;
            return true;
        }
        // Splits at the first '=' only, so "--drive=C=/tmp" gives the name "--drive" and leaves
        // "C=/tmp" for parse_drive. Without an '=', find returns npos and the name is the whole
        // argument.
        std::string name = argument.substr(0, argument.find('='));
        if (!takes_value(name)) {
            *error = argument.compare(0, 1, "-") == 0 ? "unknown option " + argument
                                                      : "unexpected argument \"" + argument + "\"";
            return false;
        }
        std::string value;
        // A name shorter than the argument means an '=' was found, so the value is what follows
        // it, even if empty; the next argument is then left alone.
        if (name.size() < argument.size()) {
            value = argument.substr(name.size() + 1);
        } else if (index + 1 < argument_count) {
            // The next argument is taken whatever it looks like: "--source --help" makes "--help"
            // the directory and shows no help. The increment keeps the loop from reading it again
            // as an option.
            value = argument_vector[++index];
        }
        if (!take_value(name, value, options, error))
            return false;
        // Tested after every stored value, but it can only become true once --shell has been
        // accepted.
        if (!options->shell.empty())
            return true;
    }
    return true;
}

// The literals join into one string, so each line carries its own newline, and a doubled backslash
// prints as one: the user sees '\0K', a NUL and then K, which is 0x4B, the value of SCAN_LEFT.
std::string usage_text()
{
    return "Usage: fontsetup [--drive L=DIR]... [--source DIR] [--screen-dump FILE]\n"
           "                 [--last-dir FILE] [--shell bash|zsh|fish] [--help] [--version]\n"
           "\n"
           "Installs printer soft fonts from a distribution directory, as the MS-DOS\n"
           "installer does, on an 80x25 colour text screen in this terminal (at least\n"
           "80 columns and 24 lines). The installer sees DOS drives, each a host\n"
           "directory, and copies the fonts into a directory on the drive you choose.\n"
           "\n"
           "Options:\n"
           "  --drive L=DIR       map drive L: (a letter A-Z) onto the directory DIR;\n"
           "                      repeatable. C: is the current directory unless given.\n"
           "  --source DIR        the distribution directory: the fonts (*.sfs, *.dss)\n"
           "                      and fnx.exe, presets.pjl, manual.exe, manual.txt.\n"
           "                      Default: the directory that holds fontsetup, or the\n"
           "                      current directory when only it holds fnx.exe and\n"
           "                      the other companion files. Inside a mapped drive it\n"
           "                      is reached through it, else as A:.\n"
           "  --screen-dump FILE  at the end, write the last screen to FILE: 25 lines\n"
           "                      of text, 25 lines of colour attributes in hex, and\n"
           "                      \"cursor ROW COLUMN\".\n"
           "  --last-dir FILE     at the end of a run, write the host directory it leaves\n"
           "                      current to FILE, for the shell: cd \"$(cat FILE)\";\n"
           "                      emptied when the set-up fails (exit status 2).\n"
           "  --shell SHELL       print a shell function named fontsetup for bash, zsh\n"
           "                      or fish that runs fontsetup and then changes to the\n"
           "                      directory the run left current, as DOS leaves you\n"
           "                      there: eval \"$(fontsetup --shell bash)\" in ~/.bashrc;\n"
           "                      fontsetup --shell fish | source for fish.\n"
           "  --help              show this help and end.\n"
           "  --version           show the version and end.\n"
           "\n"
           "Keys: type the drive letter, then the directory name; Enter accepts, Esc\n"
           "gives up; the arrows, Insert, Delete and Backspace edit. A question waits\n"
           "for one key: Q quits, I installs into an existing directory. Ctrl-C quits\n"
           "at any point, as Esc or Q would; a file being copied then stops at once\n"
           "and nothing of it is left.\n"
           "Keys may also come from a pipe or a file: a NUL byte and the byte after it\n"
           "are one extended key (printf '\\0K' is Left), and after the end of the\n"
           "input every key is Esc.\n"
           "\n"
           "Example: install the sample disk into a scratch directory, taking the\n"
           "default drive C: and directory KFONT with two presses of Enter:\n"
           "  target=$(mktemp -d)\n"
           "  fontsetup --source examples/disk --drive C=\"$target\" --last-dir /tmp/d\n"
           "  cd \"$(cat /tmp/d)\" && ls      # the fonts, now in $target/KFONT\n"
           "Without a terminal, keys from a pipe and the last screen in a file:\n"
           "  printf '\\r\\r' | fontsetup --source examples/disk --drive C=\"$target\" \\\n"
           "      --screen-dump \"$target.screen\"\n"
           "\n"
           "Exit status: 1 when the installer has run, whatever its ending (installed,\n"
           "given up or failed, as the screen tells); 2 for a wrong command line or\n"
           "set-up, with a message on standard error; 0 for --help and --version.\n"
           "See also: man fontsetup (once installed with cmake --install); in the source\n"
           "tree: man ./platform/host/fontsetup.1\n";
}
