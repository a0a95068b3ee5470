"""Reads a conference's web page and feed the way their readers do.

Usage: web_check.py EXPECT.json

EXPECT names the page, the feed, the ANSI bulletin they were made from and
what they must hold (title, item titles, feed entries, texts that must show
as text). Chromium (headless) loads the page: its DOM (--dump-dom) must show
the title heading, one heading per item and, cell for cell, the glyphs and
colours pyte (a terminal emulator) decodes from the bulletin; its screenshot
must show those colours at the cells' places. html5lib parses the page
strictly, feedparser and xmllint read the feed. Exits 0 when every check
holds; a missing reader fails with the Debian package to install.
"""
import importlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

failures = []


def need(module, package):
    try:
        return importlib.import_module(module)
    except ImportError:
        sys.exit(f"{module} is missing: install the Debian package {package} "
                 f"(apt-get install {package}), or run make test as root")


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


html5lib = need("html5lib", "python3-html5lib")
feedparser = need("feedparser", "python3-feedparser")
pyte = need("pyte", "python3-pyte")
import peer_render  # noqa: E402  (read_png and the VGA palette)
import pyte_cells  # noqa: E402  (pyte's colours as PC colours)


def chromium(*args):
    exe = shutil.which("chromium")
    if not exe:
        sys.exit("chromium is missing: install the Debian package chromium "
                 "(apt-get install chromium), or run make test as root")
    with tempfile.TemporaryDirectory() as profile:
        cmd = [exe, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            cmd.append("--no-sandbox")
        run = subprocess.run(cmd + list(args), capture_output=True, timeout=120)
    if run.returncode != 0:
        sys.exit("chromium failed: " + run.stderr.decode(errors="replace")[-2000:])
    return run.stdout


# --- the DOM ---------------------------------------------------------------

NS = "{http://www.w3.org/1999/xhtml}"


def text_of(el):
    return "".join(el.itertext())


def attr_of(classes):
    fg, bg, blink = 7, 0, 0
    for c in classes:
        if re.fullmatch(r"f\d+", c):
            fg = int(c[1:])
        elif re.fullmatch(r"b\d+", c):
            bg = int(c[1:])
        elif c == "k":
            blink = 0x80
    return fg | bg << 4 | blink


def pre_cells(pre):
    """The rows of a <pre> as lists of (character, attribute)."""
    rows, row = [], []

    def put(text, attr):
        nonlocal row
        for ch in text or "":
            if ch == "\n":
                rows.append(row)
                row = []
            else:
                row.append((ch, attr))

    put(pre.text, 0x07)
    for child in pre:
        check(child.tag == NS + "span", f"only spans in a block, found {child.tag}")
        check(len(child) == 0, "no element inside a cell run")
        put(child.text, attr_of((child.get("class") or "").split()))
        put(child.tail, 0x07)
    if row:
        rows.append(row)
    return rows


def pyte_grid(path, rows):
    text = open(path, "rb").read().decode("cp437")
    screen = pyte.Screen(80, rows)
    pyte.Stream(screen).feed(pyte_cells.blink_as_italics(text))
    grid = []
    for r in range(rows):
        out = []
        for c in range(80):
            cell = screen.buffer[r][c]
            fg = pyte_cells.PC.get(cell.fg, 7) | (8 if cell.bold else 0)
            bg = pyte_cells.PC.get(cell.bg, 0)
            if cell.reverse:
                fg, bg = bg | (fg & 8), fg & 7
            out.append((cell.data or " ", fg | bg << 4 | (0x80 if cell.italics else 0)))
        grid.append(out)
    return grid


def check_page(want, page_path):
    raw = open(page_path, "rb").read()
    # Strict HTML5: any parse error raises.
    try:
        html5lib.HTMLParser(strict=True).parse(raw)
    except Exception as e:  # html5lib.html5parser.ParseError
        check(False, f"page is not valid HTML5: {e}")
    source = raw.decode("utf-8")
    check(source.startswith("<!DOCTYPE html>"), "page starts with the HTML5 doctype")
    check(re.search(r"<script", source, re.I) is None, "no script element in the page source")

    dom_text = chromium("--dump-dom", "file://" + os.path.abspath(page_path)).decode("utf-8")
    dom = html5lib.parse(dom_text)
    check(not dom.findall(f".//{NS}script"), "no script element in the DOM")
    for tag in ("link", "img", "iframe", "object", "embed", "audio", "video", "source"):
        check(not dom.findall(f".//{NS}{tag}"), f"nothing loaded from elsewhere (<{tag}>)")
    for el in dom.iter():
        check(el.get("src") is None and el.get("href") is None,
              f"no outside reference on <{el.tag}>")
    titles = dom.findall(f".//{NS}title")
    check(len(titles) == 1 and text_of(titles[0]) == want["title"],
          f"<title> is {want['title']!r}")
    h1 = dom.findall(f".//{NS}h1")
    check(len(h1) == 1 and text_of(h1[0]) == want["title"], "one <h1> with the title")

    articles = dom.findall(f".//{NS}article")
    h2 = [text_of(a.find(f"{NS}h2")) for a in articles]
    check(h2 == want["items"], f"item headings {h2} are {want['items']}")
    cells = []
    for article, title in zip(articles, want["items"]):
        block = []
        for pre in article.findall(f"{NS}pre"):
            block += pre_cells(pre)
        shown = "\n".join("".join(ch for ch, _ in r) for r in block)
        # Each block holds its own item: the bulletin shows the title in it.
        check(title in shown, f"the block under {title!r} shows that title")
        cells += block
    body = text_of(dom.find(f".//{NS}body"))
    for t in want["texts"]:
        check(t in body, f"{t!r} shows as text on the page")

    grid = pyte_grid(want["bulletin"], len(cells) + 30)
    last = max((r for r in range(len(grid)) if any(ch != " " for ch, _ in grid[r])), default=-1)
    check(len(cells) == last + 1, f"page rows {len(cells)}, bulletin rows {last + 1}")
    bad = 0
    for r, row in enumerate(cells[:len(grid)]):
        for c in range(80):
            want_ch, want_attr = grid[r][c]
            if c < len(row):
                got = row[c]
                ok = got == (want_ch, want_attr) or (got[0] == " " == want_ch and
                                                       got[1] & 0x70 == want_attr & 0x70)
            else:  # left out: a blank on black
                ok = want_ch == " " and want_attr & 0x70 == 0
            if not ok and bad < 10:
                print(f"  cell {r},{c}: page {row[c] if c < len(row) else None}, "
                      f"pyte {(want_ch, hex(want_attr))}")
            bad += not ok
    check(bad == 0, f"every cell as pyte shows it ({bad} differ)")
    return cells


def check_pixels(want, page_path, cells):
    png_path = page_path + ".png"
    chromium("--window-size=1000,%d" % (200 + 22 * len(cells)), "--hide-scrollbars",
             "--screenshot=" + png_path, "file://" + os.path.abspath(page_path))
    width, height, px = peer_render.read_png(png_path)
    # The first run of the board-name attribute gives the grid: its cells'
    # background has a colour nothing else on the page has.
    name_attr = want["name_attr"]
    run = next(((r, c) for r, row in enumerate(cells) for c, cell in enumerate(row)
                if cell[1] == name_attr), None)
    check(run is not None, f"a cell in the board name's colour {name_attr:#04x}")
    if run is None:
        return
    r0, c0 = run
    length = 0
    while c0 + length < len(cells[r0]) and cells[r0][c0 + length][1] == name_attr:
        length += 1
    red = peer_render.VGA[(name_attr >> 4) & 7]
    ys = [y for y in range(height) if red in px[y]]
    check(bool(ys), f"the screenshot shows the board name's background {red}")
    if not ys:
        return
    y0 = ys[0]
    y1 = y0
    while y1 + 1 < height and red in px[y1 + 1]:
        y1 += 1
    xs = [x for x in range(width) if px[y0 + (y1 - y0) // 2][x] == red]
    cw = (xs[-1] - xs[0] + 1) / length
    ch = y1 - y0 + 1
    left = xs[0] - c0 * cw
    top = y0 - r0 * ch

    def centre(r, c):
        return px[int(top + (r + 0.5) * ch)][int(left + (c + 0.5) * cw)]

    # The title heading sits above the grid, in the page's light grey.
    check(any(peer_render.VGA[7] in px[y] for y in range(0, max(0, int(top)))),
          "the title heading shows above the bulletin")
    # A full block shows its foreground, a blank its background, where the
    # cells say.
    for glyph, side in (("\u2588", "fg"), (" ", "bg")):
        spot = next(((r, c, a) for r, row in enumerate(cells) for c, (g, a) in enumerate(row)
                     if g == glyph and a == want["text_attr"]), None)
        check(spot is not None, f"a {glyph!r} cell in the text colour")
        if spot:
            r, c, a = spot
            colour = peer_render.VGA[a & 15] if side == "fg" else peer_render.VGA[(a >> 4) & 7]
            got = centre(r, c)
            check(got == colour, f"cell {r},{c} {glyph!r} shows {got}, want {colour}")


# --- the feed ---------------------------------------------------------------

def check_feed(want, feed_path):
    xmllint = shutil.which("xmllint")
    if not xmllint:
        sys.exit("xmllint is missing: install the Debian package libxml2-utils")
    run = subprocess.run([xmllint, "--noout", feed_path], capture_output=True)
    check(run.returncode == 0, "xmllint reads the feed: " + run.stderr.decode(errors="replace"))
    d = feedparser.parse(feed_path)
    check(not d.bozo, f"feedparser reads the feed without complaint ({d.get('bozo_exception')})")
    check(d.version == "atom10", f"an Atom 1.0 feed, not {d.version!r}")
    check(d.feed.get("id") == want["feed_id"], f"feed id {d.feed.get('id')!r}")
    check(d.feed.get("title") == want["title"], f"feed title {d.feed.get('title')!r}")
    check(bool(d.feed.get("updated")) and bool(d.feed.get("author")), "feed updated and author")
    rfc3339 = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?([+-]\d\d:\d\d|Z)$")
    check(rfc3339.match(d.feed.get("updated", "")) is not None, "feed updated is RFC 3339")
    entries = want["entries"]
    check(len(d.entries) == len(entries), f"{len(d.entries)} entries, want {len(entries)}")
    for got, exp in zip(d.entries, entries):
        for key in ("id", "title", "updated"):
            check(got.get(key) == exp[key], f"entry {key} {got.get(key)!r}, want {exp[key]!r}")
        content = got.get("content", [{}])[0]
        check(content.get("type") == "text/plain", f"entry {exp['id']} content is plain text")
        check(content.get("value") == exp["content"],
              f"entry {exp['id']} content {content.get('value')!r}, want {exp['content']!r}")


def main():
    want = json.load(open(sys.argv[1], encoding="utf-8"))
    cells = check_page(want, want["page"])
    check_pixels(want, want["page"], cells)
    check_feed(want, want["feed"])
    print(f"{len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
