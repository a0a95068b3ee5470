"""Reads exported bulletins the way other programs do.

Usage: peer_render.py CASES ANSI_FILE ANSI_PNG PCB_PNG

CASES is a file of lines "row col fg bg" (PC colour numbers, 0-based cell
positions). The ANSI bulletin is decoded by pyte, a terminal emulator, and
both images rendered by ansilove are decoded here; every listed cell must
show its colours in all three. Exits 0 when every check holds.
"""
import importlib
import struct
import sys
import zlib


def need(module, package):
    """The peer module, or a plain message naming its Debian package."""
    try:
        return importlib.import_module(module)
    except ImportError:
        sys.exit(f"{module} is missing: install the Debian package {package} "
                 f"(apt-get install {package}), or run make test as root")


pyte = need("pyte", "python3-pyte")

# ansilove's VGA palette for PC colours 0-15.
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
# pyte's colour names by ANSI number, and the PC colour of each.
PYTE_PC = {"black": 0, "red": 4, "green": 2, "brown": 6, "blue": 1, "magenta": 5,
           "cyan": 3, "white": 7}


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    assert interlace == 0, "interlaced PNG"
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    bpp = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        pixels = []
        for x in range(width):
            if ctype == 3:
                bit = x * depth
                idx = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                pixels.append(palette[idx])
            else:
                px = line[x * bpp:(x + 1) * bpp]
                pixels.append(tuple(px[:3]) if channels >= 3 else (px[0],) * 3)
        rows.append(pixels)
        prev = line
    return width, height, rows


def cell_colours(png, row, col):
    width, height, rows = png
    cw, ch = width // 80, 16
    return {rows[y][x] for y in range(row * ch, (row + 1) * ch)
            for x in range(col * cw, (col + 1) * cw)}


def main():
    cases = [tuple(int(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
    text = open(sys.argv[2], "rb").read().decode("cp437")
    screen = pyte.Screen(80, 25)
    stream = pyte.Stream(screen)
    stream.feed(text)
    failures = 0
    pngs = [read_png(p) for p in sys.argv[3:5]]
    for row, col, fg, bg in cases:
        cell = screen.buffer[row][col]
        got_fg = PYTE_PC.get(cell.fg, -1) + (8 if cell.bold else 0)
        got_bg = PYTE_PC.get(cell.bg, -1)
        if (got_fg, got_bg) != (fg, bg):
            print(f"pyte cell {row},{col} {cell.data!r}: fg {cell.fg} bold {cell.bold} "
                  f"bg {cell.bg}, want PC {fg} on {bg}")
            failures += 1
        for name, png in zip(("ansi", "pcb"), pngs):
            colours = cell_colours(png, row, col)
            if colours != {VGA[fg], VGA[bg]}:
                print(f"{name} image cell {row},{col}: {sorted(colours)}, want {VGA[fg]} on {VGA[bg]}")
                failures += 1
    print(f"{len(cases)} cells checked, {failures} mismatches")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
