"""A PC emulated by QEMU (qemu-system-i386, SeaBIOS) that boots a real DOS from a copy of a boot
floppy, headless: keys go in through QMP send-key, as the BIOS keyboard gets them, and the text
screen comes out through QMP pmemsave of the video memory. The boot floppies are platforms, not
the project's: they are found in FONTSETUP_DOS_IMAGES, else in shared/dos-images beside the
project, and never written; each run boots a copy."""

import json
import re
import os
import shutil
import socket
import subprocess
import time
from pathlib import Path

from fat_images import MTOOLS_ENVIRONMENT, writable_copy

QEMU = "qemu-system-i386"
MEMORY_MB = 16
START_TIMEOUT_SECONDS = 10
QMP_TIMEOUT_SECONDS = 10
POLL_SECONDS = 0.05
KEY_GAP_SECONDS = 0.03  # between two keys, so that the keyboard controller's queue never fills
SCREEN_ADDRESS = 0xB8000
SCREEN_BYTES = 4000
KEYBOARD_INTERRUPT_VECTOR = 9 * 4
KEYBOARD_BUFFER_POINTERS = 0x41A
KEYBOARD_BUFFER_BYTES = 32
CURSOR_ADDRESS = 0x450  # the BIOS data area's cursor of page 0: column, then row

# The boot floppy of each kernel, by the name its tests carry.
KERNELS = {"msdos4": "msdos4-boot.img", "freedos": "freedos-boot.img"}

# QEMU's key codes for the characters a test types; letters and digits are themselves.
KEY_CODES = {"\r": "ret", "\x1b": "esc", "\\": "backslash", " ": "spc", ":": "shift-semicolon",
             ".": "dot", "-": "minus", "_": "shift-minus"}


def images_folder(project_source):
    """The folder of boot floppies: FONTSETUP_DOS_IMAGES, else shared/dos-images beside the project."""
    named = os.environ.get("FONTSETUP_DOS_IMAGES")
    if named:
        return Path(named)
    return Path(project_source).resolve().parent / "shared" / "dos-images"


def missing_qemu():
    """A line saying what is missing to run QEMU, or None."""
    if shutil.which(QEMU) is None:
        return f"{QEMU} is not installed (Debian package qemu-system-x86)"
    return None


def dos_lines(lines):
    """Text for a DOS file: CR LF after each line."""
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def boot_floppy_copy(image, path, autoexec, config=None):
    """A writable copy of the boot floppy image at path, with autoexec (lines) as its AUTOEXEC.BAT
    and, when given, config (lines) as its CONFIG.SYS."""
    floppy = writable_copy(image, path)
    files = {"AUTOEXEC.BAT": autoexec}
    if config is not None:
        files["CONFIG.SYS"] = config
    for name, lines in files.items():
        source = Path(path).parent / name
        source.write_bytes(dos_lines(lines))
        subprocess.run(["mcopy", "-o", "-i", str(path), str(source), "::" + name], env=MTOOLS_ENVIRONMENT,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        source.unlink()
    return floppy


def key_names(key):
    """The QMP key (one name, or names pressed together, joined by '-') for one key a test types:
    a character, or a QEMU key code such as "ctrl-c", "ctrl-pause", "esc"."""
    if len(key) == 1:
        if key.isalnum():
            return [key.lower()]  # the program takes letters in either case
        key = KEY_CODES[key]
    return key.split("-")


class Machine:
    """One QEMU process. drives: "a", "b" (floppies) and "c", "d" (IDE disks): an image path, or
    for a floppy None (a drive with no diskette). read_only: the drives whose image is
    write-protected. blkdebug: drive -> a blkdebug rules file that fails some of its writes.
    Use it in a with block: the process is always killed at its end."""

    def __init__(self, work, drives, read_only=(), blkdebug=None):
        self.work = Path(work)
        self.socket_path = self.work / "qmp.sock"
        self.memory_file = self.work / "memory.bin"
        self.log = open(self.work / "qemu.log", "wb")
        arguments = [QEMU, "-display", "none", "-m", str(MEMORY_MB), "-nic", "none", "-no-reboot",
                     "-serial", "none", "-parallel", "none", "-monitor", "none",
                     "-boot", "a", "-qmp", f"unix:{self.socket_path},server=on,wait=off"]
        self.images = drives
        for letter, image in drives.items():
            arguments += ["-drive", self._drive_option(letter, image, letter in read_only, (blkdebug or {}).get(letter))]
        self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        self.connection = None
        self._buffer = b""
        try:
            self._connect()
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _drive_option(letter, image, read_only, rules):
        interface, index = {"a": ("floppy", 0), "b": ("floppy", 1), "c": ("ide", 0), "d": ("ide", 1)}[letter]
        option = f"if={interface},index={index},id=drive-{letter}"
        if image is None:
            return option
        file = f"blkdebug:{rules}:{image}" if rules else str(image)
        option += f",format=raw,file={file}"
        if read_only:
            option += ",readonly=on"
        return option

    def _connect(self):
        deadline = time.monotonic() + START_TIMEOUT_SECONDS
        while True:
            if self.process.poll() is not None:
                raise RuntimeError(f"QEMU ended at start: {self.log_text()}")
            try:
                self.connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.connection.settimeout(QMP_TIMEOUT_SECONDS)
                self.connection.connect(str(self.socket_path))
                break
            except OSError:
                self.connection.close()
                self.connection = None
                if time.monotonic() > deadline:
                    raise RuntimeError("QEMU's QMP socket did not open")
                time.sleep(POLL_SECONDS)
        self._message()  # the greeting
        self.command("qmp_capabilities")

    def log_text(self):
        self.log.flush()
        return (self.work / "qemu.log").read_text(errors="replace").strip()

    def _message(self):
        while b"\n" not in self._buffer:
            data = self.connection.recv(65536)
            if not data:
                raise RuntimeError(f"QEMU closed its QMP socket: {self.log_text()}")
            self._buffer += data
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line)

    def command(self, name, **arguments):
        """Runs one QMP command and returns its result; events on the way are passed over."""
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        self.connection.sendall(json.dumps(request).encode() + b"\n")
        while True:
            reply = self._message()
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError(f"QMP {name}: {reply['error']}")

    def type(self, keys):
        """Types keys one after another: each a character or a QEMU key code ("ctrl-c")."""
        for key in keys:
            self.command("send-key", keys=[{"type": "qcode", "data": name} for name in key_names(key)])
            time.sleep(KEY_GAP_SECONDS)

    def make_writable(self, letter):
        """Takes the write protection off a floppy: the same image, put back as writable."""
        self.command("blockdev-change-medium", device=f"drive-{letter}", filename=str(self.images[letter]),
                     format="raw", **{"read-only-mode": "read-write"})

    def keys_waiting(self):
        """How many keys wait in the BIOS keyboard buffer, unread (its head and tail at 40:1Ah)."""
        pointers = self.memory(KEYBOARD_BUFFER_POINTERS, 4)
        head, tail = int.from_bytes(pointers[0:2], "little"), int.from_bytes(pointers[2:4], "little")
        return (tail - head) % KEYBOARD_BUFFER_BYTES // 2

    def where(self):
        """Where the processor is, CS:IP and SS:SP, and the stack's top words: for a message
        about a hang."""
        registers = self.command("human-monitor-command", **{"command-line": "info registers"})
        value = {name: int(re.search(name + r" *=([0-9a-f]+)", registers).group(1), 16)
                 for name in ("CS", "EIP", "SS", "ESP", "EFL")}
        stack = self.command("human-monitor-command",
                             **{"command-line": f"xp /8hx {(value['SS'] << 4) + (value['ESP'] & 0xFFFF)}"})
        words = " ".join(part for part in stack.split() if part.startswith("0x") and not part.endswith(":"))
        pic = self.command("human-monitor-command", **{"command-line": "info pic"}).splitlines()
        vector = self.memory(KEYBOARD_INTERRUPT_VECTOR, 4)
        keyboard = f"{int.from_bytes(vector[2:4], 'little'):04X}:{int.from_bytes(vector[0:2], 'little'):04X}"
        return (f"CS:IP {value['CS']:04X}:{value['EIP'] & 0xFFFF:04X}, SS:SP {value['SS']:04X}:"
                f"{value['ESP'] & 0xFFFF:04X}, IF {value['EFL'] >> 9 & 1}, stack {words}, INT 9 at {keyboard}, "
                f"8259: {'; '.join(line.strip() for line in pic if line.strip().startswith('pic'))}")

    def screen_bytes(self):
        """The 80x25 text page (character, attribute pairs) and the cursor's row and column from 0,
        in SAVESCR.COM's format."""
        column, row = self.memory(CURSOR_ADDRESS, 2)
        return self.memory(SCREEN_ADDRESS, SCREEN_BYTES) + bytes([row, column])

    def memory(self, address, size):
        """size bytes of the guest's memory from the physical address."""
        self.command("pmemsave", val=address, size=size, filename=str(self.memory_file))
        return self.memory_file.read_bytes()

    def text(self):
        """The screen's characters, row after row, 80 to a row."""
        data = self.screen_bytes()
        return data[0:SCREEN_BYTES:2].decode("cp437")

    def wait_for(self, wanted, timeout, unwanted=()):
        """Polls the screen until it shows one of the texts wanted (one text or several); returns
        that text. Raises RuntimeError, with the screen, when timeout seconds pass first, when the
        screen shows one of the texts unwanted, or when QEMU ends."""
        wanted = [wanted] if isinstance(wanted, str) else list(wanted)
        deadline = time.monotonic() + timeout
        while True:
            shown = self.text()
            for text in wanted:
                if text in shown:
                    return text
            for text in unwanted:
                if text in shown:
                    raise RuntimeError(f"the screen shows {text!r}:\n{rows_of(shown)}")
            if self.process.poll() is not None:
                raise RuntimeError(f"QEMU ended: {self.log_text()}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"no {' or '.join(map(repr, wanted))} on the screen within {timeout:.0f} s:\n"
                                   f"{rows_of(shown)}")
            time.sleep(POLL_SECONDS)

    def close(self):
        if self.connection is not None:
            self.connection.close()
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def rows_of(text):
    """A screen's text as 25 numbered rows, blanks at their ends left off."""
    return "\n".join(f"{row + 1:2} |{text[row * 80:(row + 1) * 80].rstrip()}" for row in range(25))
