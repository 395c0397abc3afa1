"""Runs DOSBox headless on a generated configuration: host directories mounted as drives, a few
DOS command lines, then exit. Nothing of the user's DOSBox configuration is read or written."""

import argparse
import os
import shutil
import subprocess
import sys

DOSBOX_TIMEOUT_SECONDS = 20
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these tests

CONFIGURATION = """[sdl]
output=surface
[dosbox]
machine={machine}
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[speaker]
pcspeaker=false
[autoexec]
@echo off
"""


def expect(condition, problem, problems):
    if not condition:
        problems.append(problem)


def status_lines(place):
    """Batch lines that record the exit status as STATUS1.TXT and STATUS2.TXT in place ("T:\\"),
    to run at once after the program, before another replaces it: ERRORLEVEL n means n or more."""
    return [f"IF ERRORLEVEL 1 ECHO 1>{place}STATUS1.TXT", f"IF ERRORLEVEL 2 ECHO 2>{place}STATUS2.TXT"]


def recorded_status(recorded):
    """The exit status that status_lines recorded, recorded(name) telling whether a file holds its
    mark: "0", "1" or "2 or more"."""
    return "2 or more" if recorded("STATUS2.TXT") else "1" if recorded("STATUS1.TXT") else "0"


def has_text(path):
    """DOSBox creates a line's output file even when the line's IF is false, so only a file with
    text in it says that the line ran."""
    return path.exists() and path.read_text().strip() != ""


def mount_line(letter, disk):
    """A host directory is mounted as it is; anything else mounts itself (a disk image)."""
    if hasattr(disk, "mount_line"):
        return disk.mount_line(letter)
    return f"mount {letter.lower()} {disk}"


def run_dosbox(work, mounts, commands, machine="svga_s3"):
    """mounts: drive letter -> host directory or disk image; commands: the DOS lines to run, in
    order; machine: DOSBox's emulated video card. Raises subprocess.TimeoutExpired when DOS does
    not reach its exit in time."""
    lines = [mount_line(letter, disk) for letter, disk in mounts.items()]
    config = work / "dosbox.conf"
    config.write_text(CONFIGURATION.format(machine=machine) + "\n".join(lines + commands + ["exit"]) + "\n")
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(work))
    subprocess.run(["dosbox", "-noconsole", "-conf", str(config)], env=environment,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=DOSBOX_TIMEOUT_SECONDS, check=False)


def list_if_asked(names):
    """`--list` alone prints the names, one a line, and exits: CMake makes one test of each."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(names))
        sys.exit(0)


def verdict(name, problems):
    """Prints the problems and PASS or FAIL; returns the exit status for ctest."""
    for line in problems:
        print(line)
    print("FAIL" if problems else "PASS", name)
    return 1 if problems else 0


def missing_dosbox():
    """A line saying that DOSBox is not installed, or None."""
    if shutil.which("dosbox") is not None:
        return None
    return "dosbox is not installed (Debian package dosbox)"


class Skip(Exception):
    """Raised by a driver's run when something the test needs is missing: the test is skipped."""


def main_of(names, description, run, options, name_argument="scenario", optional=None, timeout_hint="",
            missing_platform=missing_dosbox):
    """The command line of a driver: --list, or its options (flag -> help; `optional` too, the
    rest required) and one of names. Calls run(arguments, name) for the list of problems and
    exits with the verdict, or SKIPPED where missing_platform() names what is missing (DOSBox) or
    where run raises Skip."""
    list_if_asked(names)
    parser = argparse.ArgumentParser(description=description)
    for flag, help_text in options.items():
        parser.add_argument(flag, required=True, help=help_text)
    for flag, help_text in (optional or {}).items():
        parser.add_argument(flag, help=help_text)
    parser.add_argument(name_argument, choices=sorted(names))
    arguments = parser.parse_args()
    name = getattr(arguments, name_argument)
    missing = missing_platform()
    if missing:
        print(missing)
        sys.exit(SKIPPED)
    try:
        problems = run(arguments, name)
    except Skip as reason:
        print(reason)
        sys.exit(SKIPPED)
    except subprocess.TimeoutExpired as timeout:
        problems = [f"{timeout.cmd[0]} did not end within {timeout.timeout:.0f} s{timeout_hint}"]
    except (RuntimeError, subprocess.CalledProcessError) as error:
        problems = [str(error)]
    sys.exit(verdict(name, problems))
