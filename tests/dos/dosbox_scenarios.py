#!/usr/bin/env python3
"""Runs one scenario twice: SETUP.COM inside DOSBox and the host build, with the same keys and
files, compares both final screens with the scenario's golden screen (tests/golden/) cell for
cell, attribute for attribute and the cursor, and compares the two runs' exit status, the
directory left current and, where the scenario copies, the installed files.

DOS side: KEYS.COM stuffs the keys into the BIOS buffer (or a file holds them, given to SETUP as
its standard input), SETUP.COM runs from drive A:, then SAVESCR.COM writes the text memory to a
file. Exit status 77 means DOSBox is not installed."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import NamedTuple

from dosbox_run import has_text, main_of, recorded_status, run_dosbox, status_lines

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "golden"))
from golden_screen import COLUMNS, ROWS, Screen, golden_screen  # noqa: E402

HOST_TIMEOUT_SECONDS = 30
BIOS_BUFFER_KEYS = 15  # what KEYS.COM can put into the BIOS keyboard buffer at once
SCREEN_BYTES = ROWS * COLUMNS * 2

# A key as the host reads it from a pipe and as KEYS.COM spells it on a DOS command line.
NAMED_KEYS = {
    "ENTER": (b"\r", "~E"),
    "ESC": (b"\x1b", "~X"),
    "BACKSPACE": (b"\x08", "~B"),
    "LEFT": (b"\x00K", "~L"),
    "RIGHT": (b"\x00M", "~R"),
    "INSERT": (b"\x00R", "~I"),
    "DELETE": (b"\x00S", "~D"),
}

COMPANION_FILES = ["fnx.exe", "presets.pjl", "manual.exe", "manual.txt"]


class Scenario(NamedTuple):
    keys: list
    golden: str                 # the golden screen of the ending (tests/golden/)
    golden_values: dict = {}    # its placeholders' values
    removed: tuple = ()         # files taken off the disk first
    extra_fonts: int = 0        # small font files added to the disk first
    existing: tuple = ()        # directories made on C: first
    installed_into: str = None  # the directory of C: that ends up holding every file of the disk
    keys_from_file: bool = False  # SETUP reads the keys from a file as its standard input
    interpreter: str = "dosbox"   # the command interpreter that COMSPEC names (INTERPRETERS)


DELETE_DEFAULT_DIRECTORY = ["DELETE"] * 5

SCENARIOS = {
    "missing_companion": Scenario([], "missing_companion", {"FILE": "PRESETS.PJL"}, removed=("presets.pjl",)),
    "last_companion_missing": Scenario([], "missing_companion", {"FILE": "MANUAL.TXT"}, removed=("manual.txt",)),
    "escape_at_drive": Scenario(["ESC"], "aborted"),
    "unmounted_floppy_then_quit": Scenario(["B", "ENTER", "q"], "aborted"),
    "no_such_drive_retry_then_quit": Scenario(["M", "ENTER", "X", "M", "ENTER", "Q"], "aborted"),
    "defaults_accepted": Scenario(["ENTER", "ENTER"], "completion", installed_into="KFONT"),
    "existing_directory_install": Scenario(["ENTER", "ENTER", "I"], "completion", existing=("KFONT",),
                                           installed_into="KFONT"),
    "existing_directory_quit": Scenario(["ENTER", "ENTER", "Q"], "aborted", existing=("KFONT",)),
    "escape_at_directory": Scenario(["ENTER", "ESC"], "aborted"),
    "edited_directory_name": Scenario(["ENTER", *DELETE_DEFAULT_DIRECTORY, "N", "E", "W", "ENTER"], "completion",
                                      installed_into="NEW"),
    # Overwrite mode puts FONTS\NEW in the field in fewer keys than the BIOS buffer holds.
    "directory_cannot_be_made": Scenario(["ENTER", "INSERT", *"FONTS\\NEW", "ENTER"], "cannot_create_directory",
                                         {"PATH": "C:\\FONTS\\NEW"}),
    # COPY onto a directory of the font's name copies into it, so the font is not at its name.
    "copy_not_arrived": Scenario(["ENTER", "ENTER", "I"], "file_not_copied", {"FILE": "COURIER.SFS"},
                                 existing=("KFONT", "KFONT/COURIER.SFS")),
    "too_many_fonts": Scenario(["ENTER", "ENTER"], "too_many_fonts", extra_fonts=69),
    # DOS cuts a name past 8 characters: KFONTABCD is made, entered and copied into as KFONTABC.
    "long_directory_name": Scenario(["ENTER", *["RIGHT"] * 5, "A", "B", "C", "D", "ENTER"], "completion",
                                    installed_into="KFONTABC"),
    "long_directory_name_existing_install": Scenario(["ENTER", *["RIGHT"] * 5, "A", "B", "C", "D", "E", "ENTER", "I"],
                                                     "completion", existing=("KFONTABC",), installed_into="KFONTABC"),
    # At the file's end every key is Esc: here at the directory prompt.
    "keys_from_file_then_end": Scenario(["ENTER"], "aborted", keys_from_file=True),
    "keys_from_file_edited_directory_name": Scenario(["ENTER", *DELETE_DEFAULT_DIRECTORY, "N", "E", "W", "LEFT",
                                                      "ENTER"], "completion", installed_into="NEW",
                                                     keys_from_file=True),
    "interpreter_hidden_on_fat_image": Scenario(["ENTER", "ENTER"], "completion", installed_into="KFONT",
                                                interpreter="hidden"),
    # The failure ending leaves the progress screen, so whatever a copy left on it would show.
    "interpreter_writes_to_standard_error": Scenario(["ENTER", "ENTER", "I"], "file_not_copied",
                                                     {"FILE": "COURIER.SFS"},
                                                     existing=("KFONT", "KFONT/COURIER.SFS"),
                                                     interpreter="stand-in"),
}

# The interpreter of a scenario: the SET lines before SETUP runs. "hidden": a copy of DOSBox's
# COMMAND.COM with the hidden and system attributes on a floppy image in B:, and no PATH that
# leads to another. "stand-in": STANDIN.COM, which writes to standard error and paints a
# critical-error prompt before it runs DOSBox's COMMAND.COM.
INTERPRETERS = {
    "dosbox": [],
    "hidden": ["SET COMSPEC=B:\\COMMAND.COM", "SET PATH=A:\\NODIR"],
    "stand-in": ["SET COMSPEC=T:\\STANDIN.COM"],
}

# CP437 glyphs of the control codes 00h-1Fh, as a text screen shows them; the rest is Python's.
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def decode_cell(byte):
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


def host_keys(keys):
    return b"".join(NAMED_KEYS[key][0] if key in NAMED_KEYS else key.encode("ascii") for key in keys)


def dos_keys(keys):
    spelled = []
    for key in keys:
        if key in NAMED_KEYS:
            spelled.append(NAMED_KEYS[key][1])
        else:
            spelled.append({"~": "~~", " ": "~S"}.get(key, key))
    return "".join(spelled)


def screen_from_video_memory(data):
    """The text screen as SAVESCR.COM saves it: 25 rows of character and attribute bytes, then
    the cursor's row and column counted from 0."""
    if len(data) < SCREEN_BYTES + 2:
        raise ValueError(f"the saved screen has {len(data)} bytes")
    rows, attributes = [], []
    for row in range(ROWS):
        cells = data[row * COLUMNS * 2:(row + 1) * COLUMNS * 2]
        rows.append("".join(decode_cell(b) for b in cells[0::2]))
        attributes.append(list(cells[1::2]))
    return Screen(rows, attributes, (data[SCREEN_BYTES] + 1, data[SCREEN_BYTES + 1] + 1))


def screen_differences(shown, golden, side):
    differences = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            shown_cell = (shown.rows[row][column], shown.attributes[row][column])
            golden_cell = (golden.rows[row][column], golden.attributes[row][column])
            if shown_cell != golden_cell:
                differences.append(f"row {row + 1} column {column + 1}: {side} {shown_cell!r} golden {golden_cell!r}")
    if shown.cursor != golden.cursor:
        differences.append(f"cursor: {side} {shown.cursor} golden {golden.cursor}")
    return differences


def golden_problems(shown, golden, side):
    differences = screen_differences(shown, golden, side)
    if not differences:
        return []
    return ([f"{side}: {len(differences)} screen differences from the golden screen, the first ones:"] +
            ["  " + line for line in differences[:20]] +
            [f"{side} screen:", shown.show(), "golden screen:", golden.show()])


def prepare_files(work, disk, scenario, name):
    source = work / name / "a"
    target = work / name / "c"
    shutil.copytree(disk, source)
    for file_name in scenario.removed:
        (source / file_name).unlink()
    for number in range(scenario.extra_fonts):
        (source / f"extra{number}.sfs").write_bytes(b"font")
    target.mkdir(parents=True)
    for directory in scenario.existing:
        (target / directory).mkdir()
    return source, target


def copy_of_dosbox_interpreter(work):
    """DOSBox's Z:\\COMMAND.COM as a host file: its stub runs the same shell from anywhere."""
    folder = work / "interpreter"
    folder.mkdir()
    run_dosbox(work, {"D": folder}, ["COPY Z:\\COMMAND.COM D:\\COMMAND.COM >NUL"])
    copied = folder / "COMMAND.COM"
    if not copied.exists():
        raise RuntimeError("DOSBox's COMMAND.COM could not be copied out")
    return copied


def floppy_with_hidden_interpreter(work):
    """A 1.44 MB FAT image holding COMMAND.COM with the hidden and system attributes."""
    if shutil.which("mformat") is None:
        raise RuntimeError("mtools is not installed (Debian package mtools)")
    image = work / "b.img"
    interpreter = copy_of_dosbox_interpreter(work)
    for command in (["mformat", "-C", "-f", "1440", "-v", "SYSTEM", "-i", str(image), "::"],
                    ["mcopy", "-i", str(image), str(interpreter), "::COMMAND.COM"],
                    ["mattrib", "-i", str(image), "+h", "+s", "::COMMAND.COM"]):
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    return image


def run_dos(work, name, setup, tools_dir, source, target, scenario):
    keys = scenario.keys
    if not scenario.keys_from_file and len(keys) > BIOS_BUFFER_KEYS:
        raise RuntimeError(f"{len(keys)} keys: the BIOS keyboard buffer holds {BIOS_BUFFER_KEYS}")
    tools = work / name / "t"
    tools.mkdir()
    shutil.copy(setup, source / "SETUP.COM")
    for tool in ("KEYS.COM", "SAVESCR.COM", "STANDIN.COM"):
        shutil.copy(Path(tools_dir) / tool, tools / tool)
    lines = list(INTERPRETERS[scenario.interpreter])
    if scenario.interpreter == "hidden":
        lines.insert(0, f"imgmount b {floppy_with_hidden_interpreter(work / name)} -t floppy")
    if scenario.keys_from_file:
        (tools / "KEYS.TXT").write_bytes(host_keys(keys))
        lines.append("A:\\SETUP.COM <T:\\KEYS.TXT")
    else:
        lines += [f"T:\\KEYS.COM {dos_keys(keys)}",
                  "IF ERRORLEVEL 1 ECHO the keys did not fit>T:\\KEYS.ERR",
                  "A:\\SETUP.COM"]
    run_dosbox(work / name, {"A": source, "C": target, "T": tools}, lines + [
        *status_lines("T:\\"),
        "T:\\SAVESCR.COM T:\\SCREEN.BIN",
        "CD>T:\\CWD.TXT",
    ])
    (source / "SETUP.COM").unlink()
    if has_text(tools / "KEYS.ERR"):
        raise RuntimeError(f"KEYS.COM refused {dos_keys(keys)!r}")
    if not (tools / "SCREEN.BIN").exists():
        raise RuntimeError("DOSBox ended without saving the screen")
    # The interpreter's standard error must be the console, where its critical-error prompt is
    # seen and answered; the final screen, compared with its golden screen, shows it wiped again.
    if scenario.interpreter == "stand-in" and not (tools / "LEAKED.TXT").exists():
        raise RuntimeError("what the interpreter wrote to standard error did not reach the screen")
    status = recorded_status(lambda name: has_text(tools / name))
    current = (tools / "CWD.TXT").read_text().strip()
    return screen_from_video_memory((tools / "SCREEN.BIN").read_bytes()), status, current


def dos_name_of_host_directory(path, drives):
    path = Path(path).resolve()
    for letter, root in drives.items():
        root = root.resolve()
        if path == root or root in path.parents:
            rest = path.relative_to(root).parts
            return f"{letter}:\\" + "\\".join(part.upper() for part in rest)
    return str(path)


def run_host(work, name, host, source, target, keys):
    results = work / name / "host"
    results.mkdir()
    dump = results / "screen.txt"
    last_dir = results / "last-dir.txt"
    completed = subprocess.run(
        [host, "--source", str(source), "--drive", f"C={target}",
         "--screen-dump", str(dump), "--last-dir", str(last_dir)],
        input=host_keys(keys), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        timeout=HOST_TIMEOUT_SECONDS, check=False)
    if not dump.exists():
        raise RuntimeError(f"the host build wrote no screen: {completed.stderr.decode(errors='replace')}")
    current = dos_name_of_host_directory(last_dir.read_text().strip(), {"A": source, "C": target})
    return Screen.from_dump(dump.read_text(encoding="utf-8")), str(completed.returncode), current


def files_by_upper_name(directory):
    if not directory.is_dir():
        return {}
    return {path.name.upper(): path.read_bytes() for path in directory.iterdir() if path.is_file()}


def files_below(directory):
    """Every path below directory, upper-cased as DOS names them, directories ending in /."""
    return [str(path.relative_to(directory)).upper() + ("/" if path.is_dir() else "")
            for path in directory.rglob("*")]


def installation_problems(disk_files, installed, side):
    problems = []
    for file_name, contents in disk_files.items():
        if file_name not in installed:
            problems.append(f"{side}: {file_name} was not installed")
        elif installed[file_name] != contents:
            problems.append(f"{side}: {file_name} differs from the disk's")
    return problems


def run_scenario(arguments, name):
    scenario = SCENARIOS[name]
    keys, installed_into = scenario.keys, scenario.installed_into
    golden = golden_screen(scenario.golden, **scenario.golden_values)
    problems = []
    with tempfile.TemporaryDirectory(prefix=f"dosbox-{name}-") as temporary:
        work = Path(temporary)
        dos_source, dos_target = prepare_files(work, arguments.disk, scenario, "dos")
        host_source, host_target = prepare_files(work, arguments.disk, scenario, "host-files")
        dos_screen, dos_status, dos_current = run_dos(work, "dos", arguments.setup, arguments.tools,
                                                      dos_source, dos_target, scenario)
        host_screen, host_status, host_current = run_host(work, "host-files", arguments.host,
                                                          host_source, host_target, keys)
        problems += golden_problems(dos_screen, golden, "DOS")
        problems += golden_problems(host_screen, golden, "host")
        if dos_status != "1" or host_status != "1":
            problems.append(f"exit status: DOS {dos_status}, host {host_status}; 1 expected")
        if dos_current != host_current:
            problems.append(f"directory left current: DOS {dos_current}, host {host_current}")
        dos_tree, host_tree = files_below(dos_target), files_below(host_target)
        if sorted(dos_tree) != sorted(host_tree):
            problems.append(f"drive C: DOS holds {sorted(dos_tree)}, host {sorted(host_tree)}")
        if installed_into is not None:
            disk_files = files_by_upper_name(Path(arguments.disk))
            problems += installation_problems(disk_files, files_by_upper_name(dos_target / installed_into), "DOS")
            problems += installation_problems(disk_files, files_by_upper_name(host_target / installed_into), "host")
    return problems


if __name__ == "__main__":
    main_of(SCENARIOS, __doc__, run_scenario, {
        "--setup": "SETUP.COM",
        "--tools": "the directory with KEYS.COM, SAVESCR.COM and STANDIN.COM",
        "--host": "the host build's fontsetup",
        "--disk": "the distribution disk's files",
    }, timeout_hint=": the program waited for a key that the scenario does not give")
