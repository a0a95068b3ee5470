"""Reads the SAUCE record of a file, from the published SAUCE 00 layout.

Usage: sauce_read.py FILE

Prints one "field=value" line a field, texts with their blank padding cut,
and "eof_at=N" for the place of the 0x1A that must stand right before the
record (no comment block). Exit 1 when the file has no valid record.
"""
import struct
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < 129:
        sys.exit("too short for a SAUCE record")
    rec = data[-128:]
    fields = struct.unpack("<5s2s35s20s20s8sIBBHHHHBB22s", rec)
    (ident, version, title, author, group, date, size, datatype, filetype,
     t1, t2, t3, t4, comments, flags, tinfos) = fields
    if ident != b"SAUCE" or version != b"00":
        sys.exit("no SAUCE00 record")
    text = lambda b: b.decode("cp437").rstrip(" ")
    out = {
        "title": text(title), "author": text(author), "group": text(group),
        "date": date.decode("ascii"), "filesize": size, "datatype": datatype,
        "filetype": filetype, "tinfo1": t1, "tinfo2": t2, "tinfo3": t3,
        "tinfo4": t4, "comments": comments, "ice": flags & 1,
        "tflags": flags, "tinfos": tinfos.rstrip(b"\0").decode("ascii"),
        "eof_at": len(data) - 129 if data[-129] == 0x1A else -1,
    }
    for k, v in out.items():
        print("%s=%s" % (k, v))


if __name__ == "__main__":
    main()
