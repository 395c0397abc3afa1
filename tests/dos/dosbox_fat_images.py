#!/usr/bin/env python3
"""SETUP.COM in DOSBox on FAT images made here: a 1.44 MB FAT12 floppy and a FAT16 hard disk,
one of each kind at most (two images of one kind make DOSBox damage copies between them). Each
scenario checks the final screen against its golden screen in tests/golden/, the exit status and
what the images hold afterwards, read back with mtools. Exit status 77: DOSBox or mtools missing."""

import re
import shutil
import tempfile
from pathlib import Path

from dosbox_run import Skip, expect, has_text, main_of, recorded_status, run_dosbox, status_lines
from dosbox_scenarios import dos_keys, golden_problems, golden_screen, screen_from_video_memory
from fat_images import (COMPANIONS, FLOPPY_FONT_ORDER, copying_order, make_floppy, make_hard_disk, missing_tools,
                        writable_copy)


def large_font(index, size):
    return (f"large font {index} ".encode() * (size // 10 + 1))[:size]


class Run:
    """One scenario's files: the distribution disk as host files, its images and the tools."""

    def __init__(self, work, arguments, large_fonts=()):
        self.work, self.arguments = work, arguments
        self.files = {path.name.upper(): path.read_bytes() for path in Path(arguments.disk).iterdir()}
        for index, size in enumerate(large_fonts):
            self.files[f"BIG{index:02}.SFS"] = large_font(index, size)
        self.tools = work / "t"
        self.tools.mkdir()
        for tool in ("KEYS.COM", "SAVESCR.COM", "FENCED.COM"):
            shutil.copy(Path(arguments.tools) / tool, self.tools / tool)

    def font_order(self):
        listed = FLOPPY_FONT_ORDER + sorted(name for name in self.files if name.startswith("BIG"))
        return listed + COMPANIONS

    def source_floppy(self):
        """The distribution floppy: SETUP.COM, then the fonts and companions in font_order."""
        floppy = make_floppy(self.work / "a.img")
        floppy.add_file(self.arguments.setup, "SETUP.COM")
        for name in self.font_order():
            floppy.add_bytes(self.files[name], name, self.work)
        return floppy

    def source_folder(self):
        folder = self.work / "a"
        folder.mkdir()
        shutil.copy(self.arguments.setup, folder / "SETUP.COM")
        for name, contents in self.files.items():
            (folder / name).write_bytes(contents)
        return folder

    def run_setup(self, mounts, keys, before=(), start=("A:\\SETUP.COM",), after=()):
        """Runs the start lines (A:\\SETUP.COM) after the lines before; the screen and the exit
        status: '0', '1' or '2 or more'."""
        mounts = dict(mounts, T=self.tools)
        run_dosbox(self.work, mounts, [
            f"T:\\KEYS.COM {dos_keys(keys)}",
            "IF ERRORLEVEL 1 ECHO the keys did not fit>T:\\KEYS.ERR",
            *before,
            *start,
            *status_lines("T:\\"),
            "T:\\SAVESCR.COM T:\\SCREEN.BIN",
            *after,
        ])
        if has_text(self.tools / "KEYS.ERR"):
            raise RuntimeError(f"KEYS.COM refused {dos_keys(keys)!r}")
        if not (self.tools / "SCREEN.BIN").exists():
            raise RuntimeError("DOSBox ended without saving the screen")
        status = recorded_status(lambda name: has_text(self.tools / name))
        return screen_from_video_memory((self.tools / "SCREEN.BIN").read_bytes()), status

def identical_installation(run, image, problems, directory="KFONT"):
    names = image.names(directory)
    expect(names == [f"{directory}/{name}" for name in copying_order(run.font_order())],
           f"{directory} holds {names}, in that order", problems)
    for name in run.files:
        if f"{directory}/{name}" in names and image.read(f"{directory}/{name}") != run.files[name]:
            problems.append(f"{name} differs from the disk's")


def defaults_floppy_to_hard_disk(run):
    """Enter, Enter: every file lands on the FAT16 disk byte for byte, in FAT directory order."""
    problems = []
    disk = make_hard_disk(run.work / "c.img")
    screen, status = run.run_setup({"A": run.source_floppy(), "C": disk}, ["ENTER", "ENTER"])
    problems += golden_problems(screen, golden_screen("completion"), "DOS")
    expect(status == "1", f"exit status {status}", problems)
    identical_installation(run, disk, problems)
    return problems


def distribution_floppy(run):
    """The floppy image the build makes, started as the README says: a:, setup. Enter, Enter
    installs the sample disk onto C:."""
    problems = []
    floppy = writable_copy(run.arguments.floppy, run.work / "fontdisk.img")
    target = run.work / "c"
    target.mkdir()
    screen, status = run.run_setup({"A": floppy, "C": target},
                                   ["ENTER", "ENTER"], start=["a:", "setup"])
    problems += golden_problems(screen, golden_screen("completion"), "DOS")
    expect(status == "1", f"exit status {status}", problems)
    installed = {path.name: path.read_bytes() for path in (target / "KFONT").iterdir()} \
        if (target / "KFONT").is_dir() else {}
    expect(installed == run.files, f"C:\\KFONT holds {sorted(installed)}", problems)
    return problems


def hard_disk_too_small(run):
    """120 KB left on C: for three fonts of 300 KB: refused before any copy, no directory left."""
    problems = []
    disk = make_hard_disk(run.work / "c.img")
    disk.fill_until_free(120 << 10, run.work)
    screen, status = run.run_setup({"A": run.source_floppy(), "C": disk}, ["ENTER", "ENTER"])
    problems += golden_problems(screen, golden_screen("not_enough_space", TARGET="C:\\KFONT", DRIVE="C:"), "DOS")
    expect(status == "1", f"exit status {status}", problems)
    expect(disk.names() == ["FILLER.BIN"], f"C: holds {disk.names()}", problems)
    return problems


def floppy_target_too_small(run):
    """B: a floppy for three fonts of 500 KB: refused before any copy, no directory left."""
    problems = []
    floppy = make_floppy(run.work / "b.img", "TARGET")
    keys = ["B", "ENTER", "ENTER"]
    screen, status = run.run_setup({"A": run.source_folder(), "B": floppy}, keys)
    problems += golden_problems(screen, golden_screen("not_enough_space", TARGET="B:\\KFONT", DRIVE="B:"), "DOS")
    expect(status == "1", f"exit status {status}", problems)
    expect(floppy.names() == [], f"B: holds {floppy.names()}", problems)
    return problems


def no_command_interpreter(run):
    """COMSPEC unset and no COMMAND.COM on PATH or beside SETUP: the interpreter is named, the
    directory made for the run goes again."""
    problems = []
    disk = make_hard_disk(run.work / "c.img")
    screen, status = run.run_setup({"A": run.source_folder(), "C": disk}, ["ENTER", "ENTER"],
                                   before=["set COMSPEC=", "set PATH=T:\\"])
    problems += golden_problems(screen, golden_screen("cannot_run_interpreter"), "DOS")
    expect(status == "1", f"exit status {status}", problems)
    expect(disk.names() == [], f"C: holds {disk.names()}", problems)
    return problems


def hidden_file_in_target(run):
    """KFONT holds a hidden TMSRMN10.SFS, the first font to copy; answered with I. The check after
    the copy sees ordinary files only, so the run names it as not copied, and it must not delete
    the user's file: it stays, hidden, with its old contents or, as DOSBox's COPY leaves it, the
    disk's whole."""
    problems = []
    disk = make_hard_disk(run.work / "c.img")
    old = b"the user's own hidden file\r\n"
    disk.add_bytes(old, "KFONT/TMSRMN10.SFS", run.work)
    disk.set_attributes("KFONT/TMSRMN10.SFS", "+h")
    screen, status = run.run_setup({"A": run.source_floppy(), "C": disk}, ["ENTER", "ENTER", "I"])
    problems += golden_problems(screen, golden_screen("file_not_copied", FILE="TMSRMN10.SFS"), "DOS")
    expect(status == "1", f"exit status {status}", problems)
    names = disk.names("KFONT")
    expect(names == ["KFONT/TMSRMN10.SFS"], f"KFONT holds {names}", problems)
    if "KFONT/TMSRMN10.SFS" in names:
        expect(disk.read("KFONT/TMSRMN10.SFS") in (old, run.files["TMSRMN10.SFS"]),
               "TMSRMN10.SFS holds neither its old contents nor the disk's", problems)
        expect("H" in disk.attributes("KFONT/TMSRMN10.SFS"), "TMSRMN10.SFS is no longer hidden", problems)
    return problems


BAR_ROW = 10


def failed_install_keeps_target_directory(run):
    """COURIER.SFS, the second font to copy, is damaged on the floppy: one cluster of it can be
    read. The run ends on its name, and KFONT, which it made and which holds the first font,
    stays; the target drive is left in it, so C: after SETUP lands there."""
    problems = []
    disk = make_hard_disk(run.work / "c.img")
    floppy = run.source_floppy()
    floppy.cut_chain_after_first_cluster("COURIER SFS")
    screen, status = run.run_setup({"A": floppy, "C": disk}, ["ENTER", "ENTER"],
                                   after=["C:", "CD>T:\\CWDC.TXT"])
    golden = golden_screen("file_not_copied", FILE="COURIER.SFS")
    # The first font arrived, so the bar's first cell is marked.
    golden.rows[BAR_ROW - 1] = golden.rows[BAR_ROW - 1].replace("\u2588", "\u2591", 1)
    problems += golden_problems(screen, golden, "DOS")
    expect(status == "1", f"exit status {status}", problems)
    expect(disk.names("KFONT") == ["KFONT/TMSRMN10.SFS"], f"KFONT holds {disk.names('KFONT')}", problems)
    current = (run.tools / "CWDC.TXT").read_text().strip() if (run.tools / "CWDC.TXT").exists() else None
    expect(current == "C:\\KFONT", f"C: was left in {current!r}", problems)
    return problems


CTRL_C = "~$03"  # DOSBox hands Ctrl-C to SETUP as a key: character 3

# Where Ctrl-C comes: the keys before it, and the directories made on C: first.
CTRL_C_PLACES = {
    "ctrl_c_at_drive_field": ([], ()),
    "ctrl_c_at_directory_field": (["ENTER"], ()),
    "ctrl_c_at_directory_question": (["ENTER", "ENTER"], ("KFONT",)),
}


def ctrl_c_quits(place):
    """Ctrl-C is the user's wish to stop, at a field as Esc and at a question as Q: the abort
    screen, nothing made, the program's directory current again."""
    before, existing = CTRL_C_PLACES[place]

    def scenario(run):
        problems = []
        disk = make_hard_disk(run.work / "c.img")
        for directory in existing:
            disk.add_bytes(b"kept\r\n", f"{directory}/KEPT.TXT", run.work)
        screen, status = run.run_setup({"A": run.source_floppy(), "C": disk}, [*before, CTRL_C])
        problems += golden_problems(screen, golden_screen("aborted"), "DOS")
        expect(status == "1", f"exit status {status}", problems)
        expect(disk.names() == list(existing), f"C: holds {disk.names()}", problems)
        for directory in existing:
            expect(disk.names(directory) == [f"{directory}/KEPT.TXT"], f"{directory} holds "
                   f"{disk.names(directory)}", problems)
        return problems
    return scenario


def program_paragraphs(arguments):
    """The memory SETUP.COM keeps for itself, from its link map."""
    link_map = Path(arguments.setup_map).read_text()
    return int(re.search(r"(0x[0-9a-f]+)\s+__program_paragraphs =", link_map).group(1), 16)


def free_conventional_kb(run):
    run_dosbox(run.work, {"T": run.tools}, ["mem>T:\\MEM.TXT"])
    return int(re.search(r"(\d+) Kb free conventional", (run.tools / "MEM.TXT").read_text()).group(1))


def too_little_memory(run):
    """loadfix leaves room for SETUP.COM's file but not for its data and stack: one line through
    DOS, nothing painted or made, exit status 2."""
    problems = []
    needed_kb = program_paragraphs(run.arguments) * 16 // 1024
    file_kb = Path(run.arguments.setup).stat().st_size // 1024
    left_kb = (needed_kb + file_kb) // 2
    taken_kb = free_conventional_kb(run) - left_kb
    disk = make_hard_disk(run.work / "c.img")
    screen, status = run.run_setup({"A": run.source_folder(), "C": disk}, ["ENTER", "ENTER"],
                                   before=[f"loadfix -{taken_kb}"])
    rows = [row.rstrip() for row in screen.rows]
    allocated = f"{taken_kb} kb allocated."
    expect(allocated in rows, f"no line {allocated!r}:\n{screen.show()}", problems)
    if allocated in rows:
        line = rows.index(allocated) + 1
        expect(rows[line] == "Not enough memory to run SETUP", f"the line after it: {rows[line]!r}", problems)
        expect(all(row == "" for row in rows[line + 1:]), f"more text below:\n{screen.show()}", problems)
        painted = [row + 1 for row in range(line, 25) if set(screen.attributes[row]) != {0x07}]
        expect(not painted, f"rows painted: {painted}", problems)
    expect(status == "2 or more", f"exit status {status}", problems)
    expect(disk.names() == [], f"C: holds {disk.names()}", problems)
    return problems


def memory_block_after_setup(run):
    """SETUP.COM in a hole that holds its file but not its data and stack, with another block
    right after the hole: it refuses before it writes past its block, so that block and DOS's
    memory control block in front of it stay as they were."""
    problems = []
    hole_kb = program_paragraphs(run.arguments) * 16 // 1024 - 2
    disk = make_hard_disk(run.work / "c.img")
    screen, status = run.run_setup({"A": run.source_folder(), "C": disk}, ["ENTER", "ENTER"],
                                   start=[f"T:\\FENCED.COM {hole_kb} A:\\SETUP.COM T:\\FENCE.TXT"])
    fence = (run.tools / "FENCE.TXT").read_text().strip() if (run.tools / "FENCE.TXT").exists() else None
    expect(fence == "intact", f"the block after SETUP's: {fence}", problems)
    rows = [row.rstrip() for row in screen.rows]
    expect("Not enough memory to run SETUP" in rows, f"no refusal on the screen:\n{screen.show()}", problems)
    expect(status == "2 or more", f"exit status {status}", problems)
    expect(disk.names() == [], f"C: holds {disk.names()}", problems)
    return problems


SCENARIOS = {
    "defaults_floppy_to_hard_disk": (defaults_floppy_to_hard_disk, ()),
    "distribution_floppy": (distribution_floppy, ()),  # skipped when the build made no image
    "hard_disk_too_small": (hard_disk_too_small, (300 << 10,) * 3),
    "floppy_target_too_small": (floppy_target_too_small, (500 << 10,) * 3),
    "no_command_interpreter": (no_command_interpreter, ()),
    "too_little_memory": (too_little_memory, ()),
    "memory_block_after_setup": (memory_block_after_setup, ()),
    "hidden_file_in_target": (hidden_file_in_target, ()),
    "failed_install_keeps_target_directory": (failed_install_keeps_target_directory, ()),
    **{place: (ctrl_c_quits(place), ()) for place in CTRL_C_PLACES},
}


def run_scenario(arguments, name):
    if missing_tools():
        raise Skip("not installed: " + ", ".join(missing_tools()))
    if name == "distribution_floppy" and not arguments.floppy:
        raise Skip("the build made no floppy image (mtools missing at configure time)")
    scenario, large_fonts = SCENARIOS[name]
    with tempfile.TemporaryDirectory(prefix=f"dosbox-{name}-") as temporary:
        return scenario(Run(Path(temporary), arguments, large_fonts))


if __name__ == "__main__":
    main_of(SCENARIOS, __doc__, run_scenario, {
        "--setup": "SETUP.COM",
        "--setup-map": "SETUP.COM's link map",
        "--tools": "the directory with KEYS.COM, SAVESCR.COM and FENCED.COM",
        "--disk": "the distribution disk's files",
    }, optional={"--floppy": "the distribution floppy image of the build"})
