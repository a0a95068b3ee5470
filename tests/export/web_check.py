"""Reads a conference's web page and feed the way their readers do.

Usage: web_check.py EXPECT.json

EXPECT names the page, the feed, the ANSI bulletin they were made from and
what they must hold (title, item titles, feed entries, texts that must show
as text). Chromium (headless) loads the page: its DOM (--dump-dom) must show
the title heading, one heading per item and, cell for cell, the glyphs and
colours pyte (a terminal emulator) decodes from the bulletin. Screenshots
at 1000 and 360 px, each with DejaVu Sans Mono and with Noto Sans Mono as
the only face, must show the grid: its row pitch and column width measured
from two rows and one run of known colour, every background one row high,
the 80 columns inside the viewport, the cells' colours where the cells are,
a Header box's double lines and full blocks running on across rows and a
g over a coloured row as deep as a g over none. html5lib parses the page
strictly, feedparser and xmllint read the feed. Exits 0 when every check
holds; a missing reader fails with the Debian package to install. With
KV_WEB_SHOTS naming a folder, the page and its screenshots are kept there.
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


# --- the screenshots ----------------------------------------------------------

# The faces the page is checked in, each the only face its run of Chromium
# has (a fontconfig file of its own), and the Debian package that has it.
FACES = [("DejaVu Sans Mono", "Book", "fonts-dejavu-core"),
         ("Noto Sans Mono", "Regular", "fonts-noto-mono")]
WIDTHS = (1000, 360)


def face_config(tmp, family, style, package):
    """A fontconfig file that offers Chromium this face alone."""
    system = {k: v for k, v in os.environ.items() if k != "FONTCONFIG_FILE"}
    run = subprocess.run(["fc-match", "-f", "%{family}\t%{file}", f"{family}:style={style}"],
                         capture_output=True, text=True, env=system)
    got_family, _, path = run.stdout.partition("\t")
    if run.returncode != 0 or family not in got_family.split(","):
        sys.exit(f"the font {family} is missing: install the Debian package {package} "
                 f"(apt-get install {package}), or run make test as root")
    fonts = os.path.join(tmp, "fonts")
    os.makedirs(fonts, exist_ok=True)
    os.symlink(path, os.path.join(fonts, os.path.basename(path)))
    conf = os.path.join(tmp, "fonts.conf")
    with open(conf, "w") as out:
        out.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>{fonts}</dir>
  <cachedir>{os.path.join(tmp, "cache")}</cachedir>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
  </match>
</fontconfig>
""")
    return conf


def fg_share(p, fg, bg):
    """How far pixel p is from bg towards fg: 0 at bg, 1 at fg."""
    d = [a - b for a, b in zip(fg, bg)]
    n = sum(v * v for v in d)
    return sum((a - b) * v for a, b, v in zip(p, bg, d)) / n if n else 0.0


class Shot:
    """One screenshot's pixels."""

    def __init__(self, png_path):
        self.width, self.height, self.px = peer_render.read_png(png_path)

    def rows_with(self, colour):
        return [y for y in range(self.height) if colour in self.px[y]]


def colour_rows(cells, attr):
    """The rows that hold a run of attr, each with its first column and length."""
    out = []
    for r, row in enumerate(cells):
        c = next((c for c, cell in enumerate(row) if cell[1] == attr), None)
        if c is not None:
            n = 0
            while c + n < len(row) and row[c + n][1] == attr:
                n += 1
            out.append((r, c, n))
    return out


def check_pixels(want, page_path, cells, face, width):
    name = f"{face} at {width} px"
    png_path = f"{page_path}.{face.split()[0]}.{width}.png"
    chromium("--window-size=%d,%d" % (width, 300 + 20 * len(cells)), "--hide-scrollbars",
             "--screenshot=" + png_path, "file://" + os.path.abspath(page_path))
    if os.environ.get("KV_WEB_SHOTS"):  # a folder to keep the page and screenshots in
        for f in (page_path, png_path):
            shutil.copy(f, os.environ["KV_WEB_SHOTS"])
    shot = Shot(png_path)
    px = shot.px

    # The grid from the rendering: the board name's background, a colour
    # nothing else on the page has, on its first and last rows gives the
    # row pitch and the grid's top.
    name_attr = want["name_attr"]
    runs = colour_rows(cells, name_attr)
    check(len(runs) >= 2 and runs[-1][0] > runs[0][0],
          f"{name}: the board name on two rows in its colour {name_attr:#04x}")
    if len(runs) < 2:
        return
    red = peer_render.VGA[(name_attr >> 4) & 7]
    ys = shot.rows_with(red)
    check(bool(ys), f"{name}: the screenshot shows the board name's background {red}")
    if not ys:
        return
    tops = [y for y in ys if y == 0 or y - 1 not in ys]
    check(len(tops) == len(runs), f"{name}: {len(tops)} bands of the board name's colour, "
          f"want one for each of its {len(runs)} rows")
    if len(tops) != len(runs):
        return
    (r0, _, _), (r1, _, _) = runs[0], runs[-1]
    pitch = (tops[-1] - tops[0]) / (r1 - r0)
    top = tops[0] - r0 * pitch
    # Every band of the name's colour is one row high: a background taller
    # than the pitch paints over the row above or below.
    for t in tops:
        band = 0
        while t + band in ys and t + band < shot.height:
            band += 1
        check(abs(band - pitch) <= 1, f"{name}: the board name's background is {band} px "
              f"high, one row is {pitch:.2f} px")

    # The columns from a row of the text colour out to the 80th column: its
    # ends are where any pixel of the row shows the background (glyphs hide
    # it on some). It ends inside the screenshot when the 80 columns fit.
    text_attr = want["text_attr"]
    blue = peer_render.VGA[(text_attr >> 4) & 7]
    wide = next(((r, c, n) for r, c, n in colour_rows(cells, text_attr) if c + n == 80), None)
    check(wide is not None, "a row in the text colour reaches the 80th column")
    if not wide:
        return
    r, c, n = wide
    band = range(int(top + r * pitch), int(top + (r + 1) * pitch))
    xs = [x for x in range(shot.width) if any(px[y][x] == blue for y in band)]
    check(bool(xs), f"{name}: row {r} shows the text colour's background")
    if not xs:
        return
    cw = (xs[-1] - xs[0] + 1) / n
    left = xs[0] - c * cw
    check(xs[-1] < shot.width - 1 and left + 80 * cw <= shot.width + 0.5,
          f"{name}: the 80 columns fit the viewport (row {r} ends at x {xs[-1]}, "
          f"the viewport is {shot.width} px)")
    print(f"  {name}: row pitch {pitch:.2f} px, column width {cw:.3f} px, "
          f"grid at {left:.1f},{top:.1f}")

    def cell_box(r, c):
        return (left + c * cw, top + r * pitch, left + (c + 1) * cw, top + (r + 1) * pitch)

    def centre(r, c):
        x0, y0, x1, y1 = cell_box(r, c)
        return px[int((y0 + y1) / 2)][int((x0 + x1) / 2)]

    # The title heading sits above the grid, in the page's light grey.
    check(any(peer_render.VGA[7] in px[y] for y in range(0, max(0, int(top)))),
          f"{name}: the title heading shows above the bulletin")
    # A full block shows its foreground, a blank its background, where the
    # cells say.
    for glyph, side in (("\u2588", "fg"), (" ", "bg")):
        spot = next(((r, c, a) for r, row in enumerate(cells) for c, (g, a) in enumerate(row)
                     if g == glyph and a == text_attr), None)
        check(spot is not None, f"a {glyph!r} cell in the text colour")
        if spot:
            r, c, a = spot
            colour = peer_render.VGA[a & 15] if side == "fg" else peer_render.VGA[(a >> 4) & 7]
            got = centre(r, c)
            check(got == colour, f"{name}: cell {r},{c} {glyph!r} shows {got}, want {colour}")

    check_joins(shot, cells, name, cell_box)
    check_blocks(shot, cells, name, cell_box)
    check_descenders(shot, cells, name, cell_box)


def check_joins(shot, cells, name, cell_box):
    """The double lines of a Header banner's box run on from row to row."""
    px = shot.px
    stacks = [(r, c) for r in range(len(cells) - 2) for c in range(len(cells[r]))
              if cells[r][c][0] == "\u2554" and c < len(cells[r + 1]) and c < len(cells[r + 2])
              and cells[r + 1][c][0] == "\u2563" and cells[r + 2][c][0] == "\u255a"]
    check(bool(stacks), "a Header box: \u2554 \u2563 \u255a in one column")
    for r, c in stacks[:2]:
        attr = cells[r + 1][c][1]
        fg, bg = peer_render.VGA[attr & 15], peer_render.VGA[(attr >> 4) & 7]
        x0, y0, x1, y1 = cell_box(r + 1, c)
        pitch = y1 - y0
        # The strokes: where the upper part of the middle row, above the
        # lines that join from the left, shows the foreground (thin lines
        # of a small size are drawn in part).
        y_ref = int(y0 + pitch / 5)
        strokes = [x for x in range(int(x0), int(x1) + 1)
                   if fg_share(px[y_ref][x], fg, bg) >= 0.3]
        check(bool(strokes), f"{name}: the \u2563 at {r + 1},{c} shows its strokes")
        # Across both row boundaries, a quarter row up and down, no pixel of
        # a stroke shows the background.
        for boundary in (y0, y1):
            span = range(int(boundary - pitch / 4), int(boundary + pitch / 4) + 1)
            for x in strokes:
                gaps = [y for y in span if fg_share(px[y][x], fg, bg) < 0.15]
                check(not gaps, f"{name}: the double line of the box at {r},{c} runs on "
                      f"across y {boundary:.0f} at x {x} (gaps at y {gaps[:6]})")


def check_blocks(shot, cells, name, cell_box):
    """A full block over or beside a full block leaves no background
    between them."""
    px = shot.px
    spots = [(r, c, a) for r in range(len(cells) - 1) for c, (g, a) in enumerate(cells[r])
             if g == "\u2588" and c < len(cells[r + 1]) and cells[r + 1][c] == (g, a)]
    check(bool(spots), "a \u2588 over a \u2588 of the same colour")
    for r, c, a in spots[:2]:
        fg, bg = peer_render.VGA[a & 15], peer_render.VGA[(a >> 4) & 7]
        x0, y0, x1, y1 = cell_box(r, c)
        x = int((x0 + x1) / 2)
        span = range(int(y0 + (y1 - y0) / 2), int(y1 + (y1 - y0) / 2))
        gaps = [y for y in span if fg_share(px[y][x], fg, bg) < 0.85]
        check(not gaps, f"{name}: the \u2588 at {r},{c} joins the one below "
              f"(gaps at y {gaps[:6]})")
        # And the one beside it.
        if c + 1 < len(cells[r]) and cells[r][c + 1] == ("\u2588", a):
            y = int((y0 + y1) / 2)
            xs = range(int((x0 + x1) / 2), int(x1 + (x1 - x0) / 2))
            seams = [x for x in xs if fg_share(px[y][x], fg, bg) < 0.85]
            check(not seams, f"{name}: the \u2588 at {r},{c} joins the one beside it "
                  f"(seams at x {seams[:6]})")


def check_descenders(shot, cells, name, cell_box):
    """A g on a coloured row keeps its descender over the coloured row below
    (blank under it): it reaches as low as a g of the same row over no
    background, and that one reaches lower than an a."""
    px = shot.px

    def coloured(r, c):
        return r < len(cells) and c < len(cells[r]) and cells[r][c][1] & 0x70 != 0

    def lowest(r, c, a, below):
        """The lowest pixel row of the cell that shows its foreground, down
        into the upper quarter of the row below (blank there) if asked."""
        fg, bg = peer_render.VGA[a & 15], peer_render.VGA[(a >> 4) & 7]
        x0, y0, x1, y1 = cell_box(r, c)
        end = y1 + (y1 - y0) / 4 if below else y1
        ys = [y for y in range(int(y0), min(shot.height, int(end)))
              if any(fg_share(px[y][x], fg, bg) >= 0.25 for x in range(int(x0), int(x1)))]
        return max(ys, default=-1)

    for r, row in enumerate(cells):
        def blank_below(c):
            return r + 1 < len(cells) and (c >= len(cells[r + 1]) or
                                           cells[r + 1][c][0] == " ")
        gs = [(c, a) for c, (g, a) in enumerate(row)
              if g == "g" and a & 0x70 and blank_below(c)]
        over = [(c, a) for c, a in gs if coloured(r + 1, c)]
        free = [(c, a) for c, a in gs if not coloured(r + 1, c)]
        base = [(c, a) for c, (g, a) in enumerate(row) if g == "a" and a & 0x70]
        if not (over and free and base):
            continue
        ref, a_low = lowest(r, *free[0], True), lowest(r, *base[0], False)
        check(ref > a_low, f"{name}: the g at {r},{free[0][0]} reaches below the a at "
              f"{r},{base[0][0]} (y {ref} and {a_low})")
        for c, a in over:
            got = lowest(r, c, a, True)
            check(got >= ref, f"{name}: the g at {r},{c} over the coloured row below shows "
                  f"its descender down to y {ref} as the g at {r},{free[0][0]} does, not {got}")
        return
    check(False, "a row with a g over a coloured blank, a g over none, and an a")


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
    # The links, by file name: relative to the feed's own place.
    links = {link.get("rel"): link.get("href") for link in d.feed.get("links", [])}
    base = "file://" + os.path.abspath(os.path.dirname(feed_path)) + "/"
    for rel, name in want["links"].items():
        check(links.get(rel) in (name, base + name), f"feed link rel={rel} is {name!r}, "
              f"not {links.get(rel)!r}")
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
    with tempfile.TemporaryDirectory() as tmp:
        for i, (family, style, package) in enumerate(FACES):
            os.environ["FONTCONFIG_FILE"] = face_config(os.path.join(tmp, str(i)), family,
                                                        style, package)
            for width in WIDTHS:
                check_pixels(want, want["page"], cells, family, width)
        os.environ.pop("FONTCONFIG_FILE", None)
    check_feed(want, want["feed"])
    print(f"{len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
