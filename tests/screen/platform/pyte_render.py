"""Plays terminal output files into pyte, an independent terminal emulator,
and prints the screen after each file: one line per cell,
"row col codepoint fg bg bold reverse".

  pyte_render.py [--cp437 | --ascii] ROWS FILE...

The files are UTF-8, or with --cp437 the bytes of a CP437 terminal, or with
--ascii those of a terminal that is not UTF-8 and takes the VT100
line-drawing set (pyte honours the set only outside UTF-8)."""
import importlib
import sys


def need(module, package):
    """The peer module, or a plain message naming its Debian package."""
    try:
        return importlib.import_module(module)
    except ImportError:
        sys.exit(f"{module} is missing: install the Debian package {package} "
                 f"(apt-get install {package}), or run make test as root")


pyte = need("pyte", "python3-pyte")


def main():
    args = sys.argv[1:]
    mode = args[0] if args[0] in ("--cp437", "--ascii") else ""
    if mode:
        args = args[1:]
    cp437 = mode == "--cp437"
    rows = int(args[0])
    screen = pyte.Screen(80, rows)
    stream = pyte.Stream(screen) if cp437 else pyte.ByteStream(screen)
    stream.use_utf8 = not mode
    for n, name in enumerate(args[1:]):
        with open(name, "rb") as f:
            data = f.read()
        stream.feed(data.decode("cp437") if cp437 else data)
        print("FRAME", n)
        for r in range(rows):
            line = screen.buffer[r]
            for c in range(80):
                ch = line[c]
                print(r, c, ord(ch.data) if ch.data else 32, ch.fg, ch.bg,
                      int(ch.bold), int(ch.reverse))


if __name__ == "__main__":
    main()
