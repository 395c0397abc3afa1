#!/usr/bin/env python3
"""SETUP.COM on real DOS kernels, MS-DOS 4.00 and FreeDOS, each booted in QEMU from a copy of its
boot floppy with an AUTOEXEC.BAT of the scenario's. B: is the distribution floppy or a FAT image
made here, C: a FAT16 disk. Keys are typed through the BIOS keyboard, each once the screen shows
what it answers, or come from a file. After SETUP the AUTOEXEC.BAT records its exit status, its
screen (SAVESCR.COM) and the directory it left current on the results drive, then shows a mark
that ends the wait. Each scenario checks the final screen against its golden screen in
tests/golden/ and what the images hold afterwards, read back with mtools, byte for byte. Each
scenario runs on each kernel: the test names are KERNEL_SCENARIO. Exit status 77: QEMU, mtools
or the boot floppy missing."""

import copy
import tempfile
import time
from pathlib import Path

from dosbox_run import Skip, expect, main_of, recorded_status, status_lines
from dosbox_scenarios import golden_problems, golden_screen, screen_from_video_memory
from fat_images import (COMPANIONS, FLOPPY_FONT_ORDER, PARTITION_START, copying_order, fat_layout, make_floppy,
                        make_real_dos_hard_disk, missing_tools, writable_copy)
from qemu_machine import KERNELS, Machine, boot_floppy_copy, images_folder, missing_qemu, rows_of

DRIVE_PROMPT = "Enter fix drive designator"
DIRECTORY_PROMPT = "Enter directory name"
EXISTS_QUESTION = "Directory already exists"
BAD_DRIVE_QUESTION = "Illegal fix drive name"
BOOTED = "FONTSETUP BOOTED"
ENDED = "FONTSETUP RUN ENDED"
DOS_PROMPT = ("Abort, Retry", "(A)bort")  # MS-DOS's and FreeDOS's critical-error prompts
BATCH_ENDED = "Terminate batch"  # DOS ended SETUP at a break and asks about the batch
DISKETTE_PROMPTS = ("Insert diskette for drive", "Insert diskette in drive")  # MS-DOS's, FreeDOS's
KEY_AGAIN_SECONDS = 3
BOOT_SECONDS = 20
# SETUP can paint over the mark before a poll of the screen sees it: its own texts count too.
BOOT_SIGNS = [BOOTED, "fonts installation", "Installation", ENDED]
BOOTS = 3  # FreeDOS's kernel now and then stops for good while it looks for the disks
STEP_SECONDS = 30
PROMPT_SECONDS = 3
PROMPT_STILL_SECONDS = 0.5
RUN_SECONDS = 120
ANSWERED_RUN_SECONDS = 40  # a run must end this long after the last answer to DOS's prompt
FREEDOS_PROMPT_TRIES = 3
MOST_PROMPTS = 12
FIRST_COPY = "TMSRMN10.SFS"  # the first .SFS file in the order above
MESSAGE_ROWS = (1, 2, 3, 23, 24, 25)  # the title band and the message bar
COPIED_CELL = "░"
BREAK_ROUNDS = 10


def numbered_font(index, size):
    return (f"font {index:02} of a test, ".encode() * (size // 16 + 1))[:size]


class Result:
    def __init__(self, screen, status, current, at_prompt):
        self.screen, self.status, self.current = screen, status, current
        self.at_prompt = at_prompt  # the live screen once DOS's prompt follows the mark


class Run:
    """One scenario on one kernel: the boot floppy, the sample disk's files and the tools."""

    def __init__(self, work, arguments, kernel, extra_fonts=0, font_size=16 << 10):
        self.work, self.arguments, self.kernel = work, arguments, kernel
        self.boot_image = images_folder(arguments.project) / KERNELS[kernel]
        if not self.boot_image.exists():
            raise Skip(f"no boot floppy {self.boot_image} (FONTSETUP_DOS_IMAGES names its folder)")
        self.files = {path.name.upper(): path.read_bytes() for path in Path(arguments.disk).iterdir()}
        for index in range(extra_fonts):
            self.files[f"FONT{index:02}.SFS"] = numbered_font(index, font_size)
        self.order = FLOPPY_FONT_ORDER + sorted(name for name in self.files if name.startswith("FONT")) + COMPANIONS

    def in_folder(self, work):
        """The same run, its images and records made in work."""
        other = copy.copy(self)
        other.work = work
        return other

    # --- the drives ---

    def source_floppy(self, name="b.img"):
        """A floppy with SETUP.COM, then the fonts and the companions, in self.order."""
        floppy = make_floppy(self.work / name)
        floppy.add_file(self.arguments.setup, "SETUP.COM")
        for file_name in self.order:
            floppy.add_bytes(self.files[file_name], file_name, self.work)
        return floppy

    def distribution_floppy(self):
        """A copy of the floppy image the build makes."""
        return writable_copy(self.arguments.floppy, self.work / "b.img")

    def hard_disk(self, with_source=False, **shape):
        """C:, a FAT16 disk; with_source: C:\\DISK holds SETUP.COM and the disk's files."""
        disk = make_real_dos_hard_disk(self.work / "c.img", **shape)
        if with_source:
            disk.add_file(self.arguments.setup, "DISK/SETUP.COM")
            for file_name in self.order:
                disk.add_bytes(self.files[file_name], "DISK/" + file_name, self.work)
        return disk

    # --- the machine ---

    def boot(self, drives, lines, config=None, results="A", read_only=(), blkdebug=None, files=None):
        """Boots with AUTOEXEC.BAT running lines, then recording on the results drive (A: or C:,
        whose image drives names) the exit status, the screen and the current directory; files
        (name -> contents) are put on A: first. Returns the machine once AUTOEXEC.BAT runs."""
        self.results_drive = results
        place = f"{results}:\\"
        autoexec = ["@ECHO OFF", f"ECHO {BOOTED}", *lines,
                    *status_lines(place),
                    f"{place}SAVESCR.COM {place}SCREEN.BIN",
                    f"CD>{place}CWD.TXT",
                    f"ECHO {ENDED}"]
        self.boot_floppy = boot_floppy_copy(self.boot_image, self.work / "a.img", autoexec, config)
        self.results = self.boot_floppy if results == "A" else drives["c"]
        for tool in ("SAVESCR.COM", "ENVDUMP.COM"):
            self.results.add_file(Path(self.arguments.tools) / tool, tool)
        for name, contents in (files or {}).items():
            self.boot_floppy.add_bytes(contents, name, self.work)
        images = {letter: (disk.path if disk is not None else None) for letter, disk in drives.items()}
        images["a"] = self.boot_floppy.path
        rules = {letter: self.blkdebug_rules(letter, rule) for letter, rule in (blkdebug or {}).items()}
        for boot in range(1, BOOTS + 1):
            machine = Machine(self.work, images, read_only=read_only, blkdebug=rules)
            try:
                machine.wait_for(BOOT_SIGNS, BOOT_SECONDS)
                return machine
            except RuntimeError as error:
                machine.close()
                if boot == BOOTS:
                    raise
                print(f"boot {boot}: {error}\nbooted again")

    def blkdebug_rules(self, letter, sectors):
        """A rules file that fails writes to the drive with an I/O error: to the sectors given, or
        every write."""
        path = self.work / f"fail-{letter}.conf"
        # The first write sets the rule off; from then on it fails writes only, never a read.
        rule = '[inject-error]\nevent = "pwritev"\niotype = "write"\nerrno = "5"\n'
        path.write_text("".join(rule + f'sector = "{sector}"\n' for sector in sectors) if sectors else rule)
        return path

    def recorded(self, name, names):
        """DOS creates a line's output file even when the line's IF is false: only text says it ran."""
        return name in names and self.results.read(name).strip() != b""

    def ending(self, machine, timeout=RUN_SECONDS):
        """Waits for the mark after the run; the recorded screen, exit status and current directory."""
        try:
            machine.wait_for(ENDED, timeout, unwanted=[BATCH_ENDED])
        except RuntimeError as error:
            raise RuntimeError(f"{error}\n{machine.keys_waiting()} keys unread in the BIOS buffer, "
                               f"{machine.where()}") from None
        at_prompt = self.prompt_after_mark(machine)
        machine.close()
        names = self.results.names()
        if "SCREEN.BIN" not in names:
            raise RuntimeError("the screen was not saved after SETUP")
        status = recorded_status(lambda name: self.recorded(name, names))
        current = self.results.read("CWD.TXT").decode("ascii", "replace").strip()
        return Result(screen_from_video_memory(self.results.read("SCREEN.BIN")), status, current, at_prompt)

    @staticmethod
    def prompt_after_mark(machine):
        """The screen once the shell's prompt shows below the mark and the screen has stood still
        for PROMPT_STILL_SECONDS (a break left over from SETUP is echoed as ^C there, after the
        prompt or before a new one), or as it stands after PROMPT_SECONDS."""
        deadline = time.monotonic() + PROMPT_SECONDS
        last_text, changed_at = None, time.monotonic()
        while True:
            text = machine.text()
            now = time.monotonic()
            if text != last_text:
                last_text, changed_at = text, now
            prompted = ">" in text[text.rfind(ENDED) + len(ENDED):]
            if (prompted and now - changed_at >= PROMPT_STILL_SECONDS) or now > deadline:
                return text
            time.sleep(0.05)


# --- checks ---

def rows_problems(shown, golden, rows):
    """The differences of the rows named (1-25) from the golden screen, text and attributes."""
    problems = []
    for row in rows:
        if (shown.rows[row - 1], shown.attributes[row - 1]) != (golden.rows[row - 1], golden.attributes[row - 1]):
            problems.append(f"row {row}: {shown.rows[row - 1].rstrip()!r}, golden {golden.rows[row - 1].rstrip()!r}"
                            " (or its colours differ)")
    return problems + ([shown.show()] if problems else [])


def ending_problems(result, golden, values=None, rows=None, status="1"):
    """The screen against the golden screen (every cell and the cursor, or the rows named) and the
    exit status."""
    expected = golden_screen(golden, **(values or {}))
    problems = rows_problems(result.screen, expected, rows) if rows else \
        golden_problems(result.screen, expected, "DOS")
    expect(result.status == status, f"exit status {result.status}, {status} expected", problems)
    expect("^C" not in result.at_prompt, f"DOS echoed a break after SETUP:\n{rows_of(result.at_prompt)}", problems)
    return problems


def whole_files_problems(run, disk, directory, complete):
    """Every file in directory must be the disk's own, byte for byte (a new file that did not
    arrive whole is deleted); complete: every file there, in the order they were copied."""
    problems = []
    names = [name.split("/")[-1] for name in disk.names(directory)]
    for name in names:
        if name not in run.files:
            problems.append(f"{directory} holds {name}, no file of the disk")
        elif disk.read(f"{directory}/{name}") != run.files[name]:
            problems.append(f"{directory}\\{name} is not the disk's file (damaged or cut short)")
    if complete:
        expect(names == copying_order(run.order), f"{directory} holds {names}", problems)
    return problems


def nothing_made_problems(disk, before):
    names = disk.names()
    return [] if names == before else [f"the target holds {names}, not {before}"]


# --- scenarios ---

def defaults_floppy_to_hard_disk(run):
    """The distribution floppy in B:, `B:` then `SETUP`, Enter, Enter: every file on C:\\KFONT."""
    disk = run.hard_disk()
    run.order = sorted(run.files)  # the build puts the files on in their names' order
    with run.boot({"b": run.distribution_floppy(), "c": disk}, ["B:", "SETUP"]) as machine:
        type_steps(machine, DEFAULTS)
        result = run.ending(machine)
    problems = ending_problems(result, "completion")
    expect(result.current == "C:\\KFONT", f"current directory {result.current}", problems)
    return problems + whole_files_problems(run, disk, "KFONT", complete=True)


def keys_file(run, keys, golden, installed_into=None):
    """SETUP <A:\\KEYS.TXT: keys read from the file, every key Esc at its end."""
    disk = run.hard_disk()
    with run.boot({"b": run.source_floppy(), "c": disk}, ["C:", "B:\\SETUP <A:\\KEYS.TXT"],
                  files={"KEYS.TXT": keys}) as machine:
        result = run.ending(machine)
    problems = ending_problems(result, golden)
    if installed_into:
        problems += whole_files_problems(run, disk, installed_into, complete=True)
    else:
        problems += nothing_made_problems(disk, [])
    return problems


def keys_from_file(run):
    """Enter, five Del over KFONT, NEW, Left (an extended key: NUL and its scan code), Enter."""
    return keys_file(run, b"\r" + b"\x00S" * 5 + b"NEW\x00K\r", "completion", installed_into="NEW")


def keys_from_file_then_end(run):
    """Only Enter in the file: the end of the file is Esc at the directory prompt."""
    return keys_file(run, b"\r", "aborted")


def setup_with_nul_input(run):
    """SETUP <NUL: NUL is a device but not the console; its end is Esc at the drive prompt."""
    disk = run.hard_disk()
    with run.boot({"b": run.source_floppy(), "c": disk}, ["C:", "B:\\SETUP <NUL"]) as machine:
        result = run.ending(machine, timeout=STEP_SECONDS)
    return ending_problems(result, "aborted") + nothing_made_problems(disk, [])


def type_steps(machine, steps):
    """steps: (the text to wait for on the screen, the keys to type once it shows)."""
    for wanted, keys in steps:
        machine.wait_for(wanted, STEP_SECONDS)
        machine.type(keys)


DEFAULTS = [(DRIVE_PROMPT, ["\r"]), (DIRECTORY_PROMPT, ["\r"])]
ONTO_B = [(DRIVE_PROMPT, ["b", "\r"]), (DIRECTORY_PROMPT, ["\r"])]
INTO_EXISTING = DEFAULTS + [(EXISTS_QUESTION, ["i"])]


def typed_run(run, steps, golden, existing=(), installed_into=None, question=None):
    """B: the source floppy, C: a FAT16 disk with the directories existing; the keys of steps.
    question: the golden screen of the question the steps end at, compared there before Q."""
    disk = run.hard_disk()
    for directory in existing:
        disk.make_directory(directory)
    problems = []
    with run.boot({"b": run.source_floppy(), "c": disk}, ["C:", "B:\\SETUP"]) as machine:
        type_steps(machine, steps)
        if question:
            problems += golden_problems(screen_from_video_memory(machine.screen_bytes()), golden_screen(question),
                                        "DOS")
            machine.type(["q"])
        result = run.ending(machine, RUN_SECONDS if installed_into else STEP_SECONDS)
    problems += ending_problems(result, golden)
    if installed_into:
        problems += whole_files_problems(run, disk, installed_into, complete=True)
    else:
        problems += nothing_made_problems(disk, list(existing))
    return problems


# name: (steps, the golden screen of the ending, directories made on C: first, the directory that
# ends up holding every file, the golden screen of the question the steps end at)
TYPED = {
    "existing_directory_install": (INTO_EXISTING, "completion", ("KFONT",), "KFONT", None),
    "existing_directory_question": (DEFAULTS + [(EXISTS_QUESTION, [])], "aborted", ("KFONT",), None,
                                    "directory_exists_question"),
    "existing_directory_quit": (DEFAULTS + [(EXISTS_QUESTION, ["q"])], "aborted", ("KFONT",), None, None),
    "escape_at_drive": ([(DRIVE_PROMPT, ["esc"])], "aborted", (), None, None),
    "escape_at_directory": ([(DRIVE_PROMPT, ["\r"]), (DIRECTORY_PROMPT, ["esc"])], "aborted", (), None, None),
    # D: does not exist: the question, any other key to try again, then D again.
    "bad_drive_question": ([(DRIVE_PROMPT, ["d", "\r"]), (BAD_DRIVE_QUESTION, ["x"]), (DRIVE_PROMPT, ["d", "\r"]),
                            (BAD_DRIVE_QUESTION, [])], "aborted", (), None, "bad_drive_question"),
    "bad_drive_then_quit": ([(DRIVE_PROMPT, ["d", "\r"]), (BAD_DRIVE_QUESTION, ["q"])], "aborted", (), None, None),
    # Ctrl-C and Ctrl-Break while a key is awaited: Esc at a field, Q at a question.
    "ctrl_c_at_drive": ([(DRIVE_PROMPT, ["ctrl-c"])], "aborted", (), None, None),
    "ctrl_break_at_drive": ([(DRIVE_PROMPT, ["ctrl-pause"])], "aborted", (), None, None),
    "ctrl_c_at_directory": ([(DRIVE_PROMPT, ["\r"]), (DIRECTORY_PROMPT, ["ctrl-c"])], "aborted", (), None, None),
    "ctrl_c_at_question": (DEFAULTS + [(EXISTS_QUESTION, ["ctrl-c"])], "aborted", ("KFONT",), None, None),
    "ctrl_break_at_question": ([(DRIVE_PROMPT, ["d", "\r"]), (BAD_DRIVE_QUESTION, ["ctrl-pause"])],
                               "aborted", (), None, None),
}


def typed_scenario(name):
    steps, golden, existing, installed_into, question = TYPED[name]
    return lambda run: typed_run(run, steps, golden, existing, installed_into, question)


# --- breaks during the copies ---

def copied_cells(text):
    return text.count(COPIED_CELL)


def break_during_copies(run, key, rounds):
    """Key (Ctrl-C or Ctrl-Break) once the bar shows 1, 2, ... files copied, a little later each
    time within a copy: every round must end on the abort screen, with only whole files left."""
    problems = []
    failed = 0
    source = run.source_floppy()
    for round_number in range(1, rounds + 1):
        round_work = run.work / f"round{round_number}"
        round_work.mkdir()
        round_run = run.in_folder(round_work)
        floppy = writable_copy(source.path, round_work / "b.img")
        disk = round_run.hard_disk()
        with round_run.boot({"b": floppy, "c": disk}, ["C:", "B:\\SETUP"]) as machine:
            type_steps(machine, DEFAULTS)
            deadline = time.monotonic() + RUN_SECONDS
            while copied_cells(machine.text()) < round_number and time.monotonic() < deadline:
                time.sleep(0.02)
            time.sleep(0.04 * (round_number % 4))  # lands at another point of the child's copy
            machine.type([key])
            result = round_run.ending(machine)
        round_problems = ending_problems(result, "aborted") + whole_files_problems(round_run, disk, "KFONT", False)
        left = len(disk.names("KFONT"))
        if left >= len(run.files):
            round_problems.append("every file was copied")
        if round_problems and not problems:
            problems += round_problems  # the first failing round in full, the others in a line
        shown = " / ".join(row.strip() for row in result.screen.rows if row.strip())[:160]
        print(f"round {round_number}: {key} after {round_number} copies: {left} files in KFONT, exit status "
              f"{result.status}, {'the abort screen' if not round_problems else 'FAILED: ' + shown}")
        failed += bool(round_problems)
    if failed:
        problems.append(f"{failed} of {rounds} rounds did not end on the abort screen with only whole files")
    return problems


# --- critical errors: write-protected, no diskette, failing writes ---

def prompts_shown(text, prompts):
    return sum(text.count(prompt) for prompt in prompts)


class PromptStall(RuntimeError):
    """DOS took the answer to its prompt and then went on waiting for a key that never arrives."""


def answer_dos_prompts(machine, answer, endings, before_answer=None, prompts=DOS_PROMPT, most=MOST_PROMPTS):
    """Answers each of DOS's prompts (critical-error prompts, or those texts prompts) with answer,
    before_answer() first when given, until the screen shows one of endings; returns how many
    prompts there were. A prompt is new when more of them show than before the answer, or when
    one shows after the screen had none. An answer typed while DOS empties its keyboard buffer is
    lost: typed again when the screen has not changed for KEY_AGAIN_SECONDS. Raises when no prompt
    shows, after most prompts, or when neither a prompt nor an ending follows an answer within
    ANSWERED_RUN_SECONDS."""
    machine.wait_for(prompts, STEP_SECONDS)
    answered = 0
    while True:
        answered += 1
        if answered > most:
            raise RuntimeError(f"DOS asked more than {most} times:\n{rows_of(machine.text())}")
        if before_answer:
            before_answer()
        before = machine.text()
        seen = prompts_shown(before, prompts)
        key = answer(before) if callable(answer) else answer
        machine.type([key])
        typed_at = time.monotonic()
        deadline = typed_at + ANSWERED_RUN_SECONDS
        gone = False
        # The screen as last seen, and when it last changed: a prompt still being written when the
        # key went in changes the screen after it, and DOS may then empty the buffer first.
        last_text, changed_at = before, typed_at
        while True:
            text = machine.text()
            if text != last_text:
                last_text, changed_at = text, time.monotonic()
            if any(ending in text for ending in endings):
                return answered
            shown = prompts_shown(text, prompts)
            gone = gone or shown == 0
            if shown > seen or (gone and shown > 0):
                break
            now = time.monotonic()
            if now - max(typed_at, changed_at) > KEY_AGAIN_SECONDS:
                machine.type([key])
                typed_at = now
            if now > deadline:
                raise PromptStall(f"{ANSWERED_RUN_SECONDS} s after {key!r} to DOS's prompt, {machine.keys_waiting()} "
                                  f"keys unread in the BIOS buffer, {machine.where()}:\n{rows_of(text)}")
            time.sleep(0.02)


RUN_ENDINGS = [ENDED, "ERROR!", "Installation", BATCH_ENDED]


def answered_run(run, drives, lines, steps, answer, read_only=(), blkdebug=None, before_answer=None):
    """A run whose steps lead to DOS's prompts, each answered with answer (before_answer()
    first); the result, which must follow within ANSWERED_RUN_SECONDS of the last answer."""
    with run.boot(drives, lines, read_only=read_only, blkdebug=blkdebug) as machine:
        type_steps(machine, steps)
        answer_after = (lambda: before_answer(machine)) if before_answer else None
        prompts = answer_dos_prompts(machine, answer, RUN_ENDINGS, before_answer=answer_after)
        result = run.ending(machine, timeout=ANSWERED_RUN_SECONDS)
    print(f"DOS's prompt showed {prompts} times")
    return result


def onto_floppy_b(run, floppy, steps, answer, read_only=False, before_answer=None):
    """SETUP from C:\\DISK onto B:, DOS's prompts answered with answer."""
    drives = {"b": floppy, "c": run.hard_disk(with_source=True)}
    return answered_run(run, drives, ["C:", "CD \\DISK", "SETUP"], steps, answer,
                        read_only=("b",) if read_only else (), before_answer=before_answer)


def write_protected_with_directory(run):
    """B: write-protected with B:\\KFONT, I at the question, DOS's prompt answered A: the first
    file is named, nothing is left on B:."""
    floppy = make_floppy(run.work / "b.img", "TARGET")
    floppy.make_directory("KFONT")
    result = onto_floppy_b(run, floppy, ONTO_B + [(EXISTS_QUESTION, ["i"])], "a", read_only=True)
    return (ending_problems(result, "file_not_copied", {"FILE": FIRST_COPY}, rows=MESSAGE_ROWS) +
            nothing_made_problems(floppy, ["KFONT"]) + whole_files_problems(run, floppy, "KFONT", False))


def write_protected_without_directory(run):
    """B: write-protected and empty: DOS's prompt at the directory SETUP makes, answered A."""
    floppy = make_floppy(run.work / "b.img", "TARGET")
    result = onto_floppy_b(run, floppy, ONTO_B, "a", read_only=True)
    return (ending_problems(result, "cannot_create_directory", {"PATH": "B:\\KFONT"}, rows=MESSAGE_ROWS) +
            nothing_made_problems(floppy, []))


def retry_after_write_protection_removed(run):
    """B: write-protected with B:\\KFONT, I at the question; at DOS's prompt the protection is
    taken off (the same diskette, writable again) and the answer is R: every file arrives."""
    floppy = make_floppy(run.work / "b.img", "TARGET")
    floppy.make_directory("KFONT")
    result = onto_floppy_b(run, floppy, ONTO_B + [(EXISTS_QUESTION, ["i"])], "r", read_only=True,
                           before_answer=lambda machine: machine.make_writable("b"))
    return ending_problems(result, "completion") + whole_files_problems(run, floppy, "KFONT", complete=True)


class NoDiskette:
    path = None


def no_diskette(answer):
    """B: a drive with no diskette: DOS's prompts answered with answer end on the directory."""
    def scenario(run):
        result = onto_floppy_b(run, NoDiskette(), ONTO_B, answer)
        return ending_problems(result, "cannot_create_directory", {"PATH": "B:\\KFONT"}, rows=MESSAGE_ROWS)
    return scenario


def first_file_sectors(disk):
    """The sectors of the first cluster after the one that C:\\KFONT holds (cluster 2): where DOS
    puts the first copy's data."""
    layout = fat_layout(disk.path, PARTITION_START)
    data, per_cluster = PARTITION_START + layout.data_start, layout.sectors_per_cluster
    return list(range(data + per_cluster, data + 2 * per_cluster))


def run_on_failing_disk(run, answer, sectors):
    """C:\\KFONT exists on a disk whose writes fail with an I/O error (to the sectors given, or
    every write); I at the question; each of DOS's prompts answered with answer."""
    disk = run.hard_disk()
    disk.make_directory("KFONT")
    failing = {"c": sectors(disk) if sectors else []}
    result = answered_run(run, {"b": run.source_floppy(), "c": disk}, ["C:", "B:\\SETUP"], INTO_EXISTING,
                          answer, blkdebug=failing)
    return result, disk


def failing_writes(answer):
    """Every write fails: the first file is named, no file is left but whole ones."""
    def scenario(run):
        result, disk = run_on_failing_disk(run, answer, None)
        return (ending_problems(result, "file_not_copied", {"FILE": FIRST_COPY}, rows=MESSAGE_ROWS) +
                whole_files_problems(run, disk, "KFONT", complete=False))
    return scenario


def ignore_where_offered(screen):
    """I where the last prompt on the screen offers Ignore, else F (DOS offers no Ignore for a
    write to its own areas)."""
    last = [line for line in screen_lines(screen) if any(prompt in line for prompt in DOS_PROMPT)][-1]
    return "i" if "gnore" in last else "f"


def screen_lines(text):
    return [text[row * 80:(row + 1) * 80] for row in range(25)]


def failing_data_write_ignored(run):
    """The first copy's data cannot be written; Ignore is the answer where DOS offers it, else
    Fail. FreeDOS offers Ignore and then tells COPY that the write went well: the first file has
    its size and the sector's old bytes, which no size check can see, so the run completes, every
    other file whole. MS-DOS 4.00 meets a later write that fails too and offers no Ignore there:
    the first file is named and deleted."""
    result, disk = run_on_failing_disk(run, ignore_where_offered, first_file_sectors)
    if run.kernel == "msdos4":
        return (ending_problems(result, "file_not_copied", {"FILE": FIRST_COPY}, rows=MESSAGE_ROWS) +
                whole_files_problems(run, disk, "KFONT", complete=False))
    problems = ending_problems(result, "completion")
    names = [name.split("/")[-1] for name in disk.names("KFONT")]
    expect(names == copying_order(run.order), f"KFONT holds {names}", problems)
    if names:
        first = disk.read("KFONT/" + names[0])
        expect(len(first) == len(run.files[names[0]]), f"KFONT\\{names[0]} holds {len(first)} bytes", problems)
    for name in names[1:]:
        expect(disk.read("KFONT/" + name) == run.files.get(name), f"KFONT\\{name} is not the disk's", problems)
    return problems


# --- room, counts, interpreters, drives, environment ---

def full_floppy(run):
    """B: holds too little room for the disk: refused before any copy, nothing made there."""
    floppy = make_floppy(run.work / "b.img", "TARGET")
    floppy.fill_until_free(sum(len(contents) for contents in run.files.values()) // 2, run.work)
    disk = run.hard_disk(with_source=True)
    with run.boot({"b": floppy, "c": disk}, ["C:", "CD \\DISK", "SETUP"]) as machine:
        type_steps(machine, ONTO_B)
        result = run.ending(machine)
    return (ending_problems(result, "not_enough_space", {"TARGET": "B:\\KFONT", "DRIVE": "B:"},
                            rows=MESSAGE_ROWS + (5,)) +
            nothing_made_problems(floppy, ["FILLER.BIN"]))


def too_many_fonts(run):
    """73 font files: refused right after the companions are found."""
    disk = run.hard_disk()
    with run.boot({"b": run.source_floppy(), "c": disk}, ["C:", "B:\\SETUP"]) as machine:
        result = run.ending(machine)
    return ending_problems(result, "too_many_fonts") + nothing_made_problems(disk, [])


def interpreter_run(run, lines, golden, installed):
    """SETUP from C:\\DISK onto C:\\KFONT after lines (SET lines), Enter, Enter."""
    disk = run.hard_disk(with_source=True)
    with run.boot({"c": disk}, ["C:", "CD \\DISK", *lines, "SETUP", "SET COMSPEC=A:\\COMMAND.COM"]) as machine:
        type_steps(machine, DEFAULTS)
        result = run.ending(machine)
    problems = ending_problems(result, golden)
    if installed:
        return problems + whole_files_problems(run, disk, "KFONT", complete=True)
    return problems + nothing_made_problems(disk, ["DISK"])


def interpreter_on_floppy(run):
    """COMSPEC names A:\\COMMAND.COM and no PATH: every child is loaded from the floppy A:."""
    return interpreter_run(run, ["SET COMSPEC=A:\\COMMAND.COM", "SET PATH="], "completion", True)


def no_interpreter(run):
    """COMSPEC unset, no PATH, no COMMAND.COM in C:\\DISK: the interpreter is named, nothing made."""
    return interpreter_run(run, ["SET COMSPEC=", "SET PATH="], "cannot_run_interpreter", False)


def one_floppy_drive(run):
    """A PC with one floppy drive: B: is A: again. SETUP from C:\\DISK onto B:; DOS asks for
    each drive's diskette in turn (A: holds the interpreter), each prompt answered with Enter."""
    disk = run.hard_disk(with_source=True)
    with run.boot({"c": disk}, ["C:", "CD \\DISK", "SETUP"], results="C") as machine:
        type_steps(machine, ONTO_B)
        prompts = answer_dos_prompts(machine, "\r", [ENDED, BATCH_ENDED], prompts=DISKETTE_PROMPTS,
                                     most=2 * len(run.files) + 8)
        result = run.ending(machine)
    print(f"DOS asked for a diskette {prompts} times")
    # The batch lines after SETUP ask for A:'s diskette again, from the row below the completion line.
    problems = ending_problems(result, "completion", rows=(1,))
    return problems + whole_files_problems(run, run.boot_floppy, "KFONT", complete=True)


ENVIRONMENT_VARIABLES = 30


def large_environment(run):
    """CONFIG.SYS gives the shell 4 KB of environment, AUTOEXEC.BAT fills it past 1024 bytes;
    COMSPEC names ENVDUMP.COM, which records each child's environment: the last one must hold
    every variable and COPYCMD=/Y."""
    values = {f"FILL{index:02}": f"{index:02}" * 20 for index in range(ENVIRONMENT_VARIABLES)}
    config = ["FILES=20", "BUFFERS=20", "SHELL=A:\\COMMAND.COM A:\\ /E:4096 /P"]
    lines = [f"SET {name}={value}" for name, value in values.items()] + ["SET COMSPEC=A:\\ENVDUMP.COM"]
    disk = run.hard_disk()
    with run.boot({"b": run.source_floppy(), "c": disk}, ["C:", *lines, "B:\\SETUP", ], config=config) as machine:
        type_steps(machine, DEFAULTS)
        result = run.ending(machine)
    problems = ending_problems(result, "completion") + whole_files_problems(run, disk, "KFONT", complete=True)
    names = run.boot_floppy.names()
    if "CHILDENV.BIN" not in names:
        return problems + ["no child recorded its environment"]
    strings = run.boot_floppy.read("CHILDENV.BIN").split(b"\0")
    expect(sum(len(s) + 1 for s in strings) > 1024, "the child's environment holds 1024 bytes or less", problems)
    for name, value in values.items():
        expect(f"{name}={value}".encode() in strings, f"the child's environment lacks {name}", problems)
    expect(b"COPYCMD=/Y" in strings, "the child's environment lacks COPYCMD=/Y", problems)
    return problems


SCENARIOS = {
    "defaults_floppy_to_hard_disk": (defaults_floppy_to_hard_disk, 0),
    "keys_from_file": (keys_from_file, 0),
    "keys_from_file_then_end": (keys_from_file_then_end, 0),
    **{name: (typed_scenario(name), 0) for name in TYPED},
    "ctrl_c_during_copies": (lambda run: break_during_copies(run, "ctrl-c", BREAK_ROUNDS), 31),
    "ctrl_break_during_copies": (lambda run: break_during_copies(run, "ctrl-pause", 3), 31),
    "write_protected_with_directory": (write_protected_with_directory, 0),
    "write_protected_without_directory": (write_protected_without_directory, 0),
    "no_diskette_fail": (no_diskette("f"), 0),
    "no_diskette_abort": (no_diskette("a"), 0),
    "failing_writes_abort": (failing_writes("a"), 0),
    "failing_writes_fail": (failing_writes("f"), 0),
    "failing_data_write_ignore": (failing_data_write_ignored, 0),
    "write_protection_removed_retry": (retry_after_write_protection_removed, 0),
    "full_floppy": (full_floppy, 0),
    "too_many_fonts": (too_many_fonts, 68),
    "interpreter_on_floppy": (interpreter_on_floppy, 0),
    "no_interpreter": (no_interpreter, 0),
    "setup_with_nul_input": (setup_with_nul_input, 0),
    "one_floppy_drive": (one_floppy_drive, 0),
    "large_environment": (large_environment, 0),
}

NAMES = {f"{kernel}_{scenario}": (kernel, scenario) for kernel in KERNELS for scenario in SCENARIOS}


def run_scenario(arguments, name):
    if missing_tools():
        raise Skip("not installed: " + ", ".join(missing_tools()))
    kernel, scenario_name = NAMES[name]
    if scenario_name == "defaults_floppy_to_hard_disk" and not arguments.floppy:
        raise Skip("the build made no floppy image (mtools missing at configure time)")
    scenario, extra_fonts = SCENARIOS[scenario_name]
    # FreeDOS now and then takes the answer to its own prompt and waits on in its key read, the
    # keyboard's interrupts unheard (seen with SETUP.COM of every version): that run is tried
    # again on a fresh boot, as a boot that stops is; MS-DOS never showed it.
    tries = FREEDOS_PROMPT_TRIES if kernel == "freedos" else 1
    for attempt in range(1, tries + 1):
        with tempfile.TemporaryDirectory(prefix=f"qemu-{name}-") as temporary:
            try:
                return scenario(Run(Path(temporary), arguments, kernel, extra_fonts))
            except PromptStall as stall:
                if attempt == tries:
                    raise
                print(f"try {attempt} stalled at DOS's prompt, tried again: {str(stall).splitlines()[0]}")


if __name__ == "__main__":
    main_of(NAMES, __doc__, run_scenario, {
        "--setup": "SETUP.COM",
        "--tools": "the directory with SAVESCR.COM and ENVDUMP.COM",
        "--disk": "the distribution disk's files",
        "--project": "the project's source folder, beside which shared/dos-images lies",
    }, optional={"--floppy": "the distribution floppy image of the build"}, missing_platform=missing_qemu)
