"""What the screens of the installer look like in a tmux pane, and the fixed places and colours
shared by the terminal tests."""

import os

from tmux_session import PaneRun, attribute_row, check

TITLE_LINE = "    Ux Quillmax 7Q downloadable fonts installation"
DRIVE_PROMPT = "Enter fix drive designator to install 7Q fonts: "
DIRECTORY_PROMPT = "Enter directory name to install 7Q fonts: "
BAD_DRIVE_LINE = "Illegal fix drive name ! Press Q to quit, Press other key to try again"
EXISTS_LINES = ("Directory already exists !!!           Press Q to quit,",
                " Press I to continue installation,  Press any other key to re-select directory.")
ABORT_LINE = "    Ux Quillmax 7Q fonts installation aborted by user ..."
COMPLETION_LINE = "Installation completed!  Run FNX to download fonts"
DIRECTORY_FIELD_COLUMN = 52
DIRECTORY_FIELD_WIDTH = 20
DRIVE_FIELD_COLUMN = 62
SAMPLE_FONTS = ["courier.sfs", "helv12b.sfs", "tmsrmn10.sfs", "lineprt.dss", "symbol.dss"]
COMPANIONS = ["fnx.exe", "presets.pjl", "manual.exe", "manual.txt"]

WHITE_ON_GREEN, WHITE_ON_BLUE, WHITE_ON_CYAN, WHITE_ON_RED, BLACK_ON_CYAN = "2F", "1F", "3F", "4F", "30"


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


def expect_row(run, row, text, first_column, attribute, cells=None):
    """Row `row` holds text from first_column on, blanks elsewhere, all of it in attribute."""
    cells = cells or run.cells()
    line = "".join(cell.character for cell in cells[row - 1])
    wanted = (" " * (first_column - 1) + text).ljust(80)
    check(line == wanted, "row %d is not as wanted" % row, "wanted |%s|" % wanted, "shown  |%s|" % line)
    attributes = set(attribute_row(cells, row))
    check(attributes == {attribute}, "row %d has attributes %s, wanted %s" % (row, sorted(attributes), attribute))


def expect_blank_rows(cells, first, last, attribute):
    for row in range(first, last + 1):
        text = "".join(cell.character for cell in cells[row - 1])
        check(text.strip() == "", "row %d should be blank: |%s|" % (row, text))
        attributes = set(attribute_row(cells, row))
        check(attributes == {attribute}, "row %d has attributes %s, wanted %s" % (row, sorted(attributes), attribute))


def expect_title_band(run, cells):
    expect_row(run, 1, TITLE_LINE, 15, WHITE_ON_GREEN, cells)
    for row in (2, 3):
        check(set(attribute_row(cells, row)) == {WHITE_ON_GREEN}, "title row %d not bright white on green" % row)
        check(cells[row - 1][20].character != " ", "title row %d carries no notice" % row)


def make_existing_target(drive_c, name="KFONT"):
    os.makedirs(os.path.join(drive_c, name), exist_ok=True)
    return os.path.join(drive_c, name)


def installed_files(directory):
    return sorted(os.listdir(directory))


def same_contents(first, second):
    with open(first, "rb") as one, open(second, "rb") as other:
        return one.read() == other.read()
