"""A dBASE III table with memo texts written by python3-dbf, opened and read
by the layer, field for field and text for text."""
import datetime
import importlib
import json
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

PEOPLE = [
    ("Grace Hopper", datetime.date(1906, 12, 9), True, "compiler\n" * 120, 85.25),
    ("Alan Turing", datetime.date(1912, 6, 23), False, "short", -3.5),
    ("Removed", datetime.date(1950, 1, 1), True, "removed text " * 50, 1.0),
    ("No Date", None, False, "x" * 511, 0.0),
    ("After", datetime.date(2000, 2, 29), True, "after the 511", 12345.67),
]


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as where:
        t = dbf.Table(f"{where}/pyout", "NAME C(20); BORN D; ACTIVE L; NOTES M; SCORE N(10,2)",
                      dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for row in PEOPLE:
            t.append(row)
        dbf.delete(t[2])
        t.close()

        out = subprocess.run([tool, "read", where, "pyout"], capture_output=True, text=True)
        if out.returncode != 0:
            print(out.stderr)
            return 1
        got = json.loads(out.stdout)
        if got["fields"] != ["NAME", "BORN", "ACTIVE", "NOTES", "SCORE"]:
            failures.append(f"fields: {got['fields']!r}")
        if len(got["records"]) != len(PEOPLE):
            failures.append(f"record count {len(got['records'])}")
        for i, (rec, (name, born, active, notes, score)) in enumerate(zip(got["records"], PEOPLE)):
            want = {
                "deleted": i == 2,
                "NAME": name.ljust(20),
                "BORN": born.isoformat() if born else None,
                "ACTIVE": active,
                "NOTES": notes,
                "SCORE": score,
            }
            for key, value in want.items():
                if key == "SCORE":
                    ok = abs(rec[key] - value) < 1e-9
                else:
                    ok = rec[key] == value
                if not ok:
                    failures.append(f"record {i + 1} {key}: got {rec[key]!r}, want {value!r}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
