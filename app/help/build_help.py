#!/usr/bin/python3
"""Builds KORVELAN.HLP from korvelan_help.txt.

Source: a line "@<category> <name>" starts a category's text; the lines up
to the next "@" line are its text ("*P" on a line of its own ends a page,
^name^ refers to another category by name). Output: the signature line, the
32-byte index records (number, name, offset; an end record of 0xFFFFFFFF),
then each text followed by an "*E" line. Lines are at most 62
characters, the help window's inner width.

    /usr/bin/python3 app/help/build_help.py app/help/korvelan_help.txt app/KORVELAN.HLP

With --check as a third argument, the output file is compared instead of
written (exit code 1 when it is not what the source gives).
"""
import struct
import sys

SIGNATURE = b"*I Korvelan 1.09 help\n"


def parse(lines):
    entries = []
    for line in lines:
        if line.startswith("@"):
            number, name = line[1:].split(" ", 1)
            entries.append([int(number), name.strip(), []])
        elif entries:
            entries[-1][2].append(line)
    for e in entries:
        while e[2] and not e[2][-1].strip():
            e[2].pop()
    return entries


def build(entries):
    index_size = 32 * (len(entries) + 1)
    offset = len(SIGNATURE) + index_size
    index, texts = b"", b""
    for number, name, lines in entries:
        raw = name.encode("cp437")
        if len(raw) > 25:
            raise SystemExit("name too long: " + name)
        for line in lines:
            if len(line.encode("cp437")) > 62:  # the help window's width
                raise SystemExit("line too long in %s: %s" % (name, line))
        text = "".join(l + "\n" for l in lines) + "*E\n"
        index += struct.pack("<H26sI", number, raw, offset + len(texts))
        texts += text.encode("cp437")
    index += struct.pack("<H26sI", 0, b"", 0xFFFFFFFF)
    return SIGNATURE + index + texts


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        entries = parse(f.read().splitlines())
    data = build(entries)
    if len(sys.argv) > 3 and sys.argv[3] == "--check":
        with open(sys.argv[2], "rb") as f:
            if f.read() != data:
                raise SystemExit(sys.argv[2] + " is not built from " + sys.argv[1])
        return
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
