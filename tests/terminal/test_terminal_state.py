"""The terminal around the installer in a tmux pane: what is left after each way out (signals
included), the refusal of a small pane, the repaint after a resize, and how soon a lone Esc acts."""

import os
import signal
import statistics
import time

from installer_screens import (
    ABORT_LINE, BAD_DRIVE_LINE, TITLE_LINE, expect_golden_screen, expect_title_band, start_installer,
    wait_for_drive_prompt)
from tmux_session import AFTER_EXIT_MARK, check, main_of

# Ways a run ends by itself: (name, keys to press after the drive prompt, pane height, the golden
# screen left above the shell, row where the shell goes on). The taller pane shows that the
# shell's next line goes below the 25 rows; on 25 rows it goes on below the message, on rows
# cleared for it.
ENDINGS = [
    ("completion", [["Enter"], ["Enter"]], 26, "completion", 26),
    ("escape_at_drive", [["Escape"]], 25, "aborted", 2),
    ("quit_at_bad_drive", [["b", "Enter"], ["q"]], 25, "aborted", 2),
]

# Signals that end a run from outside while it waits at the drive prompt: (name, signal).
# Ctrl-C is none of them: it quits as Esc would (test_quits_and_shells.py).
INTERRUPTIONS = [
    ("sigterm", signal.SIGTERM),
    ("sighup", signal.SIGHUP),
]

SMALL_PANES = [(79, 25), (80, 23), (40, 12)]
ESCAPE_TRIALS = 5
ESCAPE_LIMIT_SECONDS = 1.0  # about 0.05 s is wanted; the rest is slack for a loaded machine


def expect_sane_terminal(run, what):
    """After fontsetup: the modes as they were before it, colours reset for what the shell prints
    next, the cursor shown, keypad and cursor keys back in normal mode, no alternate screen."""
    before, after = run.terminal_modes("before"), run.terminal_modes("after")
    check(before == after, "%s: stty -a differs after the run" % what,
          "changed: %s" % sorted(set(before) ^ set(after)))
    for flag in ("echo", "icanon", "isig", "icrnl"):
        check(flag in after, "%s: %s is not back on" % (what, flag))
    row, column, visible = run.cursor()
    mark_row = next(number for number, line in enumerate(run.rows(), 1) if AFTER_EXIT_MARK in line)
    check(visible, "%s: the cursor is hidden after the run" % what)
    check((row, column) == (mark_row, len(AFTER_EXIT_MARK) + 1), "%s: the mark is not where the cursor went" % what)
    mark_cells = run.cells()[mark_row - 1][:len(AFTER_EXIT_MARK)]
    check(all(cell.foreground is None and cell.background is None for cell in mark_cells),
          "%s: the shell's text after the run is not in the default colours" % what,
          [(cell.foreground, cell.background) for cell in mark_cells])
    flags = run.mode_flags()
    check(flags["keypad_flag"] == 0 and flags["keypad_cursor_flag"] == 0 and flags["alternate_on"] == 0,
          "%s: the pane is left in a special mode" % what, flags)
    return mark_row


def press_steps(run, steps):
    for keys in steps:
        run.keys(*keys)
        time.sleep(0.1)  # each step waits for the screen it answers


def endings_leave_terminal_sane(settings):
    for name, steps, height, golden, shell_row in ENDINGS:
        with start_installer(settings, height=height) as run:
            wait_for_drive_prompt(run)
            press_steps(run, steps)
            check(run.wait_for_exit() == 1, "%s: exit status" % name)
            mark_row = expect_sane_terminal(run, name)
            expect_golden_screen(run, golden, last_row=shell_row - 1)
            check(mark_row == shell_row, "%s: the shell goes on at row %d, not %d" % (name, mark_row, shell_row))
        print("ok", name)


def interruptions_leave_terminal_sane(settings):
    for name, signal_number in INTERRUPTIONS:
        with start_installer(settings) as run:
            wait_for_drive_prompt(run)
            os.kill(run.program_pid(), signal_number)
            status = run.wait_for_exit()
            check(status == 128 + signal_number, "%s: status %d, not an end by signal %d" % (name, status, signal_number))
            cells = run.cells()
            expect_title_band(run, cells)
            check(TITLE_LINE in run.row_text(1) and "C" == run.row_text(10, 62, 62),
                  "%s: the screen did not stay" % name, run.screen_text())
            expect_sane_terminal(run, name)
        print("ok", name)


def small_pane_refused(settings):
    for width, height in SMALL_PANES:
        with start_installer(settings, width=width, height=height) as run:
            check(run.wait_for_exit() == 2, "%dx%d: exit status" % (width, height))
            message = run.stderr()
            message = " ".join(message.split())
            check("%dx%d" % (width, height) in message and "at least 80x24" in message,
                  "%dx%d: no clear refusal on stderr" % (width, height), message)
            painted = [line for line in run.rows() if line.strip() and AFTER_EXIT_MARK not in line]
            check(painted == [], "%dx%d: something was painted" % (width, height), run.screen_text())
            expect_sane_terminal(run, "%dx%d" % (width, height))
        print("ok %dx%d" % (width, height))


def erase_behind_its_back(run):
    """Clears the pane through its terminal device, which the program does not see."""
    with open(run.pane_terminal(), "w") as terminal:
        terminal.write("\033[0m\033[H\033[2Jerased")


def resize_repaints(settings):
    with start_installer(settings) as run:
        wait_for_drive_prompt(run)
        painted = [[(cell.character, cell.pc_attribute()) for cell in row] for row in run.cells()[:24]]
        erase_behind_its_back(run)
        run.wait_for_text("erased", row=1)
        run.resize(100, 30)
        run.wait_for_text(TITLE_LINE, row=1)
        run.wait_until(lambda: [[(cell.character, cell.pc_attribute()) for cell in row[:80]]
                                for row in run.cells()[:24]] == painted,
                       "every row of the screen painted again at 100x30")
        check(run.cursor()[:2] == (10, 62), "cursor not back on the drive field", run.cursor())

        run.keys("d", "Enter")
        run.wait_for_text(BAD_DRIVE_LINE, row=24)
        erase_behind_its_back(run)
        run.resize(80, 25)
        run.wait_for_text(BAD_DRIVE_LINE, row=24)
        expect_golden_screen(run, "bad_drive_question", waiting=True)
        run.keys("q")  # the question still takes its key after the repaints
        check(run.wait_for_exit() == 1, "exit status")
        # On 25 rows the shell goes on at row 2, on the rows below the message cleared for it.
        expect_golden_screen(run, "aborted", last_row=1)


def seconds_to_abort_screen(settings, final_key, at_bad_drive_question):
    """Seconds from pressing final_key at the drive prompt (or at the bad-drive question) to the
    abort screen showing in the pane."""
    with start_installer(settings) as run:
        wait_for_drive_prompt(run)
        if at_bad_drive_question:
            run.keys("b", "Enter")
            run.wait_for_text(BAD_DRIVE_LINE, row=24)
        start = time.monotonic()
        run.keys(final_key)
        run.wait_until(lambda: ABORT_LINE in run.row_text(1), "the abort screen after %s" % final_key)
        return time.monotonic() - start


def escape_is_prompt(settings):
    """A lone Esc has to wait out a possible sequence; set beside Q at a question, which has not."""
    escape = [seconds_to_abort_screen(settings, "Escape", False) for _ in range(ESCAPE_TRIALS)]
    plain = [seconds_to_abort_screen(settings, "q", True) for _ in range(ESCAPE_TRIALS)]
    print("Esc at the drive prompt to the abort screen: median %.0f ms, slowest %.0f ms"
          % (1000 * statistics.median(escape), 1000 * max(escape)))
    print("Q at the bad-drive question to the abort screen: median %.0f ms, slowest %.0f ms"
          % (1000 * statistics.median(plain), 1000 * max(plain)))
    check(statistics.median(escape) < ESCAPE_LIMIT_SECONDS, "a lone Esc is slow", escape)


SCENARIOS = {
    "endings_leave_terminal_sane": endings_leave_terminal_sane,
    "interruptions_leave_terminal_sane": interruptions_leave_terminal_sane,
    "small_pane_refused": small_pane_refused,
    "resize_repaints": resize_repaints,
    "escape_is_prompt": escape_is_prompt,
}

if __name__ == "__main__":
    main_of(SCENARIOS, __doc__)
