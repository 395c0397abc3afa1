#include "platform/host/keyboard/keyboard.h"
#include "platform/host/posix/stop_request.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/host/terminal/terminal_restore.h"
#include "platform/platform.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Keyboard {
    int fd = 0;
    bool is_terminal = false;
    KeyDecoderSettings settings;
    KeyDecoderState decoder_state;
    std::string pending;       // bytes read but not yet decoded
    bool input_ended = false;
    int queued_scan_code = -1; // the second byte of an extended key, for the next read
};

Keyboard keyboard;

void enter_raw_mode(int fd)
{
    termios modes;
    if (tcgetattr(fd, &modes) != 0)
        return;
    install_terminal_restore();
    remember_terminal_modes(fd, modes);
    modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    modes.c_lflag &= ~(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl-C asks the run to stop, Ctrl-Z stops the job
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &modes);
}

enum class Wait { INPUT, TIMED_OUT, STOP };

// Waits for fd or the repaint pipe, at most timeout milliseconds (-1: as long as it takes).
// SIGINT is let through only inside the wait, so a request to stop made just before it is seen
// here rather than lost until the next key.
int wait_for_input(pollfd *watched, int timeout, bool *stop)
{
    sigset_t interrupt, outside;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &outside);
    int ready = -1;
    *stop = stop_requested();
    if (!*stop) {
        timespec limit = {timeout / 1000, (timeout % 1000) * 1000000L};
        ready = ppoll(watched, watched[1].fd >= 0 ? 2 : 1, timeout < 0 ? nullptr : &limit, &outside);
        *stop = stop_requested();
    }
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    return ready;
}

// Reads what has arrived into pending. Waits at most timeout milliseconds (-1: as long as it
// takes), repainting the screen when the terminal is resized or the job continued meanwhile.
Wait read_more_input(int timeout)
{
    for (;;) {
        pollfd watched[2] = {{keyboard.fd, POLLIN, 0}, {repaint_notification_fd(), POLLIN, 0}};
        bool stop = false;
        int ready = wait_for_input(watched, timeout, &stop);
        if (stop)
            return Wait::STOP;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Wait::TIMED_OUT;
        if (ready > 0 && (watched[1].revents & POLLIN) != 0 && take_repaint_notification()) {
            repaint_terminal_display();
            continue;
        }
        char bytes[256];
        ssize_t count = read(keyboard.fd, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            keyboard.input_ended = true;
        else
            keyboard.pending.append(bytes, static_cast<size_t>(count));
        return Wait::INPUT;
    }
}

// The PC's next keyboard bytes, one key's worth; at the end of the input an Esc. False when the
// user asked to stop instead.
bool next_key(DecodedKey *key)
{
    bool waited_out = false;
    for (;;) {
        if (stop_requested())
            return false;
        if (keyboard.pending.empty() && keyboard.input_ended) {
            *key = DecodedKey{DecodeOutcome::KEY, 0, {BYTE_ESCAPE, 0}, 1};
            return true;
        }
        bool may_continue = !keyboard.input_ended && !waited_out;
        *key = decode_key(reinterpret_cast<const uint8_t *>(keyboard.pending.data()), keyboard.pending.size(),
                          may_continue, keyboard.settings, &keyboard.decoder_state);
        if (key->outcome == DecodeOutcome::INCOMPLETE) {
            bool started_sequence = !keyboard.pending.empty() && keyboard.is_terminal;
            Wait wait = read_more_input(started_sequence ? ESCAPE_WAIT_MILLISECONDS : -1);
            if (wait == Wait::STOP)
                return false;
            waited_out = wait == Wait::TIMED_OUT;
            continue;
        }
        keyboard.pending.erase(0, key->consumed);
        waited_out = false;
        if (key->outcome == DecodeOutcome::KEY)
            return true;
    }
}

} // namespace

void start_keyboard(int fd, const std::vector<KeySequence> &sequences, bool utf8_input)
{
    use_keyboard_input(fd);
    keyboard.is_terminal = isatty(fd) == 1;
    keyboard.settings.sequences = sequences;
    keyboard.settings.utf8_input = utf8_input && keyboard.is_terminal;
    keyboard.settings.alt_prefix = keyboard.is_terminal;
    if (keyboard.is_terminal)
        enter_raw_mode(fd);
}

void use_keyboard_input(int fd)
{
    keyboard = Keyboard();
    keyboard.fd = fd;
}

int16_t read_keyboard()
{
    if (keyboard.queued_scan_code >= 0) {
        int16_t scan_code = static_cast<int16_t>(keyboard.queued_scan_code);
        keyboard.queued_scan_code = -1;
        return scan_code;
    }
    present_screen();
    DecodedKey key;
    if (!next_key(&key)) {
        note_stop_taken();
        return KEYBOARD_BREAK;
    }
    if (key.key_byte_count == 2)
        keyboard.queued_scan_code = key.key_bytes[1];
    return key.key_bytes[0];
}
