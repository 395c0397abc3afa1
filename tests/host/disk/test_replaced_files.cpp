#include "platform/host/disk/replaced_files.h"
#include "temp_dir.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool is_open(int fd)
{
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Fewer than one wake-up's worth, exactly one, one more, and more than the thread can hold.
TEST(ReplacedFiles, EveryDescriptorHandedOverIsClosedOnceWaitedFor)
{
    TempDir scratch;
    scratch.write_file("replaced", "old");
    for (int count : {1, 7, 8, 9, 200}) {
        std::vector<int> handed;
        for (int index = 0; index < count; ++index) {
            const int fd = open(scratch.file("replaced").c_str(), O_PATH | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            handed.push_back(fd);
            release_in_background(fd);
        }
        wait_for_released_files();
        EXPECT_FALSE(replaced_files_pending()) << count;
        for (int fd : handed)
            EXPECT_FALSE(is_open(fd)) << count << " handed over, " << fd << " still open";
    }
}

// A child forked with descriptors still waiting has no release thread of its own until it
// starts one; its waits must not wait for the parent's thread.
TEST(ReplacedFiles, AForkedChildReleasesItsOwn)
{
    TempDir scratch;
    scratch.write_file("replaced", "old");
    const std::string path = scratch.file("replaced");
    // The thread is first seen through its start: the sanitizers' run-time cannot fork then.
    release_in_background(open(path.c_str(), O_PATH | O_CLOEXEC));
    wait_for_released_files();
    for (int index = 0; index < 3; ++index)
        release_in_background(open(path.c_str(), O_PATH | O_CLOEXEC));
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);
        std::vector<int> handed;
        for (int index = 0; index < 9; ++index) {
            handed.push_back(open(path.c_str(), O_PATH | O_CLOEXEC));
            release_in_background(handed.back());
        }
        wait_for_released_files();
        for (int fd : handed)
            if (is_open(fd))
                _exit(1);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "child hung or was killed" : "child left descriptors open");
    wait_for_released_files();
    EXPECT_FALSE(replaced_files_pending());
}

std::atomic<bool> handler_ran_on_main_thread{false};
std::atomic<int> handler_runs{0};
pthread_t main_thread;

void note_where_the_signal_ran(int)
{
    handler_ran_on_main_thread = pthread_equal(pthread_self(), main_thread) != 0;
    ++handler_runs;
}

// The main thread holds the ending signals while it links a copy into place; a thread that took
// one meanwhile would end the run in the middle of that step.
TEST(ReplacedFiles, TheReleaseThreadTakesNoSignal)
{
    TempDir scratch;
    scratch.write_file("replaced", "old");
    main_thread = pthread_self();
    struct sigaction noting = {};
    noting.sa_handler = note_where_the_signal_ran;
    struct sigaction previous_action;
    ASSERT_EQ(sigaction(SIGUSR1, &noting, &previous_action), 0);
    sigset_t usr1, previous_mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask), 0);

    for (int index = 0; index < 9; ++index)
        release_in_background(open(scratch.file("replaced").c_str(), O_PATH | O_CLOEXEC));
    wait_for_released_files();
    kill(getpid(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, SIGUSR1)) << "the release thread took the signal";
    EXPECT_EQ(handler_runs, 0);

    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    EXPECT_EQ(handler_runs, 1);
    EXPECT_TRUE(handler_ran_on_main_thread);
    sigaction(SIGUSR1, &previous_action, nullptr);
}

}  // namespace
