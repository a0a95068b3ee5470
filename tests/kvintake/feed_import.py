"""kvintake --feed: feeds written by Python's own XML writer and by npm's
feed package (a feed generator many sites use), checked by feedparser, the
stored items read by dbfread; a second import stores nothing; hostile
feeds are refused with a clear message, in bounded memory, storing nothing.
"""
import datetime
import email.utils
import importlib
import json
import os
import resource
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def need(module, package):
    try:
        return importlib.import_module(module)
    except ImportError:
        sys.exit(f"{module} is missing: install the Debian package {package}")


dbfread = need("dbfread", "python3-dbfread")
feedparser = need("feedparser", "python3-feedparser")

BIN = os.path.join(os.environ["KV_BIN_DIR"], "kvintake")
ATOM = "http://www.w3.org/2005/Atom"
CONTENT = "http://purl.org/rss/1.0/modules/content/"
UTC = datetime.timezone.utc
failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def run(board, *args):
    r = subprocess.run([BIN, "-d", board, *args], capture_output=True, text=True, timeout=60,
                       env={**os.environ, "TZ": "UTC", "LC_ALL": "C"})
    return r.returncode, r.stderr


def items(board):
    path = os.path.join(board, "NEWSTEXT.dbf")
    if not os.path.exists(path):
        return []
    return [dict(r) for r in dbfread.DBF(path, encoding="cp437")]


def options(board, date_fmt, time_fmt):
    """A KORVELAN.OPT of 119 bytes with the two formats set."""
    raw = bytearray(119)
    raw[70] = ord("A")
    raw[71:73] = date_fmt.to_bytes(2, "little")
    raw[73:75] = time_fmt.to_bytes(2, "little")
    with open(os.path.join(board, "KORVELAN.OPT"), "wb") as f:
        f.write(raw)


def rss(path, entries):
    root = ET.Element("rss", version="2.0")
    ch = ET.SubElement(root, "channel")
    ET.SubElement(ch, "title").text = "Project news"
    ET.SubElement(ch, "link").text = "https://example.org/"
    ET.SubElement(ch, "description").text = "News of the project"
    for e in entries:
        it = ET.SubElement(ch, "item")
        ET.SubElement(it, "title").text = e["title"]
        ET.SubElement(it, "link").text = e["link"]
        if "guid" in e:
            ET.SubElement(it, "guid").text = e["guid"]
        ET.SubElement(it, "pubDate").text = email.utils.format_datetime(e["when"])
        ET.SubElement(it, "description").text = e["html"]
        if "content" in e:
            ET.SubElement(it, "{%s}encoded" % CONTENT).text = e["content"]
    ET.register_namespace("content", CONTENT)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def atom(path, entries):
    ET.register_namespace("", ATOM)
    a = lambda tag: "{%s}%s" % (ATOM, tag)
    root = ET.Element(a("feed"))
    ET.SubElement(root, a("title")).text = "Weather"
    ET.SubElement(root, a("id")).text = "urn:uuid:60a76c80-d399-11d9-b93C-0003939e0af6"
    ET.SubElement(root, a("updated")).text = "2027-01-04T03:00:00Z"
    for e in entries:
        en = ET.SubElement(root, a("entry"))
        ET.SubElement(en, a("title"), type="html").text = e["title_html"]
        ET.SubElement(en, a("id")).text = e["id"]
        ET.SubElement(en, a("link"), rel="alternate", href=e["link"])
        ET.SubElement(en, a("updated")).text = e["when"].isoformat()
        if "xhtml" in e:
            summary = ET.SubElement(en, a("summary"), type="xhtml")
            div = ET.fromstring('<div xmlns="http://www.w3.org/1999/xhtml">%s</div>' % e["xhtml"])
            summary.append(div)
        else:
            ET.SubElement(en, a("content"), type="html").text = e["html"]
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def cp437(text):
    """UTF-8 text as kvintake stores it: CP437, "?" for what has none."""
    return text.encode("cp437", errors="replace").decode("cp437")


RSS_ENTRIES = [
    {"title": "Caf\u00e9 opens \u2013 today", "link": "https://example.org/3", "guid": "tag:example.org,2027:3",
     "when": datetime.datetime(2027, 1, 3, 18, 5, 9, tzinfo=UTC),
     "html": "<p>Newest <b>item</b> &amp; more.</p>"},
    {"title": "Second", "link": "https://example.org/2",
     "when": datetime.datetime(2026, 12, 31, 23, 59, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=-5))),
     "html": "<p>short summary</p>", "content": "<p>The <i>full</i> text.</p><p>Two paragraphs.</p>"},
    {"title": "First", "link": "https://example.org/1", "guid": "tag:example.org,2027:1",
     "when": datetime.datetime(2026, 7, 4, 9, 30, 0, tzinfo=UTC),
     "html": "Plain words &lt;not a tag&gt;"},
]


def test_rss(board, feed):
    options(board, 1, 5)  # "3 Dec 88", "16:30"
    rss(feed, RSS_ENTRIES)
    parsed = feedparser.parse(feed)
    check("feedparser sees a sound feed", parsed.bozo, False)
    check("feedparser entries", len(parsed.entries), 3)
    rc, err = run(board, "--feed", feed, "--conference", "7")
    check("rss exit", (rc, err), (0, err if "no CP437 form" in err else ""))
    got = items(board)
    # Oldest first, numbered from 1; titles, dates and times as the board
    # writes them (UTC here), the text from content:encoded over description.
    by_date = sorted(parsed.entries, key=lambda e: e.published_parsed)
    check("rss count", len(got), 3)
    want_dates = [("4 Jul 26", "09:30"), ("1 Jan 27", "04:59"), ("3 Jan 27", "18:05")]
    want_texts = ["Plain words <not a tag>", "The full text.\n\nTwo paragraphs.",
                  "Newest item & more."]
    for i, (rec, entry) in enumerate(zip(got, by_date)):
        check("rss %d conf" % i, rec["Conf_Nbr"], "   7")
        check("rss %d seq" % i, rec["Seq_Nbr"], "%4d" % (i + 1))
        check("rss %d title" % i, rec["Title"], cp437(entry.title))
        check("rss %d date" % i, (rec["Fmt_Date"], rec["Time"]), want_dates[i])
        check("rss %d text" % i, rec["Text"], cp437(want_texts[i]))
    return got


def test_again_and_newest(board, feed, before):
    # The same feed again: nothing more stored, nothing changed.
    rc, _ = run(board, "--feed", feed, "--conference", "7")
    check("second import exit", rc, 0)
    check("second import stores nothing", items(board), before)
    # A feed that gained two entries, and --newest 1: only the newest.
    more = [{"title": "Newest of all", "link": "https://example.org/5", "guid": "g5",
             "when": datetime.datetime(2027, 1, 4, 2, 0, 0, tzinfo=UTC), "html": "five"},
            {"title": "Fourth", "link": "https://example.org/4", "guid": "g4",
             "when": datetime.datetime(2027, 1, 4, 1, 0, 0, tzinfo=UTC), "html": "four"}]
    rss(feed, more + RSS_ENTRIES)
    rc, _ = run(board, "--feed", feed, "--conference", "7", "--newest", "1")
    check("newest exit", rc, 0)
    got = items(board)
    check("newest adds one", [(r["Seq_Nbr"], r["Title"]) for r in got[3:]], [("   4", "Newest of all")])
    # Then all: the one left out comes in; an entry's link stands in for
    # its id where it has none (the second entry): still stored once.
    rc, _ = run(board, "--feed", feed, "--conference", "7")
    got = items(board)
    check("the rest", [(r["Seq_Nbr"], r["Title"]) for r in got[4:]], [("   5", "Fourth")])
    # Another conference takes the same entries as its own.
    rc, _ = run(board, "--feed", feed, "--conference", "8", "--newest", "2")
    check("other conference", [(r["Conf_Nbr"], r["Title"]) for r in items(board)[5:]],
          [("   8", "Fourth"), ("   8", "Newest of all")])


def test_atom(board, feed):
    entries = [
        {"title_html": "Storm <b>warning</b>", "id": "urn:w:2", "link": "https://w/2",
         "when": datetime.datetime(2027, 1, 2, 6, 0, 0, tzinfo=UTC),
         "html": "<div>Wind <em>100</em> km/h &#8211; stay in.</div>"},
        {"title_html": "Sunny", "id": "urn:w:1", "link": "https://w/1",
         "when": datetime.datetime(2027, 1, 1, 12, 0, 0, tzinfo=UTC),
         "xhtml": "<p>Clear <b>sky</b> &amp; 20&#176;</p><p>No wind.</p>"},
    ]
    atom(feed, entries)
    parsed = feedparser.parse(feed)
    check("feedparser atom", (parsed.bozo, parsed.version, len(parsed.entries)), (False, "atom10", 2))
    rc, err = run(board, "--feed", feed, "--conference", "2")
    check("atom exit", rc, 0)
    got = [(r["Title"], r["Fmt_Date"], r["Time"], r["Text"]) for r in items(board)]
    check("atom items", got, [
        ("Sunny", "January 1, 2027", "12:00:00.00", cp437("Clear sky & 20\u00b0\n\nNo wind.")),
        # feedparser keeps an html title's markup ("Storm <b>warning</b>");
        # a news title is text.
        ("Storm warning", "January 2, 2027", "06:00:00.00",
         cp437("Wind 100 km/h ? stay in.")),
    ])
    check("feedparser's title", parsed.entries[0].title, "Storm <b>warning</b>")


def npm_feed_modules():
    """node_modules holding npm's feed package, installed into the build
    tree the first time (under a lock: the test builds run at once)."""
    prefix = os.path.abspath(os.path.join(os.environ["KV_TEST_BIN_DIR"], "..", "node-feed"))
    modules = os.path.join(prefix, "node_modules")
    here = os.path.dirname(os.path.abspath(__file__))
    script = ("test -d %s/feed || { mkdir -p %s && cp %s/feedgen/package.json %s/ && "
              "npm install --prefix %s --no-audit --no-fund --loglevel=error; }"
              % (modules, prefix, here, prefix, prefix))
    r = subprocess.run(["flock", prefix + ".lock", "sh", "-c", script],
                       capture_output=True, text=True)
    if r.returncode != 0:
        failures.append("npm install feed failed: " + r.stderr)
        return None
    return modules


def test_npm_feed(root, d):
    modules = npm_feed_modules()
    if modules is None:
        return
    entries = [
        {"id": "https://news.example.org/3", "title": "Node Été & friends",
         "link": "https://news.example.org/3", "date": "2027-01-03T20:15:00.000Z",
         "description": "Summary three", "content": "<p>Full <strong>three</strong>.</p><p>Bye &amp; thanks</p>"},
        {"id": "https://news.example.org/2", "title": "Two", "link": "https://news.example.org/2",
         "date": "2027-01-02T08:00:00.000Z", "description": "<p>Only a summary &#8212; two</p>"},
    ]
    src = os.path.join(d, "entries.json")
    with open(src, "w") as f:
        json.dump(entries, f)
    rss_path, atom_path = os.path.join(d, "npm.rss"), os.path.join(d, "npm.atom")
    here = os.path.dirname(os.path.abspath(__file__))
    r = subprocess.run(["node", os.path.join(here, "feedgen", "make_feeds.js"), modules, src,
                        rss_path, atom_path], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append("make_feeds.js: " + r.stderr)
        return
    want = [("   1", "Two", "January 2, 2027", "08:00:00.00", "Only a summary ? two"),
            ("   2", "Node Été & friends", "January 3, 2027", "20:15:00.00",
             "Full three.\n\nBye & thanks")]
    for kind, path in (("rss", rss_path), ("atom", atom_path)):
        parsed = feedparser.parse(path)
        check("npm %s: feedparser" % kind, (parsed.bozo, len(parsed.entries)), (False, 2))
        board = os.path.join(root, "npm-" + kind)
        os.mkdir(board)
        for attempt in ("first", "second"):
            rc, err = run(board, "--feed", path, "--conference", "5")
            # The em dash has no CP437 form: said once, while it is stored.
            said = "entry https://news.example.org/2: 1 character has no CP437 form\n"
            check("npm %s %s run" % (kind, attempt), (rc, err),
                  (0, "kvintake: %s: %s" % (path, said) if attempt == "first" else ""))
            got = [(r["Seq_Nbr"], r["Title"], r["Fmt_Date"], r["Time"], r["Text"])
                   for r in items(board)]
            check("npm %s %s items" % (kind, attempt), got,
                  [tuple(cp437(x) for x in w) for w in want])


HOSTILE = {
    "billion laughs": (b'<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaa">'
                       + b"".join(b'<!ENTITY %c "&%c;&%c;&%c;&%c;&%c;&%c;&%c;&%c;&%c;&%c;">'
                                  % ((98 + i,) + (97 + i,) * 10) for i in range(9))
                       + b']><rss version="2.0"><channel><item><title>&j;</title></item></channel></rss>',
                       "declares an entity"),
    "external entity": (b'<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
                        b'<rss version="2.0"><channel><item><title>&x;</title></item></channel></rss>',
                        "declares an entity"),
    "parameter entity": (b'<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY % p SYSTEM "file:///etc/passwd"> %p;]>'
                         b'<rss version="2.0"><channel/></rss>', "declares an entity"),
    "broken": (b'<rss version="2.0"><channel><item><title>cut</item></channel></rss>',
               "is not well-formed XML at line 1"),
    "not a feed": (b"<html><body>hello</body></html>", "is not an RSS 2.0 or Atom 1.0 feed"),
    "empty": (b"", "is not well-formed XML"),
}


def test_hostile(board, d):
    for name, (data, message) in HOSTILE.items():
        path = os.path.join(d, name.replace(" ", "_") + ".xml")
        with open(path, "wb") as f:
            f.write(data)
        rc, err = run(board, "--feed", path, "--conference", "1")
        check("%s: exit" % name, rc, 2)
        check("%s: message" % name, message in err and path in err and "nothing stored" in err, True)
        if message not in err:
            failures.append("%s said: %s" % (name, err))
    # An external DTD named but never fetched: the feed reads as it is.
    path = os.path.join(d, "dtd.xml")
    with open(path, "wb") as f:
        f.write(b'<?xml version="1.0"?><!DOCTYPE rss SYSTEM "http://127.0.0.1:1/rss.dtd">'
                b'<rss version="2.0"><channel><item><title>With DTD</title><guid>d1</guid>'
                b'</item></channel></rss>')
    rc, err = run(board, "--feed", path, "--conference", "1")
    check("dtd feed", (rc, [r["Title"] for r in items(board)]), (0, ["With DTD"]))
    # 100 MB in one description: refused at the size cap, in bounded memory.
    path = os.path.join(d, "huge.xml")
    with open(path, "wb") as f:
        f.write(b'<rss version="2.0"><channel><item><title>big</title><description>')
        chunk = b"a" * (1 << 20)
        for _ in range(100):
            f.write(chunk)
        f.write(b"</description></item></channel></rss>")
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    rc, err = run(board, "--feed", path, "--conference", "1")
    peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    check("huge: exit", rc, 2)
    check("huge: message", "is larger than 32 MiB" in err, True)
    check("huge: memory under 160 MiB", peak_kib < 160 * 1024 or peak_kib == before, True)
    # What is not a file: a fifo nobody writes to reads as empty and ends at
    # once, a device and a directory are refused; a pipe is read as it comes.
    fifo = os.path.join(d, "feed.fifo")
    os.mkfifo(fifo)
    for name, path, message in (("fifo", fifo, "not well-formed"),
                                ("device", "/dev/zero", "is not a file or a pipe"),
                                ("directory", d, "is not a file or a pipe")):
        try:
            rc, err = run(board, "--feed", path, "--conference", "1")
        except subprocess.TimeoutExpired:
            rc, err = None, "hung"
        check("%s: exit and message" % name, (rc, message in err and path in err), (2, True))
    piped = subprocess.run([BIN, "-d", board, "--feed", "/dev/stdin", "--conference", "1"],
                           input=b'<rss version="2.0"><channel><item><title>Piped</title>'
                                 b'<guid>p1</guid></item></channel></rss>',
                           capture_output=True, timeout=60,
                           env={**os.environ, "TZ": "UTC", "LC_ALL": "C"})
    check("pipe: exit", piped.returncode, 0)
    check("hostile feeds stored nothing", [r["Title"] for r in items(board)],
          ["With DTD", "Piped"])


def main():
    with tempfile.TemporaryDirectory() as d:
        for sub in ("rss", "atom", "hostile"):
            os.mkdir(os.path.join(d, sub))
        got = test_rss(os.path.join(d, "rss"), os.path.join(d, "project.rss"))
        test_again_and_newest(os.path.join(d, "rss"), os.path.join(d, "project.rss"), got)
        test_atom(os.path.join(d, "atom"), os.path.join(d, "weather.atom"))
        test_npm_feed(d, d)
        test_hostile(os.path.join(d, "hostile"), d)
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
