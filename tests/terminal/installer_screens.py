"""What the screens of the installer look like in a tmux pane, and the fixed places and colours
shared by the terminal tests."""

import contextlib
import os
import shutil
import sys
import tempfile
from pathlib import Path

from tmux_session import PaneRun, attribute_row, check

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "golden"))
from golden_screen import GOLDEN_DIRECTORY, golden_screen  # noqa: E402

# The title band as every screen before the copies shows it, and the texts that tell the
# endings apart, all taken from the golden screens.
TITLE_ROWS = golden_screen("missing_companion").rows[:3]
TITLE_LINE = TITLE_ROWS[0].strip()
ABORT_LINE = golden_screen("aborted").rows[0].strip()
COMPLETION_LINE = golden_screen("completion").rows[0].strip()
BAD_DRIVE_LINE = golden_screen("bad_drive_question").rows[23].strip()
EXISTS_LINES = tuple(row.strip() for row in golden_screen("directory_exists_question").rows[22:24])
# The ASCII look-alikes of the frame, block and shade glyphs under a locale that is not UTF-8.
ASCII_GLYPHS = str.maketrans("┌┐└┘─│█░", "++++-|#.")
DRIVE_PROMPT = "Enter fix drive designator to install 7Q fonts: "
DIRECTORY_PROMPT = "Enter directory name to install 7Q fonts: "
DIRECTORY_FIELD_COLUMN = 52
DIRECTORY_FIELD_WIDTH = 20
DRIVE_FIELD_COLUMN = 62
SAMPLE_FONTS = ["courier.sfs", "helv12b.sfs", "tmsrmn10.sfs", "lineprt.dss", "symbol.dss"]
COMPANIONS = ["fnx.exe", "presets.pjl", "manual.exe", "manual.txt"]

LARGE_FONT_COUNT = 3
LARGE_FONT_MEGABYTES = 40

WHITE_ON_GREEN, WHITE_ON_BLUE, WHITE_ON_CYAN = "2F", "1F", "3F"


def start_installer(settings, drive_c=None, **pane):
    """fontsetup on the sample disk in a fresh pane, drive C: a scratch directory (or drive_c)."""
    return PaneRun(settings.binary, ["--source", settings.disk], drive_c=drive_c, **pane)


def wait_for_drive_prompt(run):
    run.wait_for_text(DRIVE_PROMPT + "C", row=10)
    run.wait_until(lambda: run.cursor()[:2] == (10, DRIVE_FIELD_COLUMN), "the cursor on the drive field")


def wait_for_directory_prompt(run):
    run.wait_for_text(DIRECTORY_PROMPT + "KFONT", row=10)


def reach_directory_prompt(run):
    """Accepts drive C: at the drive prompt and waits for the directory prompt."""
    wait_for_drive_prompt(run)
    run.keys("Enter")
    wait_for_directory_prompt(run)


def reach_exists_question(run):
    """Accepts C: and KFONT, which the caller has made, and waits for the directory-exists question."""
    reach_directory_prompt(run)
    run.keys("Enter")
    run.wait_for_text(EXISTS_LINES[0], row=23)


def field_text(run, column=DIRECTORY_FIELD_COLUMN, width=DIRECTORY_FIELD_WIDTH):
    return run.row_text(10, column, column + width - 1)


def expect_blank_rows(cells, first, last, attribute):
    for row in range(first, last + 1):
        text = "".join(cell.character for cell in cells[row - 1])
        check(text.strip() == "", "row %d should be blank: |%s|" % (row, text))
        attributes = set(attribute_row(cells, row))
        check(attributes == {attribute}, "row %d has attributes %s, wanted %s" % (row, sorted(attributes), attribute))


def expect_title_band(run, cells):
    for row in (1, 2, 3):
        shown = "".join(cell.character for cell in cells[row - 1])
        check(shown == TITLE_ROWS[row - 1], "title row %d is not as wanted" % row,
              "wanted |%s|" % TITLE_ROWS[row - 1], "shown  |%s|" % shown)
        check(set(attribute_row(cells, row)) == {WHITE_ON_GREEN}, "title row %d not bright white on green" % row)


def pane_dump(run):
    """The pane in the --screen-dump format, the terminal's default colours taken for the PC's 07."""
    cells = run.cells()
    rows = ["".join(cell.character for cell in cells[row]) for row in range(25)]
    attributes = ["".join("07" if code == "--" else code for code in attribute_row(cells, row))
                  for row in range(1, 26)]
    row, column, _ = run.cursor()
    return "\n".join(rows + attributes + ["cursor %d %d" % (row, column)]) + "\n"


def looks_alike(wanted_code, shown_code, blank):
    """Whether a cell of the golden attribute shows as the pane's: the same colours, the PC's 07
    as the terminal's own, and for a blank, which shows no text colour, the same background."""
    if shown_code == wanted_code or (wanted_code, shown_code) == ("07", "--"):
        return True
    if not blank:
        return False
    return shown_code[0] == wanted_code[0] or (wanted_code[0] == "0" and shown_code == "--")


def expect_golden_screen(run, name, last_row=25, ascii_glyphs=False, waiting=False, **values):
    """The pane shows the golden screen name (tests/golden/) on rows 1 to last_row, every
    character and colour. An untouched cell of the PC's 07 may show in the terminal's own default
    colours, and a blank shows only its background. ascii_glyphs: as under LANG=C. waiting: the
    program waits for a key at a question, so the cursor is still its own and is compared too
    (after the run it belongs to the shell);
    with FONTSETUP_UPDATE_GOLDEN=1 such a screen, which no run ends on, is written to its golden
    file instead."""
    if waiting and os.environ.get("FONTSETUP_UPDATE_GOLDEN") == "1" and not values:
        (GOLDEN_DIRECTORY / (name + ".txt")).write_text(pane_dump(run), encoding="utf-8")
        return
    golden = golden_screen(name, **values)
    cells = run.cells()
    problems = []
    for row in range(1, last_row + 1):
        wanted = golden.rows[row - 1].translate(ASCII_GLYPHS) if ascii_glyphs else golden.rows[row - 1]
        shown = "".join(cell.character for cell in cells[row - 1])
        if shown != wanted:
            problems += ["row %d:" % row, "  golden |%s|" % wanted, "  shown  |%s|" % shown]
        colours = zip(golden.attribute_codes(row), attribute_row(cells, row), wanted, shown)
        differing = [column for column, (wanted_code, shown_code, wanted_glyph, shown_glyph) in enumerate(colours, 1)
                     if not looks_alike(wanted_code, shown_code, wanted_glyph == " " and shown_glyph == " ")]
        if differing:
            column = differing[0]
            problems.append("row %d: colours differ in %d cells, first column %d: golden %s, shown %s"
                            % (row, len(differing), column, golden.attribute_codes(row)[column - 1],
                               attribute_row(cells, row)[column - 1]))
    if waiting and run.cursor()[:2] != golden.cursor:
        problems.append("cursor: golden %s, shown %s" % (golden.cursor, run.cursor()[:2]))
    check(not problems, "the pane is not the golden screen %s" % name, *problems, run.screen_text())


def make_existing_target(drive_c, name="KFONT"):
    os.makedirs(os.path.join(drive_c, name), exist_ok=True)
    return os.path.join(drive_c, name)


def installed_files(directory):
    return sorted(os.listdir(directory))


def same_contents(first, second):
    with open(first, "rb") as one, open(second, "rb") as other:
        return one.read() == other.read()


@contextlib.contextmanager
def large_fonts_disk(settings):
    """A folder of its own holding a copy of the sample disk with LARGE_FONT_COUNT font files of
    LARGE_FONT_MEGABYTES each added, so that each copy lasts long enough for the pane to be read
    meanwhile; it goes again afterwards."""
    directory = tempfile.mkdtemp(prefix="fontsetup-large-")
    try:
        for name in SAMPLE_FONTS + COMPANIONS:
            shutil.copy(os.path.join(settings.disk, name), directory)
        block = os.urandom(1 << 20)
        for number in range(LARGE_FONT_COUNT):
            with open(os.path.join(directory, "large%d.sfs" % number), "wb") as font:
                for _ in range(LARGE_FONT_MEGABYTES):
                    font.write(block)
        yield directory
    finally:
        shutil.rmtree(directory, ignore_errors=True)
