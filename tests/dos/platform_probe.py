#!/usr/bin/env python3
"""Runs PROBE.COM in DOSBox under several environments and compares each result with the value
that SETUP.COM's platform services must give, and the environment that its command interpreter
gets with the one that DOSBox's shell had. Exit status 77 means DOSBox is not installed."""

import shutil
import tempfile
from pathlib import Path

from dosbox_run import main_of, run_dosbox
from dosbox_scenarios import copy_of_dosbox_interpreter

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
    "test_wildcard": "0",
    "size_wildcard": str(len(FILE_TEXT)),
    "test_long_extension": "0",
    "test_wildcard_directory": "-1",
    "search_all": "BIG.BIN,FILE.TXT ended by 18",
    "search_none": " ended by 18",
    "command": "0",
    "child_environment_command": "0",
    "copied_size": str(len(FILE_TEXT)),
    "drive_after_command": "1",
    "directory_after_command": "A:\\SUB",
    "search_after_command": "BIG.BIN,FILE.TXT ended by 18",
    "delete_file": "0",
    "delete_deleted_file": "-1",
    "delete_directory": "-1",
    "remove_empty_directory": "0",
    "remove_removed_directory": "-1",
    "remove_full_directory": "-1",
    "free_space": "0",
    "free_space_has_units": "1",
    "free_space_copy_keeps_old_file": "0",
    "free_space_no_drive": "-1",
    "key_a": "97",
    "key_left_first": "0",
    "key_left_second": "75",
    "cursor_row_after_80_on_24": "25",
    "cursor_column_after_80_on_24": "1",
    "cell_1_1_after_80_on_24": str(ord("R")),
    "cell_24_80_after_80_on_24": str(ord("x")),
    "cell_25_1_after_80_on_24": str(ord(" ")),
    "critical_error_answer": "3",
    "critical_error_prompts": "1",
    "critical_error_screen_kept": "1",
    "critical_error_cursor_kept": "1",
    "held_critical_error_answer": "3",
    "held_critical_error_screen_kept": "0",
    "held_critical_error_screen_given_back": "1",
    "held_critical_error_cursor_given_back": "1",
    "critical_error_prompts_in_all": "2",
    **{f"{call}_prompt_{check}": "1" for call in ("delete", "free_space", "size")
       for check in ("prompted", "screen_kept", "cursor_kept")},
}

WITHOUT_INTERPRETER = {"command": "2", "copied_size": "-1", "child_environment_command": "2"}  # COMMAND_NOT_STARTED

COPY_WITHOUT_ASKING = "COPYCMD=/Y"
DOSBOX_VARIABLES = ["PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM", "BLASTER=A220 I7 D1 H5 T6"]
SHORTEST_VARIABLE = len("FILL0=X") + 1


def block_size(variables):
    """Bytes of an environment block: each NAME=value with its NUL, then the closing NUL."""
    return sum(len(variable) + 1 for variable in variables) + 1


def with_copy_without_asking(variables):
    return [v for v in variables if not v.startswith("COPYCMD=")] + [COPY_WITHOUT_ASKING]


def filling_set_lines(child_size):
    """SET lines after which DOSBox's variables, an old COPYCMD replaced by COPYCMD=/Y, make a
    block of child_size bytes."""
    variables = DOSBOX_VARIABLES + ["COPYCMD=/-Y"]
    missing = child_size - block_size(with_copy_without_asking(variables))
    while missing > 0:
        cost = min(missing, 100)
        if 0 < missing - cost < SHORTEST_VARIABLE:
            cost -= SHORTEST_VARIABLE
        name = f"FILL{len(variables) - len(DOSBOX_VARIABLES)}="
        variables.append(name + "X" * (cost - len(name) - 1))
        missing -= cost
    return ["SET " + variable for variable in variables[len(DOSBOX_VARIABLES):]]


# Environments whose child block, with COPYCMD=/Y, takes these sizes: the interpreter's block is
# sized from ours, past the 1024 bytes that a block of fixed size once held. DOSBox's shell has
# room for little more; the real DOS kernels' tests take larger ones.
FILLED_BLOCK_SIZES = {"environment_of_1024_bytes": 1024, "environment_of_1025_bytes": 1025}

# Environment: the SET lines run before PROBE.COM, what differs from EXPECTED, and what the
# interpreter's SET must list: "replaced" (ours with COPYCMD=/Y in place of any COPYCMD) or None
# (no interpreter ran).
ENVIRONMENTS = {
    "comspec": ([], {}, "replaced"),
    "comspec_unset_found_on_path": (["SET COMSPEC="], {}, "replaced"),
    "comspec_missing_path_searched": (["SET COMSPEC=Z:\\NONE.COM", "SET PATH=A:\\NODIR;Z:\\"], {},
                                      "replaced"),
    # The entry that holds the interpreter ends without a backslash, so the search must add one.
    "path_entry_without_backslash": (["SET COMSPEC=Z:\\NONE.COM", "SET PATH=A:\\NODIR;Z:\\."], {},
                                     "replaced"),
    # A bare drive on PATH means that drive's current directory, here T:\SHELL, not its root.
    "path_entry_bare_drive": (["SET COMSPEC=Z:\\NONE.COM", "SET PATH=A:\\NODIR;T:", "CD T:\\SHELL"], {},
                              "replaced"),
    "no_interpreter_anywhere": (["SET COMSPEC=", "SET PATH=A:\\NODIR"], WITHOUT_INTERPRETER, None),
    "copycmd_replaced": (["SET COPYCMD=/-Y", "SET FONTTEST=kept value"], {}, "replaced"),
    **{name: (filling_set_lines(size), {}, "replaced") for name, size in FILLED_BLOCK_SIZES.items()},
}


def make_drives(work):
    source, target, tools = work / "a", work / "c", work / "t"
    (source / "SUB" / "INNER").mkdir(parents=True)
    (source / "SUB" / "FILE.TXT").write_bytes(FILE_TEXT)
    (source / "SUB" / "BIG.BIN").write_bytes(bytes(BIG_SIZE))
    (target / "TARGET").mkdir(parents=True)
    (target / "TARGET" / "GONE.TXT").write_bytes(FILE_TEXT)
    tools.mkdir()
    return source, target, tools


def parse_results(text):
    results = {}
    for line in text.splitlines():
        check, _, value = line.partition(" ")
        results[check] = value
    return results


def read_listing(path):
    """The NAME=value lines that a SET wrote, or None when there is no such file."""
    return path.read_text(encoding="latin-1").splitlines() if path.exists() else None


def probe(arguments, set_lines):
    """PROBE.COM's results, the shell's environment and the interpreter's (None if not listed)."""
    with tempfile.TemporaryDirectory(prefix="dosbox-probe-") as temporary:
        work = Path(temporary)
        source, target, tools = make_drives(work)
        for tool in ("KEYS.COM", "PROBE.COM"):
            shutil.copy(Path(arguments.tools) / tool, tools / tool)
        if "CD T:\\SHELL" in set_lines:
            (tools / "SHELL").mkdir()
            shutil.copy(copy_of_dosbox_interpreter(work), tools / "SHELL" / "COMMAND.COM")
        run_dosbox(work, {"A": source, "C": target, "T": tools}, set_lines + [
            "SET >T:\\PARENT.TXT",
            "T:\\KEYS.COM a~L",
            "T:\\PROBE.COM T:\\RESULTS.TXT C:\\COPY.TXT C:\\CHILDENV.TXT",
        ])
        results = tools / "RESULTS.TXT"
        if not results.exists():
            raise RuntimeError("PROBE.COM wrote no results")
        return (parse_results(results.read_text(encoding="latin-1")),
                read_listing(tools / "PARENT.TXT"), read_listing(target / "CHILDENV.TXT"))


def set_variables(set_lines):
    """The NAME=value pairs that the SET lines leave in the environment (an empty value unsets)."""
    return [line[len("SET "):] for line in set_lines if line.startswith("SET ") and not line.endswith("=")]


def child_environment_problems(environment, parent, listing):
    set_lines, _, child = ENVIRONMENTS[environment]
    if parent is None:
        return ["DOSBox's SET wrote no listing of the shell's environment"]
    problems = [f"the shell's environment lacks {v!r}" for v in set_variables(set_lines)
                if v not in parent]
    if child is None:
        return problems + ([] if listing is None else [f"an interpreter listed {listing!r}"])
    if listing is None:
        return problems + ["the interpreter's SET wrote no listing"]
    meant = FILLED_BLOCK_SIZES.get(environment)
    if meant is not None:
        size = block_size(with_copy_without_asking(parent))
        if size != meant:
            problems.append(f"the environment with COPYCMD=/Y needs {size} bytes, not {meant}: "
                            "DOSBox's own variables have changed")
    expected = with_copy_without_asking(parent)
    if sorted(listing) != sorted(expected):
        problems.append(f"the interpreter got {listing!r}, expected {expected!r} in any order")
    return problems


def run_environment(arguments, name):
    set_lines, differences, _ = ENVIRONMENTS[name]
    expected = dict(EXPECTED, **differences)
    results, parent, listing = probe(arguments, set_lines)
    return ([f"{check}: expected {value!r}, got {results.get(check, '(missing)')!r}"
             for check, value in expected.items() if results.get(check) != value] +
            child_environment_problems(name, parent, listing))


if __name__ == "__main__":
    main_of(ENVIRONMENTS, __doc__, run_environment,
            {"--tools": "the directory with KEYS.COM and PROBE.COM"}, name_argument="environment")
