#!/usr/bin/python3
"""Independent reader and writer of dBASE/FoxPro tables for the engine's tests.

  dbfcheck.py dbfread TABLE   dump with python3-dbfread
  dbfcheck.py dbf TABLE       dump with python3-dbf
  dbfcheck.py write TABLE     write a FoxPro 2 table with python3-dbf

A dump is one line of fields (name type length decimals) and one line per
record: the deleted flag, then each value; memos and texts as hex of their
bytes (latin-1), numbers with repr, logicals as T/F/?.
"""
import sys


def show(value):
    if value is None:
        return "?"
    if value is True:
        return "T"
    if value is False:
        return "F"
    if isinstance(value, bytes):
        return value.hex()
    if isinstance(value, str):
        return value.rstrip(" ").encode("latin-1").hex()
    if isinstance(value, float):
        return "%.7f" % value
    return str(value)


def dump_dbfread(path):
    import dbfread
    table = dbfread.DBF(path, encoding="latin-1", load=True, char_decode_errors="strict")
    print(" ".join("%s:%s:%d:%d" % (f.name, f.type, f.length, f.decimal_count) for f in table.fields))
    for deleted, records in ((False, table.records), (True, table.deleted)):
        for r in records:
            print(("*" if deleted else "-") + " " + " ".join(show(v) for v in r.values()))


def dump_dbf(path):
    import dbf
    table = dbf.Table(path, codepage="cp1252")
    table.open(dbf.READ_ONLY)
    fields = []
    for name in table.field_names:
        info = table.field_info(name)
        fields.append("%s:%s:%d:%d" % (name.upper(), chr(info.field_type), info.length, info.decimal))
    print(" ".join(fields))
    for r in table:
        values = []
        for name in table.field_names:
            v = r[name]
            if isinstance(v, str):
                v = v.rstrip(" ").encode("cp1252").hex()
            values.append(show(v) if not isinstance(v, str) else v)
        print(("*" if dbf.is_deleted(r) else "-") + " " + " ".join(values))
    table.close()


def write(path):
    import dbf
    table = dbf.Table(path, "NAME C(64); LAT N(15,10); LON N(15,10); HGT N(15,7); OBSTR M; SELECTED L",
                      dbf_type="fp", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    table.append(("ALPHA", 45.5, -73.25, 120.5, "\x01\x03ABC\x02   45   10  120    0", True))
    table.append(("Beta", -33.875, 151.125, 5.0, "", False))
    table.append(("Gamma", 0.0, 0.0, 0.0, "note", False))
    dbf.delete(table[2])
    table.close()


if __name__ == "__main__":
    {"dbfread": dump_dbfread, "dbf": dump_dbf, "write": write}[sys.argv[1]](sys.argv[2])
