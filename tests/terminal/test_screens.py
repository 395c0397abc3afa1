"""The installer's screens in a real 80x25 tmux pane: title, prompts, field editing, questions,
the framed progress bar, the completion screen, and the colours of each band."""

import os
import re

from installer_screens import (
    BAD_DRIVE_LINE, COMPANIONS, COMPLETION_LINE, DIRECTORY_FIELD_COLUMN, DIRECTORY_FIELD_WIDTH,
    DIRECTORY_PROMPT, DRIVE_FIELD_COLUMN, DRIVE_PROMPT, EXISTS_LINES, LARGE_FONT_COUNT,
    LARGE_FONT_MEGABYTES, SAMPLE_FONTS, WHITE_ON_BLUE, WHITE_ON_CYAN, expect_blank_rows,
    expect_golden_screen, expect_title_band, field_text, installed_files, large_fonts_disk,
    make_existing_target, reach_directory_prompt, reach_exists_question, same_contents,
    start_installer, wait_for_directory_prompt, wait_for_drive_prompt)
from tmux_session import PaneRun, attribute_row, check, main_of

# Keys typed into the pane at the directory prompt ("KFONT", cursor on its first cell, insert
# mode on), one step after the other in one run: (keys, text the field then shows, cursor's cell
# in the field). The editor's rules are the C++ editor table's; this shows that a terminal's
# keys reach the field and the field shows them, with the cursor where the editor put it.
DIRECTORY_STEPS = [
    (["x"], "XKFONT", 1),
    (["BSpace"], "KFONT", 0),
    (["DC"], "FONT", 0),
    (["IC", "y"], "YONT", 1),
    (["Right", "Right", "Left"], "YONT", 2),
]

# Every key here is a multi-byte sequence on the terminal; one split into Esc and letters would
# abort the run or type letters. Ends with "FYZT" in the field, cursor on its third cell.
FAST_KEYS = ["Right", "Right", "Right", "Left", "DC", "IC", "z", "Left", "Left", "BSpace",
             "Home", "End", "Up", "Down", "PPage", "NPage", "F1", "F5", "F12",
             "Right", "IC", "y"]
FAST_KEYS_RESULT = ("FYZT", 2)
TERMINAL_TYPES = ["xterm-256color", "screen-256color", "tmux-256color", "linux", "vt100", "xterm-mono",
                  "no-such-terminal"]


def title_screen(settings):
    with start_installer(settings) as run:
        wait_for_drive_prompt(run)
        cells = run.cells()
        expect_title_band(run, cells)
        check(run.row_text(10) == (" " * 13 + DRIVE_PROMPT + "C").ljust(80), "row 10", run.row_text(10))
        attributes = attribute_row(cells, 10)
        check(attributes[DRIVE_FIELD_COLUMN - 1] == WHITE_ON_CYAN, "the drive field is not bright white on cyan")
        check(set(attributes[:DRIVE_FIELD_COLUMN - 1] + attributes[DRIVE_FIELD_COLUMN:]) == {WHITE_ON_BLUE},
              "the drive prompt's row is not bright white on blue")
        for first, last in ((4, 9), (11, 24)):
            expect_blank_rows(cells, first, last, WHITE_ON_BLUE)
        row_25 = set(attribute_row(cells, 25))
        check("".join(cell.character for cell in cells[24]).strip() == "" and row_25 <= {"07", "--"},
              "row 25 should be left black", row_25)
        check(run.cursor() == (10, DRIVE_FIELD_COLUMN, True), "cursor not shown on the drive field", run.cursor())


def bad_drive_then_retry(settings):
    with start_installer(settings) as run:
        wait_for_drive_prompt(run)
        run.keys("d")
        run.wait_until(lambda: run.row_text(10, DRIVE_FIELD_COLUMN, DRIVE_FIELD_COLUMN) == "D", "D in the field")
        run.keys("Enter")
        run.wait_for_text(BAD_DRIVE_LINE, row=24)
        expect_golden_screen(run, "bad_drive_question", waiting=True)
        run.keys("Left")  # any key but Q: the drive prompt again, "C" in the field
        run.wait_until(lambda: run.row_text(24).strip() == "", "the message bar to go")
        wait_for_drive_prompt(run)
        expect_blank_rows(run.cells(), 23, 24, WHITE_ON_BLUE)
        run.keys("Enter")
        wait_for_directory_prompt(run)
        cells = run.cells()
        check(field_text(run) == "KFONT".ljust(DIRECTORY_FIELD_WIDTH), "directory field", field_text(run))
        check(set(attribute_row(cells, 10, DIRECTORY_FIELD_COLUMN, 71)) == {WHITE_ON_CYAN},
              "the directory field is not cyan across its 20 cells")
        check(set(attribute_row(cells, 10, 10, 51)) == {WHITE_ON_BLUE}, "the directory prompt is not white on blue")
        check(run.row_text(10, 1, 9).strip() == "" and run.row_text(10, 72).strip() == "",
              "the drive prompt shows beside the directory prompt", run.row_text(10))
        check(run.cursor()[:2] == (10, DIRECTORY_FIELD_COLUMN), "cursor not on the directory field", run.cursor())


def directory_field_editing(settings):
    with start_installer(settings) as run:
        reach_directory_prompt(run)
        for keys, wanted, cursor_cell in DIRECTORY_STEPS:
            run.keys(*keys)
            wanted_cells = wanted.ljust(DIRECTORY_FIELD_WIDTH)
            wanted_cursor = (10, DIRECTORY_FIELD_COLUMN + cursor_cell)
            run.wait_until(lambda: field_text(run) == wanted_cells and run.cursor()[:2] == wanted_cursor,
                           "keys %s to give |%s| with the cursor at %s" % (keys, wanted_cells, wanted_cursor))
            check(run.row_text(10, 10, 51) == DIRECTORY_PROMPT, "the prompt changed", run.row_text(10))
            print("ok", keys, "->", repr(wanted))


def fast_keys_stay_whole(settings):
    for term in TERMINAL_TYPES:
        with start_installer(settings, term=term) as run:
            reach_directory_prompt(run)
            run.keys(*FAST_KEYS)
            text, cursor_cell = FAST_KEYS_RESULT
            run.wait_until(lambda: field_text(run) == text.ljust(DIRECTORY_FIELD_WIDTH)
                           and run.cursor()[:2] == (10, DIRECTORY_FIELD_COLUMN + cursor_cell),
                           "TERM=%s: the fast keys to give %s" % (term, text))
            run.keys("Enter")
            check(run.wait_for_exit() == 1, "TERM=%s: exit status" % term)
            check(os.path.isdir(os.path.join(run.drive_c, text)), "TERM=%s: %s not made" % (term, text))
        print("ok TERM=%s" % term)


def keypad_keys(settings):
    """The program turns the keypad to application mode, so its keys arrive as SS3 sequences;
    they still type their characters, and its Enter accepts."""
    with start_installer(settings) as run:
        wait_for_drive_prompt(run)
        run.keys("KPEnter")
        wait_for_directory_prompt(run)
        run.keys("KP1", "KP-", "KP.", "KP5", "KP*")
        run.wait_until(lambda: field_text(run) == "1-5KFONT".ljust(DIRECTORY_FIELD_WIDTH),
                       "the keypad's 1, - and 5 typed, its . and * refused like the others")
        run.keys("KPEnter")
        check(run.wait_for_exit() == 1, "exit status")
        check(os.path.isdir(os.path.join(run.drive_c, "1-5KFONT")), "1-5KFONT not made", run.screen_text())


def existing_directory_question(settings):
    with start_installer(settings) as run:
        make_existing_target(run.drive_c)
        reach_directory_prompt(run)
        run.keys("Enter")
        run.wait_for_text(EXISTS_LINES[1], row=24)
        expect_golden_screen(run, "directory_exists_question", waiting=True)
        run.keys("Enter")  # re-select: the directory prompt again, with KFONT
        run.wait_until(lambda: run.row_text(23).strip() == "", "the question to go")
        wait_for_directory_prompt(run)
        expect_blank_rows(run.cells(), 23, 24, WHITE_ON_BLUE)
        run.keys("Enter")
        run.wait_for_text(EXISTS_LINES[0], row=23)
        run.keys("i")
        check(run.wait_for_exit() == 1, "exit status")
        # On 25 rows the shell goes on at row 2, on the rows below the message cleared for it.
        expect_golden_screen(run, "completion", last_row=1)
        check(installed_files(os.path.join(run.drive_c, "KFONT")) == sorted(SAMPLE_FONTS + COMPANIONS),
              "files installed into the existing KFONT")


def quit_at_existing_directory(settings):
    # One row more than the screen, so that the shell's line after the run leaves row 25 alone.
    with start_installer(settings, height=26) as run:
        make_existing_target(run.drive_c)
        reach_exists_question(run)
        run.keys("Q")
        check(run.wait_for_exit() == 1, "exit status")
        expect_golden_screen(run, "aborted")
        check(installed_files(os.path.join(run.drive_c, "KFONT")) == [], "something was copied after Q")


def progress_bar_frame(settings):
    """A directory in the way of the first font's copy ends the run on the error lines with the
    bar and its frame left on screen: every cell marked, the frame around it, in the box-drawing
    glyphs or, where the locale cannot show them, their ASCII look-alikes."""
    for lang in ("C.UTF-8", "C"):
        with start_installer(settings, lang=lang, height=26) as run:
            target = make_existing_target(run.drive_c)
            os.mkdir(os.path.join(target, "courier.sfs"))
            reach_exists_question(run)
            run.keys("I")
            check(run.wait_for_exit() == 1, "exit status")
            expect_golden_screen(run, "file_not_copied", ascii_glyphs=lang == "C", FILE="COURIER.SFS")
            if lang == "C":
                check(all(ord(character) < 128 for row in run.rows() for character in row),
                      "LANG=C: a character beyond ASCII on screen", run.screen_text())
        print("ok LANG=%s" % lang)


def progress_bar_advances(settings):
    """Read while the copies run, the bar fills from the left one cell at a time and never goes back."""
    cell_count = LARGE_FONT_COUNT + len(SAMPLE_FONTS) + len(COMPANIONS)
    with large_fonts_disk(settings) as disk:
        with PaneRun(settings.binary, ["--source", disk]) as run:
            reach_directory_prompt(run)
            run.keys("Enter")
            marks_seen = []

            def note_bar_until_completion():
                bar = run.row_text(10).strip()
                if bar.startswith("│"):
                    check(re.fullmatch("│(░*)(█*)│", bar) and len(bar) == cell_count + 2, "a bar out of shape", bar)
                    marks = bar.count("░")
                    check(not marks_seen or marks >= marks_seen[-1], "the bar went back", marks_seen, bar)
                    if not marks_seen or marks != marks_seen[-1]:
                        marks_seen.append(marks)
                return COMPLETION_LINE in run.row_text(1)
            run.wait_until(note_bar_until_completion, "the completion screen", timeout=60)
            print("marked cells seen while copying:", marks_seen, "of", cell_count)
            check(marks_seen != [], "no bar seen while %d MB were copied" % (LARGE_FONT_COUNT * LARGE_FONT_MEGABYTES))
            check(run.wait_for_exit() == 1, "exit status")
            check(len(installed_files(os.path.join(run.drive_c, "KFONT"))) == cell_count, "not every file copied")


def completion_screen(settings):
    # One row more than the screen, so that the shell's line after the run leaves row 25 alone.
    with start_installer(settings, height=26) as run:
        reach_directory_prompt(run)
        run.keys("Enter")
        check(run.wait_for_exit() == 1, "exit status")
        expect_golden_screen(run, "completion")
        target = os.path.join(run.drive_c, "KFONT")
        check(installed_files(target) == sorted(SAMPLE_FONTS + COMPANIONS), "installed files", installed_files(target))
        for name in SAMPLE_FONTS + COMPANIONS:
            check(same_contents(os.path.join(settings.disk, name), os.path.join(target, name)), name + " differs")


SCENARIOS = {
    "title_screen": title_screen,
    "bad_drive_then_retry": bad_drive_then_retry,
    "directory_field_editing": directory_field_editing,
    "fast_keys_stay_whole": fast_keys_stay_whole,
    "keypad_keys": keypad_keys,
    "existing_directory_question": existing_directory_question,
    "quit_at_existing_directory": quit_at_existing_directory,
    "progress_bar_frame": progress_bar_frame,
    "progress_bar_advances": progress_bar_advances,
    "completion_screen": completion_screen,
}

if __name__ == "__main__":
    main_of(SCENARIOS, __doc__)
