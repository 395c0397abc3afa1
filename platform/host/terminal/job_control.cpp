#include "platform/host/terminal/job_control.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/host/posix/ending_signals.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <termios.h>

namespace {

bool installed = false;

void install_handler(int signal_number, void (*handler)(int))
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    // The terminal is given back whole before an ending signal or a repaint may come.
    action.sa_mask = ending_signal_set();
    sigaddset(&action.sa_mask, SIGWINCH);
    sigaddset(&action.sa_mask, SIGCONT);
    sigaction(signal_number, &action, nullptr);
}

void stop_with_terminal_given_back(int)
{
    int saved_errno = errno;
    int fd = terminal_modes_fd();
    termios program_modes;
    bool has_modes = fd >= 0 && tcgetattr(fd, &program_modes) == 0;
    lend_terminal();

    // Stop for real: the default action, with the signal let through once.
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, &previous);
    // Here the job goes on.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    install_handler(SIGTSTP, stop_with_terminal_given_back);

    if (has_modes)
        tcsetattr(fd, TCSADRAIN, &program_modes);
    request_repaint();
    errno = saved_errno;
}

void note_continue(int)
{
    request_repaint();
}

} // namespace

void install_job_control()
{
    if (installed)
        return;
    installed = true;
    struct sigaction previous;
    sigaction(SIGTSTP, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN)  // a shell without job control keeps it ignored
        install_handler(SIGTSTP, stop_with_terminal_given_back);
    install_handler(SIGCONT, note_continue);
}
