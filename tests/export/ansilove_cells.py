"""Checks cells of ansilove's renderings against the colours given.

Usage: ansilove_cells.py CASES PNG...

CASES is a file of lines "row col fg bg" (PC colour numbers, 0-based cell
positions; cells holding a letter, so that both colours show). Every listed
cell of every image must show exactly those two colours of ansilove's VGA
palette. Exits 0 when every check holds.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_render import VGA, cell_colours, read_png  # noqa: E402


def main():
    cases = [tuple(int(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
    failures = 0
    for path in sys.argv[2:]:
        png = read_png(path)
        for row, col, fg, bg in cases:
            colours = cell_colours(png, row, col)
            if colours != {VGA[fg], VGA[bg]}:
                print(f"{path} cell {row},{col}: {sorted(colours)}, want {VGA[fg]} on {VGA[bg]}")
                failures += 1
    print(f"{len(cases)} cells in {len(sys.argv) - 2} images checked, {failures} mismatches")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
