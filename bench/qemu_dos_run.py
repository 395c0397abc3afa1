#!/usr/bin/env python3
"""Measures SETUP.COM on real DOS kernels in QEMU against a batch file that does the same copies.
The floppy B: holds SETUP.COM, FONTS font files of 16 KB, the four companions and INSTALL.BAT,
which makes the directory and runs the same command lines SETUP.COM runs, each through
COMSPEC /c copy NAME C:\\DIR\\NAME >NUL. Each round boots the kernel once and runs both, in an
order drawn at random for the round, each into a directory of its own on a fresh FAT16 disk:
AUTOEXEC.BAT shows a mark and waits for a key (PAUSE), the key starts the side's one program
(SETUP.COM with its keys from a file, or COMMAND.COM on the batch), and its time runs until the
screen shows the mark that follows it; a CLS before and after each side is on both sides. The figure is the median of the rounds' ratios.
Usage: bench/qemu_dos_run.py [build directory] [rounds] [kernel...]. Needs qemu-system-i386,
mtools, dosfstools and the boot floppies (FONTSETUP_DOS_IMAGES, else shared/dos-images beside
the project)."""

import random
import statistics
import sys
import tempfile
import time
from pathlib import Path

PROJECT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(PROJECT / "tests" / "dos"))
from fat_images import make_floppy, make_real_dos_hard_disk  # noqa: E402
from qemu_machine import KERNELS, Machine, boot_floppy_copy, dos_lines, images_folder  # noqa: E402

FONTS = 20
FONT_BYTES = 16 << 10
COMPANIONS = ["fnx.exe", "presets.pjl", "manual.exe", "manual.txt"]
SIDE_SECONDS = 300
POLL_SECONDS = 0.01
KEY_AGAIN_SECONDS = 1
SIDES = {
    # The keys from a file: Enter at the drive, five Del over KFONT and the directory's name.
    "setup": "SETUP <A:\\KEYS.TXT",
    "batch": "%COMSPEC% /C INSTALL.BAT",
}
DIRECTORIES = {"setup": "KSETUP", "batch": "KBATCH"}


def distribution_floppy(work, build):
    floppy = make_floppy(work / "b.img")
    floppy.add_file(build / "dos" / "SETUP.COM", "SETUP.COM")
    lines = [f"MKDIR C:\\{DIRECTORIES['batch']}"]
    names = []
    for index in range(FONTS):
        name = f"FONT{index:02}.SFS"
        floppy.add_bytes(bytes(random.randrange(256) for _ in range(FONT_BYTES)), name, work)
        names.append(name)
    for name in COMPANIONS:
        floppy.add_file(PROJECT / "examples" / "disk" / name, name.upper())
        names.append(name.upper())
    lines += [f"%COMSPEC% /c copy {name} C:\\{DIRECTORIES['batch']}\\{name} >NUL" for name in names]
    floppy.add_bytes(dos_lines(["@ECHO OFF"] + lines), "INSTALL.BAT", work)
    return floppy, len(names)


def round_lines(order):
    lines = ["@ECHO OFF"]
    for side in order:
        # SETUP.COM leaves C: current, in the directory it installed into.
        lines += ["B:", f"ECHO READY {side}", "PAUSE >NUL", "CLS", SIDES[side], "CLS", f"ECHO DONE {side}"]
    return lines


def wait_for(machine, text):
    deadline = time.monotonic() + SIDE_SECONDS
    while text not in machine.text():
        if time.monotonic() > deadline:
            raise RuntimeError(f"no {text!r} within {SIDE_SECONDS} s")
        time.sleep(POLL_SECONDS)
    return time.monotonic()


def start_side(machine, ready):
    """Types the key that ends PAUSE, again when PAUSE emptied the keyboard buffer before it read
    (the mark stays); the time the CLS after it wiped the mark."""
    machine.type(["\r"])
    typed = time.monotonic()
    while ready in machine.text():
        if time.monotonic() - typed > KEY_AGAIN_SECONDS:
            machine.type(["\r"])
            typed = time.monotonic()
        time.sleep(POLL_SECONDS)
    return time.monotonic()


def one_round(work, image, floppy, files):
    order = random.sample(list(SIDES), len(SIDES))
    boot = boot_floppy_copy(image, work / "a.img", round_lines(order))
    keys = b"\r" + b"\x00S" * 5 + DIRECTORIES["setup"].encode() + b"\r"
    boot.add_bytes(keys, "KEYS.TXT", work)
    disk = make_real_dos_hard_disk(work / "c.img")
    seconds = {}
    with Machine(work, {"a": boot.path, "b": floppy.path, "c": disk.path}) as machine:
        for side in order:
            wait_for(machine, f"READY {side}")
            start = start_side(machine, f"READY {side}")
            seconds[side] = wait_for(machine, f"DONE {side}") - start
    for side, directory in DIRECTORIES.items():
        if len(disk.names(directory)) != files:
            raise RuntimeError(f"{side}: {directory} holds {len(disk.names(directory))} files, not {files}")
    return order, seconds


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else PROJECT / "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    kernels = sys.argv[3:] or list(KERNELS)
    with tempfile.TemporaryDirectory(prefix="qemu-bench-") as temporary:
        work = Path(temporary)
        floppy, files = distribution_floppy(work, build)
        for kernel in kernels:
            image = images_folder(PROJECT) / KERNELS[kernel]
            ratios = []
            for number in range(1, rounds + 1):
                order, seconds = one_round(work, image, floppy, files)
                ratios.append(seconds["setup"] / seconds["batch"])
                print(f"{kernel} round {number} ({' first, '.join(order)} second): SETUP.COM {seconds['setup']:.2f} s,"
                      f" batch {seconds['batch']:.2f} s, ratio {ratios[-1]:.3f}", flush=True)
            print(f"{kernel}: {files} files, median ratio SETUP.COM/batch over {rounds} rounds: "
                  f"{statistics.median(ratios):.3f} (goal: at most 1.1)", flush=True)


if __name__ == "__main__":
    main()
