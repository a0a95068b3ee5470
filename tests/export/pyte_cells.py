"""Prints the cells pyte, a terminal emulator, shows for a bulletin.

Usage: pyte_cells.py FILE ROWS [ENCODING]

The file is read as code page 437 (or ENCODING, e.g. utf-8) onto an
80 x ROWS screen. Output: one
line per screen row, 80 cells of four hex digits each: the CP437 glyph byte
and the PC text attribute. pyte keeps no blink, so blink (SGR 5 and 25) is
carried through as italics (3 and 23), which no bulletin uses; reverse
video is shown with foreground and background swapped.
"""
import re
import sys

import pyte

PC = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5,
      "brown": 6, "white": 7}


def blink_as_italics(text):
    def sgr(m):
        params = ["3" if p in ("5", "6") else "23" if p == "25" else p
                  for p in m.group(1).split(";")]
        return "\x1b[" + ";".join(params) + "m"
    return re.sub(r"\x1b\[([0-9;]*)m", sgr, text)


def main():
    rows = int(sys.argv[2])
    encoding = sys.argv[3] if len(sys.argv) > 3 else "cp437"
    text = open(sys.argv[1], "rb").read().decode(encoding)
    screen = pyte.Screen(80, rows)
    pyte.Stream(screen).feed(blink_as_italics(text))
    for r in range(rows):
        out = []
        for c in range(80):
            cell = screen.buffer[r][c]
            fg = PC.get(cell.fg, 7) | (8 if cell.bold else 0)
            bg = PC.get(cell.bg, 0)
            if cell.reverse:
                fg, bg = bg | (fg & 8), fg & 7
            attr = fg | bg << 4 | (0x80 if cell.italics else 0)
            glyph = cell.data.encode("cp437")[0] if cell.data else 32
            out.append("%02x%02x" % (glyph, attr))
        print("".join(out))


if __name__ == "__main__":
    main()
