// Ctrl-C while a key is awaited, in process: the host's SIGINT handler is in place, keys come
// from a pipe that stays open (so a read waits), and SIGINT comes from another thread after a
// while, as the terminal's line discipline would send it. Everything is undone at the end.
#ifndef FONTSETUP_TESTS_STOP_WHILE_WAITING_H
#define FONTSETUP_TESTS_STOP_WHILE_WAITING_H

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/host/keyboard/keyboard.h"
#include "platform/host/posix/stop_request.h"

class StopWhileWaiting {
public:
    StopWhileWaiting()
    {
        if (pipe(ends_) != 0)
            return;
        use_keyboard_input(ends_[0]);
        install_stop_on_interrupt();
    }
    ~StopWhileWaiting()
    {
        if (sender_.joinable())
            sender_.join();
        signal(SIGINT, SIG_DFL);
        forget_stop_request();
        use_keyboard_input(0);
        close(ends_[0]);
        close(ends_[1]);
    }
    StopWhileWaiting(const StopWhileWaiting &) = delete;
    StopWhileWaiting &operator=(const StopWhileWaiting &) = delete;

    // Sends SIGINT to the process after milliseconds; the sending thread holds it itself, so
    // it lands in the waiting thread.
    void interrupt_after(int milliseconds)
    {
        sender_ = std::thread([milliseconds] {
            sigset_t interrupt;
            sigemptyset(&interrupt);
            sigaddset(&interrupt, SIGINT);
            pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            kill(getpid(), SIGINT);
        });
    }
    void type(const std::string &keys) { (void)!write(ends_[1], keys.data(), keys.size()); }

private:
    int ends_[2] = {-1, -1};
    std::thread sender_;
};

#endif
