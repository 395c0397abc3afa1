"""What a person at a terminal expects around the screens: the last message stays in view while
the shell goes on, keys typed ahead never reach the shell, Alt is no Esc, Ctrl-Z and fg work, a
too-small terminal gets a notice, and TERM and NO_COLOR are heeded."""

import os
import shutil
import signal
import tempfile
import time

from installer_screens import (
    ABORT_LINE, COMPLETION_LINE, DIRECTORY_PROMPT, EXISTS_LINES, TITLE_LINE, expect_golden_screen,
    expect_title_band,
    field_text, large_fonts_disk, make_existing_target, reach_directory_prompt,
    start_installer, wait_for_directory_prompt, wait_for_drive_prompt)
from tmux_session import AFTER_EXIT_MARK, READING_SHELL, PaneRun, check, main_of

MISSING_FNX_LINE = "ERROR! File FNX.EXE not found!"
NOTICE = "Enlarge the terminal to 80x24"
SHELL_LINES = 10

# Endings on a 25-row pane: (name, keys after the drive prompt or None for a disk without its
# companion files, the message, the row where the shell goes on).
ENDINGS = [
    ("completion", [["Enter"], ["Enter"]], COMPLETION_LINE, 2),
    ("abort", [["Escape"]], ABORT_LINE, 2),
    ("abort by Esc twice at once", [["-H", "1b", "1b"]], ABORT_LINE, 2),
    ("failure", None, MISSING_FNX_LINE, 25),
]

# Whether a terminal gets colours: (name, TERM, environment, coloured). NO_COLOR set but empty
# asks for nothing (no-color.org).
COLOUR_CHOICES = [
    ("NO_COLOR", "xterm-256color", {"NO_COLOR": "1"}, False),
    ("xterm-mono", "xterm-mono", {}, False),
    ("NO_COLOR empty", "tmux-256color", {"NO_COLOR": ""}, True),
]


def default_colours(cells):
    return all(cell.foreground is None and cell.background is None and not cell.reverse for cell in cells)


def mark_row(run):
    return next((number for number, line in enumerate(run.rows(), 1) if AFTER_EXIT_MARK in line), None)


def ending_stays_in_view(settings):
    empty_disk = tempfile.mkdtemp(prefix="fontsetup-empty-")
    try:
        for name, steps, message, shell_row in ENDINGS:
            disk = settings.disk if steps is not None else empty_disk
            with PaneRun(settings.binary, ["--source", disk], then=READING_SHELL) as run:
                if steps is not None:
                    wait_for_drive_prompt(run)
                    for keys in steps:
                        run.keys(*keys)
                        time.sleep(0.1)
                check(run.wait_for_exit() == 1, "%s: exit status" % name)
                check(mark_row(run) == shell_row, "%s: the shell goes on at row %s" % (name, mark_row(run)),
                      run.screen_text())
                run.type_text("seq %d" % SHELL_LINES)
                run.keys("Enter")
                run.wait_until(lambda: any(line.strip() == str(SHELL_LINES) for line in run.rows()),
                               "%s: the shell's lines" % name)
                rows = run.rows()
                check(any(message in line for line in rows), "%s: the message scrolled away" % name,
                      run.screen_text())
                cells = run.cells()
                first = mark_row(run)
                check(all(default_colours(cells[row - 1]) for row in range(first, first + SHELL_LINES + 1)),
                      "%s: the shell's lines stand on the installer's colours" % name, run.screen_text())
                if steps is None:
                    hint = run.stderr()
                    check(os.path.realpath(empty_disk) in hint and "--source DIR" in hint,
                          "failure: no word on stderr of the directory searched", hint)
            print("ok", name)
    finally:
        shutil.rmtree(empty_disk, ignore_errors=True)


def typed_ahead_never_runs(settings):
    """A command typed while the copies run is discarded, not run by the shell afterwards. The
    program is held still while the command is typed, so the keys surely come during the copies."""
    with large_fonts_disk(settings) as disk:
        with PaneRun(settings.binary, ["--source", disk], then=READING_SHELL) as run:
            reach_directory_prompt(run)
            run.keys("Enter")
            run.wait_for_text("Installing fonts to", row=5)
            program = run.program_pid()
            os.kill(program, signal.SIGSTOP)
            try:
                time.sleep(0.1)
                check(COMPLETION_LINE not in run.row_text(1), "the copies ended before a key could be typed")
                run.type_text("touch typed-ahead")
                run.keys("Enter")
                time.sleep(0.1)
            finally:
                os.kill(program, signal.SIGCONT)
            check(run.wait_for_exit(timeout=60) == 1, "exit status")
            check(COMPLETION_LINE in run.row_text(1), "no completion screen", run.screen_text())
            run.type_text("touch after-run")
            run.keys("Enter")
            run.wait_until(lambda: os.path.exists(os.path.join(run.drive_c, "after-run")),
                           "the shell to run a command typed after the run")
            ran = [name for name in os.listdir(run.drive_c) if name.startswith("typed-ahead")]
            check(ran == [], "the command typed during the copies ran in the shell", ran)


def alt_keys_are_no_escape(settings):
    """Alt+x at the drive field is ignored (an Esc would abandon the run); Alt+q at the
    directory-exists question is any other key, and types nothing into the field after it."""
    with start_installer(settings) as run:
        make_existing_target(run.drive_c)
        wait_for_drive_prompt(run)
        run.keys("M-x")
        run.keys("Enter")
        wait_for_directory_prompt(run)
        run.keys("Enter")
        run.wait_for_text(EXISTS_LINES[0], row=23)
        run.keys("M-q")
        run.wait_until(lambda: run.row_text(23).strip() == "", "the question to go after Alt+q")
        run.wait_until(lambda: field_text(run) == "KFONT".ljust(20), "the directory field as it was, no Q in it")
        run.keys("Escape")
        check(run.wait_for_exit() == 1, "exit status")
        check(ABORT_LINE in run.row_text(1), "no abort screen after Esc", run.screen_text())


def stop_and_continue(settings):
    """Ctrl-Z, and SIGTSTP from outside, stop the run with the terminal given back; fg paints the
    whole screen again and the keys reach the field."""
    for name in ("Ctrl-Z", "SIGTSTP"):
        with PaneRun(settings.binary, ["--source", settings.disk], job_control=True) as run:
            run.wait_for_text("$", row=1)
            run.type_text(run.command_line)
            run.keys("Enter")
            wait_for_drive_prompt(run)
            if name == "Ctrl-Z":
                run.keys("C-z")
            else:
                os.kill(run.program_pid(), signal.SIGTSTP)
            run.wait_for_text("Stopped")
            run.type_text("stty -a > %s" % run.stty_file)
            run.keys("Enter")
            run.wait_until(lambda: os.path.exists(run.stty_file) and os.path.getsize(run.stty_file) > 0,
                           "%s: stty in the shell" % name)
            before, after = run.terminal_modes("before"), run.terminal_modes("after")
            check(before == after, "%s: stty -a differs while stopped" % name, sorted(set(before) ^ set(after)))
            flags = run.mode_flags()
            check(flags["cursor_flag"] == 1 and flags["keypad_flag"] == 0 and flags["keypad_cursor_flag"] == 0,
                  "%s: cursor or keypad left in the program's mode" % name, flags)
            run.wait_until(lambda: default_colours(run.cells()[run.cursor()[0] - 1]),
                           "%s: the shell's line in its own colours" % name)
            run.type_text("fg")
            run.keys("Enter")
            run.wait_until(lambda: TITLE_LINE in run.row_text(1) and run.cursor()[:2] == (10, 62),
                           "%s: the screen painted again after fg" % name)
            wait_for_drive_prompt(run)
            expect_title_band(run, run.cells())
            run.keys("Enter")
            wait_for_directory_prompt(run)
            run.keys("Escape")
            run.wait_for_text(ABORT_LINE, row=1)
        print("ok", name)


def shrink_shows_notice(settings):
    with start_installer(settings) as run:
        wait_for_drive_prompt(run)
        run.resize(70, 20)
        run.wait_for_text(NOTICE)
        others = [line for line in run.rows() if line.strip() and NOTICE not in line]
        check(others == [], "more than the notice on a 70x20 pane", run.screen_text())
        run.keys("Enter")  # still taken: the directory prompt comes, out of sight
        time.sleep(0.2)
        check(not any(DIRECTORY_PROMPT in line for line in run.rows()), "the screen drawn on a 70x20 pane",
              run.screen_text())
        run.resize(80, 25)
        wait_for_directory_prompt(run)
        expect_title_band(run, run.cells())
        check(run.cursor()[:2] == (10, 52), "cursor not on the directory field", run.cursor())
        run.keys("Escape")
        check(run.wait_for_exit() == 1, "exit status")


def dumb_terminal_refused(settings):
    with start_installer(settings, term="dumb") as run:
        check(run.wait_for_exit() == 2, "exit status")
        message = run.stderr()
        check("dumb" in message and "cursor" in message, "no clear refusal on stderr", message)
        painted = [line for line in run.rows() if line.strip() and AFTER_EXIT_MARK not in line]
        check(painted == [], "something was painted", run.screen_text())


def colour_choices(settings):
    """Without colours: no colour anywhere, yet the title band, the field and the message bar in
    reverse video. With them: the screen in its own colours."""
    for name, term, environment, coloured in COLOUR_CHOICES:
        with start_installer(settings, term=term, environment=environment) as run:
            wait_for_drive_prompt(run)
            run.keys("d", "Enter")  # the drive of the golden screen
            run.wait_for_text("Illegal fix drive name", row=24)
            if coloured:
                expect_golden_screen(run, "bad_drive_question", waiting=True)
            else:
                expect_reverse_video_only(run, name)
            run.keys("q")
            check(run.wait_for_exit() == 1, "%s: exit status" % name)
        print("ok", name)


def expect_reverse_video_only(run, name):
    cells = run.cells()
    check(all(cell.foreground is None and cell.background is None for row in cells for cell in row),
          "%s: colours on screen" % name)
    for row, column, what in ((1, 1, "title band"), (10, 62, "drive field"), (24, 1, "message bar")):
        check(cells[row - 1][column - 1].reverse, "%s: the %s is not marked" % (name, what))
    check(not cells[9][0].reverse and not cells[11][61].reverse, "%s: the working field is marked" % name)


SCENARIOS = {
    "ending_stays_in_view": ending_stays_in_view,
    "typed_ahead_never_runs": typed_ahead_never_runs,
    "alt_keys_are_no_escape": alt_keys_are_no_escape,
    "stop_and_continue": stop_and_continue,
    "shrink_shows_notice": shrink_shows_notice,
    "dumb_terminal_refused": dumb_terminal_refused,
    "colour_choices": colour_choices,
}

if __name__ == "__main__":
    main_of(SCENARIOS, __doc__)
