"""fontsetup in a pane of a private tmux server, driven the way a person uses it: keys typed with
send-keys, the screen read back with capture-pane. Every session has its own server socket and
scratch directory, so sessions run side by side under ctest -j and need no terminal of their own."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these tests
WAIT_SECONDS = 5.0
POLL_SECONDS = 0.005
AFTER_EXIT_MARK = "after-exit"
UTF8_LOCALE = "C.UTF-8"

# ANSI colour numbers (0-7) of the PC's colours 0-7; the bright PC colours 8-15 are these + 8.
ANSI_OF_PC_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]
PC_OF_ANSI_COLOUR = [ANSI_OF_PC_COLOUR.index(ansi) for ansi in range(8)]

# What the pane runs: fontsetup under the wanted terminal type and locale, between two notes of
# the terminal modes (stty -a); once it has ended, what a shell would do next: note the exit
# status and print a mark at the cursor, in whatever colours are then in force; then wait
# for the pane to close (cat ends when its terminal goes away), or run what `then` says.
PRELUDE = """\
export TERM={term}
export LANG={lang}
unset LC_ALL LC_CTYPE LC_MESSAGES TMUX NO_COLOR
{exports}
cd {cwd}
"""
FONTSETUP = """sh -c 'echo $$ > {pid_file}; exec "$@"' fontsetup {command} 2> {stderr_file}"""
RUN_SCRIPT = PRELUDE + """\
trap : INT TERM HUP
stty -a > {stty_file}.before
""" + FONTSETUP + """
echo $? > {status_file}.new && mv {status_file}.new {status_file}
trap - INT TERM HUP
stty -a > {stty_file}
printf '{mark}'
exec {then}
"""

# A shell that reads the pane's keys as commands after the run, with line editing (so a
# carriage return typed before it started ends a line): prompt "$ ", nothing of the user's own.
READING_SHELL = "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"

# Instead of the run: a shell with job control, in which the test types the command line
# (PaneRun.command_line) itself.
JOB_CONTROL_SCRIPT = PRELUDE + """\
stty -a > {stty_file}.before
exec env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i
"""


def skip_without_tmux():
    """True, after saying so, when tmux is not installed."""
    if shutil.which("tmux") is not None:
        return False
    print("tmux is not installed (Debian package tmux)")
    return True


class Cell:
    """One character cell of the pane: its text and its colours as ANSI numbers 0-15, or None
    for the terminal's default colour."""

    def __init__(self, character, foreground, background, reverse=False):
        self.character = character
        self.foreground = foreground
        self.background = background
        self.reverse = reverse

    def pc_attribute(self):
        """The PC attribute byte that gives these colours ("1F": bright white on blue), or
        "--" when either colour is the terminal's default."""
        if self.foreground is None or self.background is None or self.background > 7:
            return "--"
        text = PC_OF_ANSI_COLOUR[self.foreground & 7] + (self.foreground & 8)
        return "%X%X" % (PC_OF_ANSI_COLOUR[self.background], text)


def apply_sgr(parameters, colours):
    """Applies one SGR sequence's parameters to colours, [foreground, background, reverse]."""
    numbers = [int(part) if part else 0 for part in parameters.split(";")] if parameters else [0]
    index = 0
    while index < len(numbers):
        number = numbers[index]
        if number == 0:
            colours[:] = [None, None, False]
        elif number in (7, 27):
            colours[2] = number == 7
        elif 30 <= number <= 37 or 40 <= number <= 47:
            colours[number >= 40] = number % 10
        elif 90 <= number <= 97 or 100 <= number <= 107:
            colours[number >= 100] = number % 10 + 8
        elif number in (39, 49):
            colours[number == 49] = None
        elif number in (38, 48) and index + 1 < len(numbers):
            if numbers[index + 1] == 5 and index + 2 < len(numbers):
                colours[number == 48] = numbers[index + 2]
                index += 2
            elif numbers[index + 1] == 2:
                colours[number == 48] = ("rgb", tuple(numbers[index + 2:index + 5]))
                index += 4
        index += 1


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_captured_line(line, width, colours):
    """The cells of one line of `capture-pane -e -N` output, padded to width. colours: the
    [foreground, background] in force at its start (tmux does not repeat them on each line),
    updated to those at its end. tmux leaves out the cells at the end of a line that it holds
    as never written, in the terminal's own colours: the padding is such cells."""
    cells = []
    position = 0
    for match in SGR.finditer(line):
        for character in line[position:match.start()]:
            cells.append(Cell(character, *colours))
        apply_sgr(match.group(1), colours)
        position = match.end()
    for character in line[position:]:
        cells.append(Cell(character, *colours))
    while len(cells) < width:
        cells.append(Cell(" ", None, None))
    return cells[:width]


class PaneRun:
    """One run of fontsetup in a detached pane of its own tmux server. Use it with `with`."""

    # The terminal type is the one tmux gives its own panes. Its entry claims no bce, rightly for
    # what a test reads: capture-pane leaves out the cells an erase filled, colours and all.
    def __init__(self, binary, arguments=(), width=80, height=25, term="tmux-256color",
                 lang=UTF8_LOCALE, drive_c=None, environment=None, then="cat > /dev/null",
                 job_control=False):
        self.width = width
        self.height = height
        self.work = tempfile.mkdtemp(prefix="fontsetup-tmux-")
        self.drive_c = drive_c or os.path.join(self.work, "c")
        os.makedirs(self.drive_c, exist_ok=True)
        self.socket = "fontsetup-%d-%s" % (os.getpid(), uuid.uuid4().hex[:12])
        self.pid_file = os.path.join(self.work, "pid")
        self.status_file = os.path.join(self.work, "status")
        self.stty_file = os.path.join(self.work, "stty")
        self.stderr_file = os.path.join(self.work, "stderr")
        script = os.path.join(self.work, "run.sh")
        fields = dict(
            term=shlex.quote(term), lang=shlex.quote(lang), cwd=shlex.quote(self.drive_c),
            pid_file=shlex.quote(self.pid_file), status_file=shlex.quote(self.status_file),
            stderr_file=shlex.quote(self.stderr_file), stty_file=shlex.quote(self.stty_file),
            command=" ".join(shlex.quote(part) for part in [binary, *arguments]),
            mark=AFTER_EXIT_MARK, then=then,
            exports="\n".join("export %s=%s" % (name, shlex.quote(value))
                              for name, value in (environment or {}).items()))
        self.command_line = FONTSETUP.format(**fields)
        with open(script, "w") as out:
            out.write((JOB_CONTROL_SCRIPT if job_control else RUN_SCRIPT).format(**fields))
        self.socket_path = None
        self.pane_pid = None
        try:
            self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "sh " + shlex.quote(script))
            self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()
            self.pane_pid = int(self.tmux("display-message", "-p", "#{pane_pid}"))
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        self.end_program()
        self.end_pane_processes()
        subprocess.run(self.tmux_command("kill-server"), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        if self.socket_path:  # the server leaves its socket behind
            try:
                os.unlink(self.socket_path)
            except FileNotFoundError:
                pass
        shutil.rmtree(self.work, ignore_errors=True)

    def end_program(self):
        """Kills fontsetup itself, which a shell with job control runs in a process group of its own."""
        try:
            with open(self.pid_file) as pid:
                program = int(pid.read())
            with open("/proc/%d/cmdline" % program, "rb") as command:
                if b"fontsetup" in command.read():
                    os.kill(program, signal.SIGKILL)
        except (FileNotFoundError, ValueError, ProcessLookupError):
            pass

    def end_pane_processes(self):
        """Kills what still runs in the pane (its shell leads one process group: no job control)
        and waits for it, so nothing writes into the scratch directory while it is removed."""
        if self.pane_pid is None:
            return
        try:
            os.killpg(self.pane_pid, signal.SIGKILL)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            try:
                os.killpg(self.pane_pid, 0)
            except ProcessLookupError:
                return
            time.sleep(POLL_SECONDS)

    def tmux_command(self, *arguments):
        return ["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *arguments]

    def tmux(self, *arguments):
        environment = {name: value for name, value in os.environ.items() if name != "TMUX"}
        environment["LANG"] = UTF8_LOCALE
        environment.pop("LC_ALL", None)
        done = subprocess.run(self.tmux_command(*arguments), env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, check=False)
        if done.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (" ".join(arguments), done.stderr.decode()))
        return done.stdout.decode("utf-8", "replace")

    # --- typing ---

    def keys(self, *names):
        """Presses the named keys (tmux key names: Enter, Escape, Left, IC, DC, BSpace, C-c, or
        single characters), all in one send-keys call, so they arrive as fast as tmux writes."""
        self.tmux("send-keys", *names)

    def type_text(self, text):
        self.tmux("send-keys", "-l", text)

    # --- reading the pane ---

    def rows(self):
        """The pane's text, one string of `width` characters a row."""
        lines = self.tmux("capture-pane", "-p", "-N").split("\n")[:self.height]
        lines += [""] * (self.height - len(lines))
        return [line.ljust(self.width)[:self.width] for line in lines]

    def cells(self):
        """The pane's cells with their colours, rows[r - 1][c - 1] for row r, column c."""
        lines = self.tmux("capture-pane", "-p", "-e", "-N").split("\n")[:self.height]
        lines += [""] * (self.height - len(lines))
        colours = [None, None, False]
        return [parse_captured_line(line, self.width, colours) for line in lines]

    def row_text(self, row, first=1, last=None):
        """The text of row `row`, columns first to last (all counted from 1)."""
        return self.rows()[row - 1][first - 1:last or self.width]

    def cursor(self):
        """(row, column, visible) of the pane's cursor, counted from 1."""
        x, y, flag = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def pane_terminal(self):
        return self.tmux("display-message", "-p", "#{pane_tty}").strip()

    def resize(self, width, height):
        self.tmux("resize-window", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def screen_text(self):
        return "\n".join("%2d|%s|" % (number, line) for number, line in enumerate(self.rows(), 1))

    # --- waiting ---

    def wait_until(self, condition, what, timeout=WAIT_SECONDS):
        """Polls condition() until it is true; fails with what and the pane's screen after timeout.
        Returns the seconds it took."""
        start = time.monotonic()
        while True:
            if condition():
                return time.monotonic() - start
            if time.monotonic() - start > timeout:
                raise AssertionError("waited %.1f s for %s; the pane shows:\n%s\nstderr: %s"
                                     % (timeout, what, self.screen_text(), self.stderr()))
            time.sleep(POLL_SECONDS)

    def wait_for_text(self, text, row=None, timeout=WAIT_SECONDS):
        """Waits until text shows on row (any row when None); returns the seconds it took."""
        def shown():
            lines = self.rows()
            return any(text in line for line in (lines if row is None else [lines[row - 1]]))
        return self.wait_until(shown, repr(text) + ("" if row is None else " on row %d" % row), timeout)

    def wait_for_exit(self, timeout=WAIT_SECONDS):
        """Waits until fontsetup has ended and the pane's shell part has printed its mark;
        returns the exit status as the shell saw it (128 + N after signal N)."""
        self.wait_until(lambda: os.path.exists(self.status_file) and os.path.exists(self.stty_file)
                        and AFTER_EXIT_MARK in "".join(self.rows()), "fontsetup to end", timeout)
        with open(self.status_file) as status:
            return int(status.read())

    def program_pid(self):
        self.wait_until(lambda: os.path.exists(self.pid_file) and os.path.getsize(self.pid_file) > 0,
                        "the pid of fontsetup")
        with open(self.pid_file) as pid:
            return int(pid.read())

    def stderr(self):
        try:
            with open(self.stderr_file) as err:
                return err.read()
        except FileNotFoundError:
            return ""

    def terminal_modes(self, when="after"):
        """The words of `stty -a` run in the pane "before" fontsetup started or "after" it ended."""
        with open(self.stty_file + (".before" if when == "before" else "")) as modes:
            return modes.read().replace(";", " ").split()

    def mode_flags(self):
        """tmux's view of the pane's modes: cursor_flag (cursor shown), keypad_flag,
        keypad_cursor_flag (application keypad and cursor keys) and alternate_on, as 0 or 1."""
        names = ["cursor_flag", "keypad_flag", "keypad_cursor_flag", "alternate_on"]
        values = self.tmux("display-message", "-p", " ".join("#{%s}" % name for name in names)).split()
        return dict(zip(names, (int(value or 0) for value in values)))


def attribute_row(cells, row, first=1, last=80):
    """The PC attributes of row `row`, columns first to last, as a list of "1F"-style strings."""
    return [cell.pc_attribute() for cell in cells[row - 1][first - 1:last]]


def run_scenarios(scenarios, description):
    """The command line of a test file: --binary PATH --disk DIR [--build DIR] NAME. Runs the
    scenario NAME with a dict of these settings; 0 when it passes, 1 with the problem when not."""
    import argparse
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--disk", required=True)
    parser.add_argument("--build")
    parser.add_argument("--version")
    parser.add_argument("scenario", choices=sorted(scenarios))
    settings = parser.parse_args()
    if skip_without_tmux():
        return SKIPPED
    try:
        scenarios[settings.scenario](settings)
    except AssertionError as problem:
        print("FAIL", settings.scenario)
        print(problem)
        return 1
    print("PASS", settings.scenario)
    return 0


def check(condition, message, *details):
    if not condition:
        raise AssertionError("\n".join([message, *[str(detail) for detail in details]]))


def main_of(scenarios, description):
    """`--list` alone prints the scenario names, one a line: CMake makes one test of each."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(scenarios))
        sys.exit(0)
    sys.exit(run_scenarios(scenarios, description))
