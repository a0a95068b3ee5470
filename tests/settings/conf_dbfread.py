"""Prints every record of a conference table as dbfread reads it.

One line per live record, in file order:
  <Conf_Nr>|<Conf_Nm>|<Sysop>|<Path>|<ANSI_Nm>|<ASCII_Nm>|<Seqnc>|<Format>
Values are exactly as stored (dbfread strips trailing blanks of C fields).
The field names, types and widths are checked first; a mismatch exits 2.
"""
import importlib
import sys


def need(module, package):
    """The peer module, or a plain message naming its Debian package."""
    try:
        return importlib.import_module(module)
    except ImportError:
        sys.exit(f"{module} is missing: install the Debian package {package} "
                 f"(apt-get install {package}), or run make test as root")


DBF = need("dbfread", "python3-dbfread").DBF

FIELDS = [("CONF_NR", 4), ("CONF_NM", 29), ("SYSOP", 29), ("PATH", 64),
          ("ANSI_NM", 8), ("ASCII_NM", 8), ("SEQNC", 4), ("FORMAT", 1)]


def main():
    table = DBF(sys.argv[1], load=True, char_decode_errors="strict",
                encoding="cp437", ignore_missing_memofile=True)
    got = [(f.name.upper(), f.type, f.length) for f in table.fields]
    want = [(n, "C", w) for n, w in FIELDS]
    if got != want:
        print("fields differ:", got, file=sys.stderr)
        sys.exit(2)
    for rec in table.records:
        print("|".join(rec[f.name] for f in table.fields))


if __name__ == "__main__":
    main()
