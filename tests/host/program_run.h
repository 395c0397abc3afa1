// Runs the real fontsetup binary with keys on a pipe and reads back its screen dump.
#ifndef FONTSETUP_TESTS_PROGRAM_RUN_H
#define FONTSETUP_TESTS_PROGRAM_RUN_H

#include <filesystem>
#include <sys/types.h>
#include <string>
#include <vector>

#include "temp_dir.h"

struct ProgramRun {
    int exit_status = -1;
    std::string standard_output;
    std::string standard_error;
    std::string screen_dump;  // the --screen-dump file as written; compare it with a golden screen
    std::string last_dir;
};

// Forks and runs words (the program first) without a controlling terminal, the three descriptors
// as its standard input, output and error, no other descriptor open. Returns the child's id.
pid_t start_headless_program(std::vector<std::string> words, int input_fd, int output_fd, int error_fd);
// In a child: runs words (the program first) with every signal let through, as a shell starts a
// command. Never returns.
[[noreturn]] void exec_as_from_a_shell(std::vector<std::string> words);

// Writes keys to a pipe into a program, blocking while the pipe is full. A program that ends
// before it has read them all closes the pipe: that ends the writing (false), and no SIGPIPE
// ends the test process. True when every key was written.
bool write_keys(int fd, const std::string &keys);

// Starts build/fontsetup with arguments (a screen dump and --last-dir are added), feeds keys on
// standard input, and waits for it.
ProgramRun run_fontsetup(const std::vector<std::string> &arguments, const std::string &keys);

// A scratch directory whose path composes with std::filesystem.
class ScratchDirectory : public TempDir {
public:
    std::filesystem::path path() const { return TempDir::path(); }
    std::string str() const { return TempDir::path(); }
};

std::string read_whole_file(const std::filesystem::path &path);
// Standard error with each wrapped line joined again: a line indented by four or more blanks
// continues the one before it.
std::string unwrapped(const std::string &standard_error);
// A copy of the sample disk in a scratch directory, so a test may remove or add files.
void copy_sample_disk(const ScratchDirectory &into);

#endif
