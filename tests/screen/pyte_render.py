"""Plays terminal output files into pyte, an independent terminal emulator,
and prints the screen after each file: one line per cell,
"row col codepoint fg bg bold reverse"."""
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
    rows = int(sys.argv[1])
    screen = pyte.Screen(80, rows)
    stream = pyte.ByteStream(screen)
    for n, name in enumerate(sys.argv[2:]):
        with open(name, "rb") as f:
            stream.feed(f.read())
        print("FRAME", n)
        for r in range(rows):
            line = screen.buffer[r]
            for c in range(80):
                ch = line[c]
                print(r, c, ord(ch.data) if ch.data else 32, ch.fg, ch.bg,
                      int(ch.bold), int(ch.reverse))


if __name__ == "__main__":
    main()
