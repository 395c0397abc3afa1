#!/usr/bin/env python3
"""Bytes a whole default run on the sample disk sends to its terminal, against the fewest that
draw the same screens.

    python3 bench/terminal_bytes.py [build/fontsetup] [--term TERM]

The program runs on a pseudo-terminal of 80x25 (TERM=xterm-256color unless --term says other),
Enter is typed at the drive prompt and at the directory prompt once each screen has settled,
and every byte it sends is kept, write by write (under strace, when it is installed; else read
by read, and a read may join writes). A small ANSI screen keeps what each write leaves on the
terminal; the minimum is what a renderer needs to go from each such screen to the next:
every cell that looks different (a blank by its background alone) sent as its glyph, one cursor
move for each run of such cells on a row (or the cells between two runs, where fewer), one colour sequence where the colours change, a run of
blanks to a row's end as one erase and a mostly blank screen as one erase (the terminal has bce),
the cursor moved to where the screen wants it, and each bell. Escape sequences that draw nothing
(keypad mode, hiding the cursor, the restore on the way out) count for the program only."""

import os
import pty
import re
import select
import shutil
import signal
import struct
import sys
import tempfile
import time
import fcntl
import termios

ROWS, COLUMNS = 25, 80
SETTLE_SECONDS = 0.5
BLANK = " "


WRITE_CALL = re.compile(r'^(?:\d+ +)?write\(\d+, "((?:\\x[0-9a-f]{2})*)"')


def writes_of(strace_log):
    """The data of each write() in an strace log made with -xx."""
    writes = []
    with open(strace_log) as log:
        for line in log:
            match = WRITE_CALL.match(line)
            if match:
                writes.append(bytes.fromhex(match.group(1).replace("\\x", "")))
    return writes


def run_program(binary, disk, term, strace_log):
    """The program's output, one bytes object per read, for the default run into a scratch C:;
    under strace (strace_log not None) each write is logged too."""
    target = tempfile.mkdtemp(prefix="fontsetup-bytes-")
    pid, fd = pty.fork()
    if pid == 0:
        environment = dict(os.environ, TERM=term, LANG="C.UTF-8")
        environment.pop("LC_ALL", None)
        environment.pop("NO_COLOR", None)
        command = [binary, "--source", disk, "--drive", "C=" + target]
        if strace_log is not None:
            command = ["strace", "-qq", "-e", "trace=write", "-s", "1000000", "-xx", "-o", strace_log] + command
        os.execvpe(command[0], command, environment)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    reads = []

    def read_for(seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return True
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            reads.append(data)
            deadline = time.monotonic() + SETTLE_SECONDS  # quiet for a while: settled

    read_for(SETTLE_SECONDS)
    for key in (b"\r", b"\r"):
        os.write(fd, key)
        read_for(SETTLE_SECONDS)
    while read_for(SETTLE_SECONDS):
        pass
    os.waitpid(pid, 0)
    return reads


class Screen:
    """What an ANSI terminal with bce shows: cells of (glyph, foreground, background)."""

    SEQUENCE = re.compile(rb"\x1b\[([0-9;?]*)([@-~])|\x1b[=>]|[\x00-\x1f]|[^\x00-\x1f\x1b]+", re.S)

    def __init__(self):
        self.cells = [[(BLANK, None, None) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row, self.column = 0, 0
        self.foreground, self.background = None, None
        self.bells = 0

    def erase(self, row, first, last):
        for column in range(first, last):
            self.cells[row][column] = (BLANK, None, self.background)

    def sgr(self, parameters):
        for part in (parameters.split(b";") if parameters else [b"0"]):
            number = int(part or b"0")
            if number == 0:
                self.foreground, self.background = None, None
            elif 30 <= number <= 37 or 90 <= number <= 97:
                self.foreground = number
            elif 40 <= number <= 47:
                self.background = number
            elif number in (7, 27):
                self.foreground, self.background = ("reverse", "reverse") if number == 7 else (None, None)

    def csi(self, parameters, final):
        numbers = [int(part) for part in parameters.split(b";") if part.isdigit()] if b"?" not in parameters else []
        if final == b"H":
            self.row = (numbers[0] if numbers else 1) - 1
            self.column = (numbers[1] if len(numbers) > 1 else 1) - 1
        elif final == b"G":
            self.column = (numbers[0] if numbers else 1) - 1
        elif final == b"J":
            if numbers and numbers[0] == 2:
                for row in range(ROWS):
                    self.erase(row, 0, COLUMNS)
            else:
                self.erase(self.row, self.column, COLUMNS)
                for row in range(self.row + 1, ROWS):
                    self.erase(row, 0, COLUMNS)
        elif final == b"K":
            self.erase(self.row, self.column, COLUMNS)
        elif final == b"m":
            self.sgr(parameters)

    def feed(self, data):
        for match in self.SEQUENCE.finditer(data):
            token = match.group(0)
            if match.group(2) is not None:
                self.csi(match.group(1), match.group(2))
            elif token == b"\a":
                self.bells += 1
            elif token == b"\r":
                self.column = 0
            elif token == b"\n":
                self.row = min(self.row + 1, ROWS - 1)
            elif token[:1] not in (b"\x1b",) and token[0] >= 0x20:
                for glyph in token.decode("utf-8", "replace"):
                    if self.column < COLUMNS:
                        self.cells[self.row][self.column] = (glyph, self.foreground, self.background)
                    self.column = min(self.column + 1, COLUMNS)

    def snapshot(self):
        return [list(row) for row in self.cells], (self.row, self.column)


def looks_alike(one, other):
    if one[0] == BLANK and other[0] == BLANK:
        return one[2] == other[2]
    return one == other


def move_cost(row, column):
    return len("\x1b[%d;%dH" % (row + 1, column + 1))


def colour_cost(previous, cell):
    """The shortest colour sequence from the colours in force to those the cell needs."""
    foreground = previous[0] != cell[1] and cell[0] != BLANK
    background = previous[1] != cell[2]
    return 0 if not (foreground or background) else 5 if foreground != background else 8


def draw_cost(before, after, cursor, start):
    """The fewest bytes from screen before to screen after, ending with the cursor at cursor;
    start: the cursor and the colours in force before."""
    total = 0
    at, colours = start
    for row in range(ROWS):
        changed = [column for column in range(COLUMNS) if not looks_alike(before[row][column], after[row][column])]
        if not changed:
            continue
        tail = COLUMNS
        while tail > 0 and after[row][tail - 1][0] == BLANK and after[row][tail - 1][2] == after[row][-1][2]:
            tail -= 1
        column = changed[0]
        while column < COLUMNS:
            if looks_alike(before[row][column], after[row][column]):
                column += 1
                continue
            if at != (row, column):
                jump = move_cost(row, column)
                if at is not None and at[0] == row and at[1] < column:
                    # or write the unchanged cells between, whatever their colours
                    jump = min(jump, sum(len(after[row][gap][0].encode("utf-8")) for gap in range(at[1], column)))
                total += jump
            cell = after[row][column]
            if column >= tail and sum(1 for c in changed if c >= column) >= 4:
                total += colour_cost(colours, cell) + 3
                colours = (colours[0], cell[2])
                at = (row, column)
                break
            total += colour_cost(colours, cell) + len(cell[0].encode("utf-8"))
            colours = (cell[1] if cell[0] != BLANK else colours[0], cell[2])
            column += 1
            at = (row, column)
    if at != cursor:
        total += move_cost(*cursor)
    return total


def minimum_cost(before, after, cursor, start):
    """Drawn over what was there, or over a screen first erased in the commonest background."""
    backgrounds = [cell[2] for row in after for cell in row if cell[0] == BLANK]
    commonest = max(set(backgrounds), key=backgrounds.count) if backgrounds else None
    erased = [[(BLANK, None, commonest) for _ in range(COLUMNS)] for _ in range(ROWS)]
    return min(draw_cost(before, after, cursor, start),
               8 + 4 + draw_cost(erased, after, cursor, ((0, 0), (None, commonest))))


def main():
    arguments = sys.argv[1:]
    term = "xterm-256color"
    if "--term" in arguments:
        index = arguments.index("--term")
        term = arguments[index + 1]
        del arguments[index:index + 2]
    binary = os.path.abspath(arguments[0] if arguments else "build/fontsetup")
    disk = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "disk")
    strace_log = None
    if shutil.which("strace") is not None:
        strace_log = os.path.join(tempfile.mkdtemp(prefix="fontsetup-bytes-log-"), "writes")
    reads = run_program(binary, os.path.abspath(disk), term, strace_log)
    # The screens the program drew, write by write; a read may join several writes.
    updates = writes_of(strace_log) if strace_log is not None else reads
    if b"".join(updates) != b"".join(reads):
        updates = reads
    screen = Screen()
    minimum = 0
    before, _ = screen.snapshot()
    start = (None, (None, None))
    # The last write gives the terminal back: the program's own cost, drawing no screen.
    for data in updates[:-1]:
        screen.feed(data)
        after, cursor = screen.snapshot()
        minimum += minimum_cost(before, after, cursor, start)
        before, start = after, (cursor, (screen.foreground, screen.background))
    minimum += screen.bells
    total = sum(len(data) for data in reads)
    print("terminal: whole default run (TERM=%s) %d bytes in %d updates; the fewest that draw the same"
          " screens %d: %.2f times (goal: at most 1.5)" % (term, total, len(updates), minimum, total / minimum))


if __name__ == "__main__":
    main()
