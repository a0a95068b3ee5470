"""NEWSTEXT.dbf and NEWSTEXT.dbt written by kvintake, read by dbfread and dbf.

Runs the real program in a temporary directory of news files and checks
every field and memo text as the two readers see them.
"""
import importlib
import os
import subprocess
import sys
import tempfile


def need(module, package):
    """The peer module, or a plain message naming its Debian package."""
    try:
        return importlib.import_module(module)
    except ImportError:
        sys.exit(f"{module} is missing: install the Debian package {package} "
                 f"(apt-get install {package}), or run make test as root")


dbf = need("dbf", "python3-dbf")
dbfread = need("dbfread", "python3-dbfread")

BIN = os.path.join(os.environ["KV_BIN_DIR"], "kvintake")

FILES = {
    "7-5.nws": b"Board news\r\n4:30 PM\r\nDecember 3, 1988\r\nHello\r\nWorld\r\n",
    "12-3.nws": b"Second item\n16:30:57.89\n12/03/88\n  indented\n\nlast line  \n",
    "0007-010.nws": b"A" * 100 + b"\nreal time\nreal date\nbody\n",
    "9-1.nws": b"No text\n1:00\n1/1/01\n",
    "9-2.nws": b"Long\n1\nD\n" + b"x" * 78 + b"\nnext\n",
}

# Expected per file, in name (byte) order: conf, seq, date, title, time, text.
A100 = "A" * 100
EXPECTED = [
    ("   7", "  10", "real date", A100[:50], "real time", "body"),
    ("  12", "   3", "12/03/88", "Second item", "16:30:57.89", "  indented\n\nlast line  "),
    ("   7", "   5", "December 3, 1988", "Board news", "4:30 PM", "Hello\nWorld"),
    ("   9", "   1", "1/1/01", "No text", "1:00", None),
    ("   9", "   2", "D", "Long", "1", "x" * 78 + "\n\nnext"),
]

failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def main():
    with tempfile.TemporaryDirectory() as d:
        for name, content in FILES.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(content)
        run = subprocess.run([BIN], cwd=d, capture_output=True)
        check("exit code", run.returncode, 0)
        check("stdout", run.stdout, b"")
        path = os.path.join(d, "NEWSTEXT.dbf")

        # dbfread: strips trailing blanks of C fields; a memo block 0 is None.
        table = dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")
        check("dbfread field names", table.field_names,
              ["Conf_Nbr", "Seq_Nbr", "Fmt_Date", "Title", "Time", "Include", "Text"])
        records = list(table)
        check("dbfread record count", len(records), len(EXPECTED))
        for i, (rec, want) in enumerate(zip(records, EXPECTED)):
            conf, seq, date, title, time, text = want
            # dbfread strips blanks on the right only.
            check("dbfread %d Conf_Nbr" % i, rec["Conf_Nbr"], conf)
            check("dbfread %d Seq_Nbr" % i, rec["Seq_Nbr"], seq)
            check("dbfread %d Fmt_Date" % i, rec["Fmt_Date"], date)
            check("dbfread %d Title" % i, rec["Title"], title)
            check("dbfread %d Time" % i, rec["Time"], time)
            check("dbfread %d Include" % i, rec["Include"], False)
            check("dbfread %d Text" % i, rec["Text"], text)

        # dbf: C fields padded to their width, memo texts as stored.
        t = dbf.Table(path, codepage="cp437")
        # python-dbf builds its blank record with 10 bytes for every memo
        # field, whatever the width the file declares (ours is 8); give it
        # the declared width so that it reads the records the file holds.
        types = t._meta.fieldtypes
        for key in [k for k in types if types[k]["Type"] == "Memo"]:
            types[key]["Blank"] = lambda width: b" " * width
        dbf.Record._create_blank_data(t._meta)
        t.open(dbf.READ_ONLY)
        try:
            check("dbf field names", [n.lower() for n in t.field_names],
                  ["conf_nbr", "seq_nbr", "fmt_date", "title", "time", "include", "text"])
            check("dbf record count", len(t), len(EXPECTED))
            for i, (rec, want) in enumerate(zip(t, EXPECTED)):
                conf, seq, date, title, time, text = want
                check("dbf %d conf_nbr" % i, rec.conf_nbr, conf)
                check("dbf %d seq_nbr" % i, rec.seq_nbr, seq)
                check("dbf %d fmt_date" % i, rec.fmt_date, date.ljust(20))
                check("dbf %d title" % i, rec.title, title.ljust(50))
                check("dbf %d time" % i, rec.time, time.ljust(11))
                check("dbf %d include" % i, rec.include, False)
                if text is not None:
                    check("dbf %d text" % i, rec.text, text)
                else:
                    # python-dbf cannot decode a memo field naming block 0
                    # (its empty memo is a str, not bytes); check the field.
                    _, start, _, end = t._meta["text"][:4]
                    check("dbf %d text field" % i, bytes(rec._data[start:end]), b"       0")
        finally:
            t.close()

    for f in failures:
        print(f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
