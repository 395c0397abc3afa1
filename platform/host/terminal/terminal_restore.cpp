#include "platform/host/terminal/terminal_restore.h"
#include "platform/host/posix/ending_signals.h"
#include "platform/host/posix/signals_held.h"
#include "platform/host/posix/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const size_t RESTORE_BYTES_ROOM = 128;

// Read by the signal handlers, so only plain storage written with the signals blocked.
volatile sig_atomic_t restore_pending = 0;
int modes_fd = -1;
termios saved_modes;
int display_fd = -1;
char display_bytes[RESTORE_BYTES_ROOM];
size_t display_byte_count = 0;

bool installed = false;
int repaint_pipe[2] = {-1, -1};

// Runs update with the ending signals and the stop blocked, so no handler sees it half done.
template <typename Update> void with_signals_blocked(Update update)
{
    SignalsHeld held(ending_signals_and_stop());  // a stop sends display_bytes and saved_modes too
    update();
    restore_pending = 1;
}

void end_by_signal(int signal_number)
{
    restore_terminal();
    // The handler was reset to the default on entry: the signal ends the process as it would have.
    raise(signal_number);
}

void note_resize(int)
{
    request_repaint();
}

// Sends the remembered bytes and sets the remembered modes; flush: also discards what was typed
// and not read, so the shell does not run it.
void give_terminal_back(bool flush)
{
    if (display_fd >= 0)
        write_all(display_fd, display_bytes, display_byte_count);
    if (modes_fd >= 0)
        tcsetattr(modes_fd, flush ? TCSAFLUSH : TCSADRAIN, &saved_modes);
}

void handle_signal(int signal_number, void (*handler)(int), int flags, const sigset_t &held_in_handler)
{
    struct sigaction previous;
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
        return;  // e.g. SIGHUP under nohup: stay immune
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = held_in_handler;
    sigaction(signal_number, &action, nullptr);
}

void restore_at_exit()
{
    restore_terminal();
}

} // namespace

void install_terminal_restore()
{
    if (installed)
        return;
    installed = true;
    atexit(restore_at_exit);
    // A second ending signal waits until the first has given the terminal back.
    const sigset_t ending = ending_signal_set();
    for (int signal_number : ENDING_SIGNALS)
        handle_signal(signal_number, end_by_signal, SA_RESETHAND, ending);
    sigset_t none;
    sigemptyset(&none);
    if (pipe2(repaint_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        handle_signal(SIGWINCH, note_resize, SA_RESTART, none);
}

void remember_terminal_modes(int fd, const termios &modes)
{
    with_signals_blocked([&] {
        modes_fd = fd;
        saved_modes = modes;
    });
}

void remember_display_restore(int fd, const std::string &bytes)
{
    with_signals_blocked([&] {
        display_fd = fd;
        display_byte_count = bytes.size() < RESTORE_BYTES_ROOM ? bytes.size() : RESTORE_BYTES_ROOM;
        memcpy(display_bytes, bytes.data(), display_byte_count);
    });
}

void restore_terminal()
{
    // Held, an ending signal cannot cut a restore short (at exit, say) and leave the rest undone.
    SignalsHeld held(ending_signal_set());
    if (!restore_pending)
        return;
    restore_pending = 0;
    int saved_errno = errno;
    give_terminal_back(true);
    display_fd = -1;
    modes_fd = -1;
    errno = saved_errno;
}

void lend_terminal()
{
    if (!restore_pending)
        return;
    int saved_errno = errno;
    give_terminal_back(false);
    errno = saved_errno;
}

int terminal_modes_fd()
{
    return restore_pending ? modes_fd : -1;
}

void request_repaint()
{
    int saved_errno = errno;
    char byte = 'w';
    if (repaint_pipe[1] < 0 || write(repaint_pipe[1], &byte, 1) < 0) {
        // A full pipe already says that a repaint is due.
    }
    errno = saved_errno;
}

int repaint_notification_fd()
{
    return repaint_pipe[0];
}

bool take_repaint_notification()
{
    if (repaint_pipe[0] < 0)
        return false;
    bool requested = false;
    char bytes[64];
    while (read(repaint_pipe[0], bytes, sizeof bytes) > 0)
        requested = true;
    return requested;
}
