#!/usr/bin/env python3
"""Writes index-seeds/: the seeds of the index target: stored indexes (.OIX) of the table
that index_fuzz.cpp makes (NAME C 8, CITY C 6; three records), one current
and one stale (a record count the table does not have)."""
import os
import struct

RECORDS = [("ALPHA", "Paris"), ("beta", "paris"), ("ALPHA", "Oslo")]
RECORD_LENGTH = 1 + 8 + 6


def text(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def tag(name, expression, unique, keys):
    entries = sorted(keys)
    if unique:
        kept, seen = [], set()
        for key, recno in entries:
            if key not in seen:
                kept.append((key, recno))
                seen.add(key)
        entries = kept
    length = len(entries[0][0])
    out = text(name) + text(expression) + text("") + struct.pack("<hHI", unique, length, len(entries))
    for key, recno in entries:
        out += key.encode() + struct.pack("<i", recno)
    return out


def index(count):
    names = [(n.ljust(8), r) for r, (n, _) in enumerate(RECORDS, 1)]
    cities = [(c.ljust(6).upper(), r) for r, (_, c) in enumerate(RECORDS, 1)]
    out = b"ORBIDX\x1a\x01" + struct.pack("<IIH", count, RECORD_LENGTH, 2)
    return out + tag("NAME", "NAME", 0, names) + tag("CITY", "UPPER(CITY)", 20, cities)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "index-seeds")
for name, count in (("current.oix", len(RECORDS)), ("stale.oix", len(RECORDS) + 1)):
    with open(os.path.join(here, name), "wb") as f:
        f.write(index(count))
