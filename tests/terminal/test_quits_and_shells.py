"""A person's terminal, the rest of it: a whole run in an 80x24 pane, an ending on a terminal
shrunk too small told in plain lines, Ctrl-C as a quit at a field, at a question and during the
copies, the shell function that leaves bash, zsh and fish in the target, and Alt with an arrow
as rxvt and PuTTY send it."""

import os
import shlex
import shutil
import time

from installer_screens import (
    ABORT_LINE, COMPLETION_LINE, EXISTS_LINES, LARGE_FONT_COUNT, SAMPLE_FONTS, COMPANIONS,
    expect_golden_screen, field_text, installed_files, large_fonts_disk, make_existing_target,
    reach_directory_prompt, reach_exists_question, start_installer, wait_for_drive_prompt)
from tmux_session import AFTER_EXIT_MARK, PaneRun, check, main_of

ALL_FILES = sorted(SAMPLE_FONTS + COMPANIONS)


def mark_row(run):
    return next((number for number, line in enumerate(run.rows(), 1) if AFTER_EXIT_MARK in line), None)


def whole_run_in_80x24(settings):
    """The title screen's rows 1-24 on 24 lines, the completion screen after two Enters, and the
    shell going on below its message."""
    with start_installer(settings, height=24) as run:
        wait_for_drive_prompt(run)
        expect_golden_screen(run, "directory_exists_question", last_row=3)  # the title band
        run.keys("Enter")
        run.wait_for_text("KFONT", row=10)
        run.keys("Enter")
        check(run.wait_for_exit() == 1, "exit status", run.stderr())
        check(installed_files(os.path.join(run.drive_c, "KFONT")) == ALL_FILES, "the files installed")
        expect_golden_screen(run, "completion", last_row=1)
        check(mark_row(run) == 2, "the shell goes on at row %s, not 2" % mark_row(run), run.screen_text())


# (name, how to reach the ending once the pane is shrunk, the ending's lines as printed)
SHRUNK_ENDINGS = [
    ("abort", lambda run: run.keys("Escape"), [ABORT_LINE]),
    ("completion", lambda run: run.keys("Enter"), [COMPLETION_LINE]),
]


def shrink_at_the_end_prints_the_ending(settings):
    """Shrunk below 80x24 at the directory prompt, the run then ends: the pane shows the ending's
    message as plain lines once the terminal is given back."""
    for name, finish, lines in SHRUNK_ENDINGS:
        with start_installer(settings) as run:
            reach_directory_prompt(run)
            run.resize(60, 20)
            run.wait_for_text("Enlarge the terminal")
            finish(run)
            check(run.wait_for_exit() == 1, "%s: exit status" % name)
            shown = [line.strip() for line in run.rows()]
            for line in lines:
                check(line in shown, "%s: the ending's line %r is not printed" % (name, line), run.screen_text())
            check(not any("Enlarge" in line for line in shown), "%s: the notice stays" % name, run.screen_text())
        print("ok", name)


def expect_stopped(run, what, copied, target):
    """The run ended as Q would after Ctrl-C: the abort screen, status 1, the count on stderr."""
    check(run.wait_for_exit() == 1, "%s: exit status" % what, run.stderr())
    expect_golden_screen(run, "aborted", last_row=1)
    error = " ".join(run.stderr().split())
    if copied == 0:
        wanted = "stopped by Ctrl-C; no file was copied"
    else:
        wanted = "stopped by Ctrl-C; %d file%s copied into %s and left there" % (
            copied, " was" if copied == 1 else "s were", os.path.realpath(target))
    check(wanted in error, "%s: standard error does not say %r" % (what, wanted), run.stderr())


def ctrl_c_at_a_field(settings):
    with start_installer(settings) as run:
        reach_directory_prompt(run)
        run.keys("C-c")
        expect_stopped(run, "at the directory field", 0, None)
        check(not os.path.exists(os.path.join(run.drive_c, "KFONT")), "a directory was made")


def ctrl_c_at_a_question(settings):
    with start_installer(settings) as run:
        make_existing_target(run.drive_c)
        reach_exists_question(run)
        run.keys("C-c")
        expect_stopped(run, "at the directory-exists question", 0, None)
        check(os.listdir(os.path.join(run.drive_c, "KFONT")) == [], "files were copied")


def ctrl_c_during_the_copies(settings):
    with large_fonts_disk(settings) as disk:
        with PaneRun(settings.binary, ["--source", disk]) as run:
            reach_directory_prompt(run)
            run.keys("Enter")
            target = os.path.join(run.drive_c, "KFONT")
            run.wait_until(lambda: os.path.exists(os.path.join(target, "large0.sfs")), "the first large copy")
            run.keys("C-c")
            check(run.wait_for_exit(timeout=30) == 1, "exit status", run.stderr())
            copied = installed_files(target)
            check(len(copied) < LARGE_FONT_COUNT + len(ALL_FILES), "the copies went on to the end", copied)
            for name in copied:
                check(os.path.getsize(os.path.join(target, name)) == os.path.getsize(os.path.join(disk, name)),
                      "%s is not whole" % name)
            expect_stopped(run, "during the copies", len(copied), target)


# (shell, its command line in the pane, how it loads the function)
SHELLS = [
    ("bash", "env HISTFILE=/dev/null bash --norc --noprofile -i", 'eval "$({binary} --shell bash)"'),
    ("zsh", "env HISTFILE=/dev/null zsh -f -i", 'eval "$({binary} --shell zsh)"'),
    ("fish", "fish --no-config -i", "{binary} --shell fish | source"),
]


def shell_function_leaves_the_shell_in_the_target(settings):
    """In each shell that is installed: load the function as the README says, run `fontsetup`,
    take the defaults, and the shell's own working directory is the target afterwards."""
    tried = 0
    for shell, command_line, load in SHELLS:
        if shutil.which(shell) is None:
            print("%s is not installed: left out" % shell)
            continue
        tried += 1
        program = shlex.split(command_line)
        with PaneRun(program[0], program[1:]) as run:
            where = os.path.join(run.work, "where")
            time.sleep(0.5)  # the shell's start
            run.type_text(load.format(binary=shlex.quote(os.path.abspath(settings.binary))))
            run.keys("Enter")
            run.type_text("fontsetup --source %s" % shlex.quote(os.path.abspath(settings.disk)))
            run.keys("Enter")
            reach_directory_prompt(run)
            run.keys("Enter")
            run.wait_for_text(COMPLETION_LINE, row=1)
            run.type_text("pwd > %s; exit" % shlex.quote(where))
            run.keys("Enter")
            run.wait_until(lambda: os.path.exists(where) and os.path.getsize(where) > 0, "%s to note pwd" % shell)
            with open(where) as noted:
                directory = noted.read().strip()
            wanted = os.path.realpath(os.path.join(run.drive_c, "KFONT"))
            check(directory == wanted, "%s is in %s, not %s" % (shell, directory, wanted), run.screen_text())
        print("ok", shell)
    check(tried > 0, "no shell to try")


def alt_with_an_arrow_is_ignored_at_a_field(settings):
    """Esc Esc [ D is Alt with Left: the field ignores it, keeps its text and its cursor, and the
    next key is typed."""
    with start_installer(settings) as run:
        reach_directory_prompt(run)
        cursor = run.cursor()[:2]
        run.keys("-H", "1b", "1b", "5b", "44")
        time.sleep(0.3)
        check(ABORT_LINE not in run.row_text(1), "Alt with Left abandoned the run", run.screen_text())
        check(run.cursor()[:2] == cursor, "the cursor moved", run.cursor(), cursor)
        run.keys("x")
        run.wait_until(lambda: field_text(run).rstrip() == "XKFONT", "X typed at the field's start")
        run.keys("Escape")
        check(run.wait_for_exit() == 1, "exit status")


SCENARIOS = {
    "whole_run_in_80x24": whole_run_in_80x24,
    "shrink_at_the_end_prints_the_ending": shrink_at_the_end_prints_the_ending,
    "ctrl_c_at_a_field": ctrl_c_at_a_field,
    "ctrl_c_at_a_question": ctrl_c_at_a_question,
    "ctrl_c_during_the_copies": ctrl_c_during_the_copies,
    "shell_function_leaves_the_shell_in_the_target": shell_function_leaves_the_shell_in_the_target,
    "alt_with_an_arrow_is_ignored_at_a_field": alt_with_an_arrow_is_ignored_at_a_field,
}

if __name__ == "__main__":
    main_of(SCENARIOS, __doc__)
