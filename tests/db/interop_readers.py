"""A table with memo texts written by the layer, read back field for field
and text for text by python3-dbfread and python3-dbf."""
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
dbfread = need("dbfread", "python3-dbfread")


def expected_records(tool, where):
    out = subprocess.run([tool, "write", where], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def as_date(text):
    return None if text is None else datetime.date.fromisoformat(text)


def check(label, got, want, failures):
    if got != want:
        failures.append(f"{label}: got {got!r}, want {want!r}")


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as where:
        records = expected_records(tool, where)
        live = [r for r in records if not r["deleted"]]
        assert len(live) >= 5 and len(live) < len(records), "the fixture has live and deleted records"
        assert any(len(r["NOTES"]) > 1024 for r in live), "the fixture has texts of several blocks"
        path = f"{where}/PEOPLE.dbf"

        table = dbfread.DBF(path, load=True)
        check("dbfread field names", table.field_names, ["NAME", "BORN", "ACTIVE", "NOTES", "SCORE"], failures)
        check("dbfread live count", len(table.records), len(live), failures)
        check("dbfread deleted count", len(table.deleted), len(records) - len(live), failures)
        for i, (got, want) in enumerate(zip(table.records, live)):
            tag = f"dbfread record {i} ({want['NAME']})"
            check(tag + " NAME", got["NAME"], want["NAME"], failures)
            check(tag + " BORN", got["BORN"], as_date(want["BORN"]), failures)
            check(tag + " ACTIVE", got["ACTIVE"], want["ACTIVE"], failures)
            check(tag + " NOTES", got["NOTES"] or "", want["NOTES"], failures)
            check(tag + " SCORE", round(float(got["SCORE"]), 2), round(want["SCORE"], 2), failures)

        t = dbf.Table(path)
        t.open(dbf.READ_ONLY)
        try:
            check("dbf record count", len(t), len(records), failures)
            for i, (rec, want) in enumerate(zip(t, records)):
                tag = f"dbf record {i} ({want['NAME']})"
                check(tag + " deleted", dbf.is_deleted(rec), want["deleted"], failures)
                if want["deleted"]:
                    continue  # its first data bytes hold the free-record link
                check(tag + " NAME", rec.name.rstrip(), want["NAME"], failures)
                check(tag + " BORN", rec.born if rec.born else None, as_date(want["BORN"]), failures)
                check(tag + " ACTIVE", bool(rec.active), want["ACTIVE"], failures)
                check(tag + " SCORE", round(float(rec.score), 2), round(want["SCORE"], 2), failures)
                if want["NOTES"]:
                    check(tag + " NOTES", rec.notes, want["NOTES"], failures)
                # A record without text holds block number 0, which python-dbf
                # cannot decode (it fails with a TypeError); dbfread reads it above.
        finally:
            t.close()

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
