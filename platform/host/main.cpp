// The host program: reads the command line, maps the drives, opens the terminal, runs the
// installer and leaves the last screen, the dump and the last directory behind.
#include "installer/companion_files.h"
#include "installer/run_installer.h"
#include "platform/host/disk/command_interpreter.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/failure_reasons.h"
#include "platform/host/disk/left_out_files.h"
#include "platform/host/keyboard/keyboard.h"
#include "platform/host/error_lines.h"
#include "platform/host/options.h"
#include "platform/host/posix/stop_request.h"
#include "platform/host/shell_function.h"
#include "platform/host/terminal/screen_dump.h"
#include "platform/host/terminal/screen_model.h"
#include "platform/host/start_up.h"
#include "platform/host/terminal/job_control.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/host/terminal/terminal_type.h"
#include "platform/platform.h"
#include "platform/host/keyboard/terminfo_keys.h"
#include "platform/host/posix/write_all.h"

#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int EXIT_SET_UP_ERROR = 2;

struct SetUp {
    std::string program_path;  // the DOS path handed to the installer
    std::string source;        // the host directory it names
    int screen_dump_fd = -1;
    int last_dir_fd = -1;
    int display_fd = -1;
    TerminalType terminal;
};

int fail(const std::string &message)
{
    report_error(message);
    return EXIT_SET_UP_ERROR;
}

// A set-up that fails empties the --last-dir file, so a shell does not follow an earlier run.
int fail_set_up(const Options &options, const std::string &message)
{
    if (!options.last_dir_file.empty()) {
        // Without waiting for a reader, and without making a file that is not there.
        int fd = open(options.last_dir_file.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
    }
    return fail(message);
}

// --help, --version and --shell: their text on standard output, or exit 2 when it is refused.
int print_and_end(const std::string &text)
{
    if (fputs(text.c_str(), stdout) == EOF || fflush(stdout) != 0)
        return fail(std::string("standard output could not be written: ") + strerror(errno));
    return 0;
}

// Opens an output file now, so that a wrong name is refused before the installer starts; emptied
// at once, so a run that is killed leaves no earlier run's directory or screen behind.
bool open_output_file(const char *option, const std::string &path, int *fd, std::string *error)
{
    if (path.empty())
        return true;
    *fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (*fd < 0) {
        *error = std::string(option) + " " + path + ": " + strerror(errno);
        return false;
    }
    return true;
}

// A pipe or a device takes the contents as they come: only an ordinary file is emptied first.
bool replace_file_contents(int fd, const std::string &contents)
{
    if (fd < 0)
        return true;
    struct stat status;
    bool ordinary = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    return (!ordinary || ftruncate(fd, 0) == 0) && write_all(fd, contents.data(), contents.size()) && close(fd) == 0;
}

bool locale_is_utf8()
{
    const char *codeset = nl_langinfo(CODESET);
    return codeset != nullptr && strcmp(codeset, "UTF-8") == 0;
}

// Opens the controlling terminal for the screen, or reports headless (-1). Refuses one smaller
// than the screen, or one that cannot place the cursor, before anything is drawn on it.
bool open_display_terminal(SetUp *set_up, std::string *error)
{
    set_up->display_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (set_up->display_fd < 0)
        return true;
    int rows = 0, columns = 0;
    if (!terminal_holds_screen(set_up->display_fd) && read_terminal_size(set_up->display_fd, &rows, &columns)) {
        *error = "the terminal has " + std::to_string(columns) + "x" + std::to_string(rows) +
                 " characters; the installer needs at least 80x24 (80 columns, 24 lines)";
        return false;
    }
    set_up->terminal = read_terminal_type(set_up->display_fd);
    if (!set_up->terminal.places_cursor) {
        const char *term = getenv("TERM");
        *error = std::string("the terminal type ") + (term != nullptr ? term : "") +
                 " cannot move the cursor (its terminfo entry has no cup); run the installer in a"
                 " terminal that can, such as xterm, or set TERM to its type";
        return false;
    }
    return true;
}

// NO_COLOR set to anything, as many programs agree, turns colours off.
bool colour_wanted(const TerminalType &terminal)
{
    const char *no_colour = getenv("NO_COLOR");
    return terminal.has_colours && (no_colour == nullptr || no_colour[0] == '\0');
}

// Terminal restore first, then keypad mode and raw mode: every way out undoes them. Keys from a
// pipe need no terminfo entry, and a run with no terminal at all needs no locale either.
void start_terminal(const SetUp &set_up)
{
    install_terminal_restore();
    install_job_control();
    install_stop_on_interrupt();
    // A bell that meets a closed pipe is dropped (the write fails) instead of ending the run.
    signal(SIGPIPE, SIG_IGN);
    const bool keys_from_terminal = isatty(STDIN_FILENO) == 1;
    bool utf8 = false;
    if (set_up.display_fd >= 0 || keys_from_terminal) {
        setlocale(LC_ALL, "");
        utf8 = locale_is_utf8();
    }
    TerminalKeys keys;
    if (keys_from_terminal)
        keys = load_terminal_keys(set_up.display_fd >= 0 ? set_up.display_fd : STDIN_FILENO);
    if (set_up.display_fd >= 0)
        start_terminal_display(set_up.display_fd,
                               DisplaySettings{utf8, colour_wanted(set_up.terminal), keys.keypad_transmit_on,
                                               keys.keypad_transmit_off, set_up.terminal.background_erase});
    start_keyboard(STDIN_FILENO, keys.sequences, utf8);
}

// The screen shows only what DOS would; the files it could not show are named here.
void report_left_out_files()
{
    std::vector<std::string> lines = left_out_file_lines();
    if (lines.empty())
        return;
    report_error("files of the disk left out, having no DOS name of their own:");
    for (const std::string &line : lines)
        report_error_line("  " + line);
}

// A newcomer who starts the program bare meets the failure ending first: say where it looked.
void explain_missing_companion(const SetUp &set_up)
{
    std::string directory = set_up.program_path.substr(0, set_up.program_path.rfind('\\') + 1);
    for (const CompanionFile &file : companion_files) {
        if (test_file((directory + file.name).c_str()) != 0) {
            report_error(std::string(file.name) + " is not in " + set_up.source +
                         ", the distribution directory searched; --source DIR names another");
            return;
        }
    }
}

// The screen's failure line says what failed; this says why, in the host's words.
void report_failure_reasons()
{
    for (const std::string &line : failure_reason_lines())
        report_error(line);
}

// Ctrl-C ended the run on the abort screen: what was copied stays, so say how much and where.
void report_stop()
{
    if (!stop_was_taken())
        return;
    const CopiesMade &copies = copies_made();
    if (copies.count == 0) {
        report_error("stopped by Ctrl-C; no file was copied");
        return;
    }
    report_error("stopped by Ctrl-C; " + std::to_string(copies.count) + (copies.count == 1 ? " file was" : " files were") +
                 " copied into " + copies.directory + " and left there");
}

int finish_run(const SetUp &set_up, int status)
{
    present_screen();
    stop_terminal_display();
    restore_terminal();
    tell_unshown_ending();
    report_left_out_files();
    report_failure_reasons();
    explain_missing_companion(set_up);
    report_stop();
    if (!replace_file_contents(set_up.screen_dump_fd, format_screen_dump(screen_model())))
        return fail(std::string("the screen dump could not be written: ") + strerror(errno));
    if (!replace_file_contents(set_up.last_dir_fd, current_host_directory() + "\n"))
        return fail(std::string("the last directory could not be written: ") + strerror(errno));
    return status;
}

} // namespace

int main(int argument_count, char **argument_vector)
{
    Options options;
    std::string error;
    if (!parse_options(argument_count, argument_vector, &options, &error)) {
        fail_set_up(options, error);
        fputs("Try 'fontsetup --help' for more information.\n", stderr);
        return EXIT_SET_UP_ERROR;
    }
    if (options.show_help)
        return print_and_end(usage_text());
    if (options.show_version)
        return print_and_end("fontsetup " FONTSETUP_VERSION "\n");
    if (!options.shell.empty())
        return print_and_end(shell_function(options.shell, path_of_program()));
    SetUp set_up;
    std::string source = options.source_directory.empty() ? default_source_directory() : options.source_directory;
    if (!map_drives(options, &error) || !find_program_path(source, &set_up.program_path, &error) ||
        !open_display_terminal(&set_up, &error) ||
        !open_output_file("--screen-dump", options.screen_dump_file, &set_up.screen_dump_fd, &error) ||
        !open_output_file("--last-dir", options.last_dir_file, &set_up.last_dir_fd, &error))
        return fail_set_up(options, error);
    char resolved[PATH_MAX];
    set_up.source = realpath(source.c_str(), resolved) != nullptr ? resolved : source;
    start_terminal(set_up);

    std::string program_path = set_up.program_path;
    char *installer_arguments[] = {&program_path[0], nullptr};
    int status = run_installer(1, installer_arguments);
    return finish_run(set_up, status);
}
