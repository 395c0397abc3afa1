#!/usr/bin/env python3
"""Runs PROBE.COM in DOSBox under several environments and compares each result with the value
that SETUP.COM's platform services must give. Exit status 77 means DOSBox is not installed."""

import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from dosbox_run import SKIPPED, run_dosbox, skip_without_dosbox, verdict

FILE_TEXT = b"twelve bytes"
BIG_SIZE = 70000  # beyond 16 bits

EXPECTED = {
    "drive_a": "1",
    "after_unmounted_b": "1",
    "after_drive_minus_64": "1",
    "change_to_root": "0",
    "root_directory": "A:\\",
    "change_to_sub": "0",
    "sub_directory": "A:\\SUB",
    "change_to_missing": "-1",
    "change_on_c": "0",
    "drive_after_change_on_c": "1",
    "c_directory": "C:\\TARGET",
    "c_directory_in_9_bytes": "(null)",
    "c_directory_in_10_bytes": "C:\\TARGET",
    "make_new": "0",
    "make_existing": "-1",
    "make_without_parent": "-1",
    "test_file": "0",
    "test_directory": "-1",
    "test_missing": "-1",
    "size_small": str(len(FILE_TEXT)),
    "size_big": str(BIG_SIZE),
    "size_missing": "-1",
    "search_all": "BIG.BIN,FILE.TXT ended by 18",
    "search_none": " ended by 18",
    "command": "0",
    "copied_size": str(len(FILE_TEXT)),
    "drive_after_command": "1",
    "directory_after_command": "A:\\SUB",
    "search_after_command": "BIG.BIN,FILE.TXT ended by 18",
    "key_a": "97",
    "key_left_first": "0",
    "key_left_second": "75",
    "cursor_row_after_80_on_24": "25",
    "cursor_column_after_80_on_24": "1",
    "cell_1_1_after_80_on_24": str(ord("R")),
    "cell_24_80_after_80_on_24": str(ord("x")),
    "cell_25_1_after_80_on_24": str(ord(" ")),
}

WITHOUT_INTERPRETER = {"command": "-1", "copied_size": "-1"}

# Environment: the SET lines run before PROBE.COM, and what differs from EXPECTED.
ENVIRONMENTS = {
    "comspec": ([], {}),
    "comspec_unset_found_on_path": (["SET COMSPEC="], {}),
    "comspec_missing_path_searched": (["SET COMSPEC=Z:\\NONE.COM", "SET PATH=A:\\NODIR;Z:\\"], {}),
    "no_interpreter_anywhere": (["SET COMSPEC=", "SET PATH=A:\\NODIR"], WITHOUT_INTERPRETER),
}


def make_drives(work):
    source, target, tools = work / "a", work / "c", work / "t"
    (source / "SUB" / "INNER").mkdir(parents=True)
    (source / "SUB" / "FILE.TXT").write_bytes(FILE_TEXT)
    (source / "SUB" / "BIG.BIN").write_bytes(bytes(BIG_SIZE))
    (target / "TARGET").mkdir(parents=True)
    tools.mkdir()
    return source, target, tools


def parse_results(text):
    results = {}
    for line in text.splitlines():
        check, _, value = line.partition(" ")
        results[check] = value
    return results


def probe(arguments, set_lines):
    with tempfile.TemporaryDirectory(prefix="dosbox-probe-") as temporary:
        work = Path(temporary)
        source, target, tools = make_drives(work)
        for tool in ("KEYS.COM", "PROBE.COM"):
            shutil.copy(Path(arguments.tools) / tool, tools / tool)
        run_dosbox(work, {"A": source, "C": target, "T": tools}, set_lines + [
            "T:\\KEYS.COM a~L",
            "T:\\PROBE.COM T:\\RESULTS.TXT C:\\COPY.TXT",
        ])
        results = tools / "RESULTS.TXT"
        if not results.exists():
            raise RuntimeError("PROBE.COM wrote no results")
        return parse_results(results.read_text(encoding="latin-1"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tools", required=True, help="the directory with KEYS.COM and PROBE.COM")
    parser.add_argument("environment", choices=sorted(ENVIRONMENTS))
    arguments = parser.parse_args()
    if skip_without_dosbox():
        return SKIPPED
    set_lines, differences = ENVIRONMENTS[arguments.environment]
    expected = dict(EXPECTED, **differences)
    try:
        results = probe(arguments, set_lines)
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        return verdict(arguments.environment, [str(error)])
    return verdict(arguments.environment,
                   [f"{check}: expected {value!r}, got {results.get(check, '(missing)')!r}"
                    for check, value in expected.items() if results.get(check) != value])


if __name__ == "__main__":
    sys.exit(main())
