#include "program_run.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string drain(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            text.append(buffer, static_cast<size_t>(count));
    close(descriptor);
    return text;
}

}  // namespace

bool write_keys(int fd, const std::string &keys)
{
    // SIGPIPE of a write is sent to the writing thread: held here, it is taken back below
    // instead of ending the whole test process.
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    size_t written = 0;
    while (written < keys.size()) {
        const ssize_t count = write(fd, keys.data() + written, keys.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    const timespec no_wait = {0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == keys.size();
}

pid_t start_headless_program(std::vector<std::string> words, int input_fd, int output_fd, int error_fd)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    dup2(input_fd, 0);
    dup2(output_fd, 1);
    dup2(error_fd, 2);
    closefrom(3);
    // No controlling terminal is reachable from the test, so the run is headless.
    setsid();
    exec_as_from_a_shell(words);
}

void exec_as_from_a_shell(std::vector<std::string> words)
{
    // Ctrl-C reaches it as a program started at a shell prompt, even where the test runs with
    // SIGINT ignored or held.
    signal(SIGINT, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit no_core = {0, 0};  // a test that sends SIGQUIT wants no core file
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

ProgramRun run_fontsetup(const std::vector<std::string> &arguments, const std::string &keys)
{
    ScratchDirectory results;
    const std::string dump_path = results.str() + "/screen.txt";
    const std::string last_dir_path = results.str() + "/last-dir.txt";
    // The caller's own --screen-dump or --last-dir, given later, wins.
    std::vector<std::string> words = {FONTSETUP_BINARY, "--screen-dump", dump_path, "--last-dir", last_dir_path};
    words.insert(words.end(), arguments.begin(), arguments.end());

    int input[2], output[2], error[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = start_headless_program(words, input[0], output[1], error[1]);
    close(input[0]);
    close(output[1]);
    close(error[1]);
    // A run may end before it has read all its keys (a missing companion file reads none).
    std::thread feeder([&] {
        write_keys(input[1], keys);
        close(input[1]);
    });
    std::string error_text;
    std::thread error_reader([&] { error_text = drain(error[0]); });
    ProgramRun run;
    run.standard_output = drain(output[0]);
    error_reader.join();
    feeder.join();
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.standard_error = error_text;
    if (fs::exists(dump_path))
        run.screen_dump = read_whole_file(dump_path);
    if (fs::exists(last_dir_path))
        run.last_dir = read_whole_file(last_dir_path);
    return run;
}

std::string read_whole_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void copy_sample_disk(const ScratchDirectory &into)
{
    for (const auto &entry : fs::directory_iterator(fs::path(FONTSETUP_EXAMPLES) / "disk"))
        fs::copy_file(entry.path(), into.path() / entry.path().filename());
}

std::string unwrapped(const std::string &standard_error)
{
    std::string joined;
    size_t start = 0;
    while (start < standard_error.size()) {
        size_t end = standard_error.find('\n', start);
        if (end == std::string::npos)
            end = standard_error.size();
        std::string line = standard_error.substr(start, end - start);
        if (line.compare(0, 4, "    ") == 0 && !joined.empty() && joined.back() == '\n') {
            joined.back() = ' ';
            line.erase(0, line.find_first_not_of(' '));
        }
        joined += line + (end < standard_error.size() ? "\n" : "");
        start = end + 1;
    }
    return joined;
}
