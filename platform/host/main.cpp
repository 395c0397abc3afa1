// The host program: reads the command line, maps the drives, opens the terminal, runs the
// installer and leaves the last screen, the dump and the last directory behind.
#include "installer/run_installer.h"
#include "platform/host/drive_map.h"
#include "platform/host/keyboard.h"
#include "platform/host/options.h"
#include "platform/host/screen_dump.h"
#include "platform/host/screen_model.h"
#include "platform/host/terminal_display.h"
#include "platform/host/terminal_restore.h"
#include "platform/host/terminfo_keys.h"
#include "platform/host/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

const int EXIT_SET_UP_ERROR = 2;
const char PROGRAM_NAME_ON_DISK[] = "SETUP.EXE";
// The installer keeps its own path in 80 bytes.
const size_t LONGEST_PROGRAM_PATH = 79;

struct SetUp {
    std::string program_path;  // the DOS path handed to the installer
    int screen_dump_fd = -1;
    int last_dir_fd = -1;
};

int fail(const std::string &message)
{
    fprintf(stderr, "fontsetup: %s\n", message.c_str());
    return EXIT_SET_UP_ERROR;
}

std::string directory_of_program()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string program(path, static_cast<size_t>(length));
    size_t slash = program.rfind('/');
    return slash == 0 ? "/" : program.substr(0, slash);
}

bool canonical_directory(const std::string &path, std::string *canonical)
{
    struct stat status;
    char resolved[PATH_MAX];
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || realpath(path.c_str(), resolved) == nullptr)
        return false;
    *canonical = resolved;
    return true;
}

bool map_drives(const Options &options, std::string *error)
{
    reset_drive_map();
    for (const DriveOption &drive : options.drives)
        if (!map_drive(drive.letter, drive.directory, error))
            return false;
    if (!drive_is_mapped('C')) {
        char working_directory[PATH_MAX];
        if (getcwd(working_directory, sizeof working_directory) == nullptr) {
            *error = "the current directory cannot be read; give drive C: with --drive C=DIR";
            return false;
        }
        return map_drive('C', working_directory, error);
    }
    return true;
}

// The DOS path of the installer in the source directory, naming it through the drive that holds
// it or, when none does, through A: mounted on it.
bool find_program_path(const Options &options, std::string *program_path, std::string *error)
{
    std::string given = options.source_directory.empty() ? directory_of_program() : options.source_directory;
    std::string source;
    if (!canonical_directory(given, &source)) {
        *error = "--source " + given + ": not a directory";
        return false;
    }
    std::string directory = dos_path_of_host_directory(source);
    if (directory.empty()) {
        if (drive_is_mapped('A')) {
            *error = "the source directory " + source + " lies outside drive A:, which is mapped elsewhere;"
                     " map a drive that holds it or leave A: free";
            return false;
        }
        if (!map_drive('A', source, error))
            return false;
        directory = dos_path_of_host_directory(source);
    }
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';
    *program_path = directory + PROGRAM_NAME_ON_DISK;
    if (program_path->size() > LONGEST_PROGRAM_PATH) {
        *error = "the DOS path " + *program_path + " is longer than " +
                 std::to_string(LONGEST_PROGRAM_PATH) + " characters; map a drive nearer the source";
        return false;
    }
    return true;
}

// Opens an output file now, so that a wrong name is refused before the installer starts.
bool open_output_file(const std::string &path, int *fd, std::string *error)
{
    if (path.empty())
        return true;
    *fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (*fd < 0) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    return true;
}

bool replace_file_contents(int fd, const std::string &contents)
{
    return fd < 0 || (ftruncate(fd, 0) == 0 && write_all(fd, contents.data(), contents.size()) && close(fd) == 0);
}

bool locale_is_utf8()
{
    const char *codeset = nl_langinfo(CODESET);
    return codeset != nullptr && strcmp(codeset, "UTF-8") == 0;
}

// Opens the controlling terminal for the screen, or reports headless (-1). Refuses one smaller
// than the screen before anything is drawn on it.
bool open_display_terminal(int *display_fd, std::string *error)
{
    *display_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*display_fd < 0)
        return true;
    int rows = 0, columns = 0;
    if (!terminal_holds_screen(*display_fd) && read_terminal_size(*display_fd, &rows, &columns)) {
        *error = "the terminal has " + std::to_string(columns) + "x" + std::to_string(rows) +
                 " characters; the installer needs at least 80x25 (80 columns, 25 lines)";
        return false;
    }
    return true;
}

// Terminal restore first, then keypad mode and raw mode: every way out undoes them.
void start_terminal(int display_fd, bool utf8)
{
    install_terminal_restore();
    TerminalKeys keys = load_terminal_keys(display_fd >= 0 ? display_fd : STDIN_FILENO);
    if (display_fd >= 0)
        start_terminal_display(display_fd, utf8, keys.keypad_transmit_on, keys.keypad_transmit_off);
    start_keyboard(STDIN_FILENO, keys.sequences, utf8);
}

int finish_run(const SetUp &set_up, int status)
{
    present_screen();
    stop_terminal_display();
    restore_terminal();
    if (!replace_file_contents(set_up.screen_dump_fd, format_screen_dump(screen_model())))
        return fail(std::string("the screen dump could not be written: ") + strerror(errno));
    if (!replace_file_contents(set_up.last_dir_fd, current_host_directory() + "\n"))
        return fail(std::string("the last directory could not be written: ") + strerror(errno));
    return status;
}

} // namespace

int main(int argument_count, char **argument_vector)
{
    setlocale(LC_ALL, "");
    Options options;
    std::string error;
    if (!parse_options(argument_count, argument_vector, &options, &error)) {
        fail(error);
        fputs("Try 'fontsetup --help' for more information.\n", stderr);
        return EXIT_SET_UP_ERROR;
    }
    if (options.show_help) {
        fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.show_version) {
        puts("fontsetup " FONTSETUP_VERSION);
        return 0;
    }
    SetUp set_up;
    int display_fd = -1;
    if (!map_drives(options, &error) || !find_program_path(options, &set_up.program_path, &error) ||
        !open_output_file(options.screen_dump_file, &set_up.screen_dump_fd, &error) ||
        !open_output_file(options.last_dir_file, &set_up.last_dir_fd, &error) ||
        !open_display_terminal(&display_fd, &error))
        return fail(error);
    start_terminal(display_fd, locale_is_utf8());

    std::string program_path = set_up.program_path;
    char *installer_arguments[] = {&program_path[0], nullptr};
    int status = run_installer(1, installer_arguments);
    return finish_run(set_up, status);
}
