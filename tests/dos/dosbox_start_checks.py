#!/usr/bin/env python3
"""Runs SETUP.COM in DOSBox where it must refuse to start: under a DOS version before 3.0 (DOSBox's
VER SET) and on a monochrome display adapter (machine=hercules). Each refusal must be its one line
on the screen, right below what DOS showed before (no mode set, nothing cleared), with exit status
2, the installer's title screen never painted and the disk and the target drive unchanged. Exit status 77 means DOSBox is not installed."""

import shutil
import tempfile
from pathlib import Path

from dosbox_run import has_text, main_of, run_dosbox

TITLE = "Ux Quillmax 7Q downloadable fonts installation"
# Echoed just before SETUP starts: a refusal that cleared the screen takes it away.
BEFORE = "This line was on the screen before SETUP"

# name: DOSBox machine, lines before SETUP, lines after it (SAVESCR.COM needs DOS 3 too),
# SAVESCR's screen argument, the refusal line.
CASES = {
    "dos_version_2": ("svga_s3", ["VER SET 2 11"], ["VER SET 5 0"], "", "SETUP needs DOS 3.0 or later"),
    "monochrome_display": ("hercules", [], [], "MONO", "SETUP needs a colour text display"),
}

# DOS 1 has no handles and no exit status: its refusal goes through function 09h, to standard
# output, so with that redirected the line is in the file and not on the screen.
DOS_1_REFUSAL = "SETUP needs DOS 3.0 or later"


def screen_lines(data):
    return [data[row * 160:(row + 1) * 160:2].decode("cp437") for row in range(25)]


def listing(directory):
    return sorted((str(path.relative_to(directory)), path.read_bytes() if path.is_file() else None)
                  for path in directory.rglob("*"))


def make_drives(work, arguments):
    """A: the disk with SETUP.COM, C: an empty target, T: for the tools and results."""
    source, target, tools = work / "a", work / "c", work / "t"
    shutil.copytree(arguments.disk, source)
    shutil.copy(arguments.setup, source / "SETUP.COM")
    target.mkdir()
    tools.mkdir()
    return source, target, tools


def run_dos_1(arguments):
    with tempfile.TemporaryDirectory(prefix="dosbox-dos-1-") as temporary:
        work = Path(temporary)
        source, target, tools = make_drives(work, arguments)
        run_dosbox(work, {"A": source, "C": target, "T": tools},
                   ["VER SET 1 0", "A:\\SETUP.COM >T:\\OUT.TXT", "VER SET 5 0"])
        out = (tools / "OUT.TXT").read_bytes() if (tools / "OUT.TXT").exists() else b""
        problems = []
        if out != (DOS_1_REFUSAL + "\r\n").encode():
            problems.append(f"standard output got {out!r}, not the refusal through function 09h")
        if listing(target):
            problems.append(f"drive C: holds {listing(target)}")
        return problems


def run_case(arguments, name):
    if name == "dos_version_1":
        return run_dos_1(arguments)
    machine, before, after, screen, refusal = CASES[name]
    with tempfile.TemporaryDirectory(prefix=f"dosbox-{name}-") as temporary:
        work = Path(temporary)
        source, target, tools = make_drives(work, arguments)
        shutil.copy(Path(arguments.tools) / "SAVESCR.COM", tools / "SAVESCR.COM")
        disk_before = listing(source)
        run_dosbox(work, {"A": source, "C": target, "T": tools}, before + [
            f"ECHO {BEFORE}",
            "A:\\SETUP.COM",
            "IF ERRORLEVEL 2 ECHO 2>T:\\STATUS2.TXT",
            "IF ERRORLEVEL 3 ECHO 3>T:\\STATUS3.TXT",
        ] + after + [
            f"T:\\SAVESCR.COM T:\\SCREEN.BIN {screen}",
        ], machine=machine)
        problems = []
        if not has_text(tools / "STATUS2.TXT") or has_text(tools / "STATUS3.TXT"):
            problems.append("the exit status was not 2")
        if not (tools / "SCREEN.BIN").exists():
            return problems + ["DOSBox ended without saving the screen"]
        lines = screen_lines((tools / "SCREEN.BIN").read_bytes())
        rows = [line.rstrip() for line in lines]
        if refusal not in rows:
            problems.append(f"no line reads {refusal!r}")
        elif rows.index(refusal) == 0 or rows[rows.index(refusal) - 1] != BEFORE:
            problems.append(f"the line above the refusal is not {BEFORE!r}: the screen was cleared")
        if any(TITLE in line for line in lines):
            problems.append("the title screen was painted")
        if problems:
            problems += ["screen:"] + [f"{row + 1:2} |{line}|" for row, line in enumerate(lines)]
        if listing(source) != disk_before:
            problems.append("the disk in A: was changed")
        if listing(target):
            problems.append(f"drive C: holds {listing(target)}")
        return problems


if __name__ == "__main__":
    main_of([*CASES, "dos_version_1"], __doc__, run_case, {
        "--setup": "SETUP.COM",
        "--tools": "the directory with SAVESCR.COM",
        "--disk": "the distribution disk's files",
    }, name_argument="case")
