#!/usr/bin/env python3
"""Writes the small time-zone files the options tests read.

TIMEZONE.DAT: the suite's 128-byte header (type 16) and six 180-byte zone
records, the display name at bytes 82..179. The last name fills its 98 bytes
with no zero byte, so a reader must stop at the record's end.
BADTYPE.DAT: the same records behind a header of type 17.
"""
import struct

NAMES = [
    "(GMT-05:00) Eastern Time (US & Canada)",
    "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi",
    "(GMT) Universal Time Coordinated",
    "(GMT-03:30) Newfoundland",
    "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
]
LONG = "(GMT+09:00) Osaka, Sapporo, Tokyo" + " and a description long enough to fill the record" * 2
NAMES.append(LONG[:98])


def header(file_type):
    title = b"Time Zones".ljust(60, b"\0")
    return title + b"\x1a" + b"VELMORA" + struct.pack("<BBB", file_type, 2, 1) + bytes(128 - 71)


def record(name):
    raw = name.encode("ascii")
    assert len(raw) <= 98
    return bytes(range(82)) + raw.ljust(98, b"\0")


def write(path, file_type):
    with open(path, "wb") as out:
        out.write(header(file_type))
        for name in NAMES:
            out.write(record(name))
        out.write(b"\0" * 40)  # a cut-off record at the end is not a zone


write("TIMEZONE.DAT", 16)
write("BADTYPE.DAT", 17)
