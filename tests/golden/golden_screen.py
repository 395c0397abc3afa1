"""The golden screens of this folder for the Python suites (tmux and DOSBox): a screen dump read
into rows, attributes and cursor, and a golden screen with its placeholders filled in, as
README.md here describes."""

from pathlib import Path

GOLDEN_DIRECTORY = Path(__file__).resolve().parent
ROWS = 25
COLUMNS = 80


class Screen:
    """rows: 25 texts of 80 characters; attributes: 25 lists of 80 numbers; cursor: (row, column)."""

    def __init__(self, rows, attributes, cursor):
        self.rows, self.attributes, self.cursor = rows, attributes, cursor

    @classmethod
    def from_dump(cls, text):
        """A screen from the --screen-dump format."""
        lines = text.split("\n")
        rows = lines[0:ROWS]
        attributes = [[int(line[i:i + 2], 16) for i in range(0, COLUMNS * 2, 2)]
                      for line in lines[ROWS:2 * ROWS]]
        words = lines[2 * ROWS].split()
        return cls(rows, attributes, (int(words[1]), int(words[2])))

    def attribute_codes(self, row):
        """The attributes of row (1-25) as "1F"-style strings."""
        return ["%02X" % attribute for attribute in self.attributes[row - 1]]

    def show(self):
        return "\n".join(f"{row + 1:2} |{self.rows[row]}| " +
                         "".join(f"{a:02X}" for a in self.attributes[row][:8]) + "..."
                         for row in range(ROWS)) + f"\n   cursor {self.cursor}"


def centred_row(line):
    """The text of a message line centred on its row as the installer centres it."""
    text = line.strip(" ")
    return (" " * max((COLUMNS - len(text)) // 2 - 1, 0) + text).ljust(COLUMNS)


def golden_text(name, **values):
    """The golden screen NAME.txt in the dump format, each {PLACEHOLDER} replaced by its value."""
    lines = (GOLDEN_DIRECTORY / (name + ".txt")).read_text(encoding="utf-8").split("\n")
    for placeholder, value in values.items():
        marker = "{%s}" % placeholder
        row = next(row for row in range(ROWS) if marker in lines[row])
        lines[row] = centred_row(lines[row].replace(marker, value))
    return "\n".join(lines)


def golden_screen(name, **values):
    return Screen.from_dump(golden_text(name, **values))
