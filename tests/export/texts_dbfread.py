"""Prints every record of NEWSTEXT.dbf in the current directory as Debian's
python3-dbfread reads it with code page 437: one line per record,
"<title hex> <text hex>", each the UTF-8 bytes in hexadecimal ("-" for a
record without text)."""
import dbfread


def main():
    table = dbfread.DBF("NEWSTEXT.dbf", encoding="cp437", char_decode_errors="strict")
    for rec in table:
        text = rec["Text"]
        print(rec["Title"].encode("utf-8").hex(),
              "-" if text is None else text.encode("utf-8").hex())


if __name__ == "__main__":
    main()
