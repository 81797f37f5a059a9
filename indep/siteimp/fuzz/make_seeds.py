#!/usr/bin/env python3
"""Writes seeds/: one input per point-import source of sources_fuzz.cpp. Each
holds a small dBASE III table with the source's fields (two points, one of
them deleted); the survey project input puts a project file naming
"ABSITE.DBF" in its own folder before its table."""
import os
import struct


def dbf(name_field, height_field):
    fields = [(name_field, b"C", 40, 0), (b"LAT", b"N", 15, 10), (b"LON", b"N", 15, 10), (height_field, b"N", 10, 3)]
    record_length = 1 + sum(f[2] for f in fields)
    rows = [(b" ", b"Base camp", 47.5, 8.25, 412.5), (b"*", b"Old mark", -33.0, 151.0, 12.0)]
    header_length = 32 + 32 * len(fields) + 1
    out = struct.pack("<BBBBIHH20x", 0x03, 126, 12, 15, len(rows), header_length, record_length)
    for name, kind, length, decimals in fields:
        out += struct.pack("<11sc4xBB14x", name, kind, length, decimals)
    out += b"\r"
    for flag, name, lat, lon, height in rows:
        out += flag + name.ljust(40) + (b"%15.10f" % lat) + (b"%15.10f" % lon) + (b"%10.3f" % height)
    return out + b"\x1a"


def survey_project(text4):
    header = bytearray(128)
    header[:14] = b"Survey project"
    header[60] = 0x1A
    header[61:68] = b"VELMORA"
    header[68:71] = bytes([23, 2, 1])
    return bytes(header) + text4


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)
points = dbf(b"NAME", b"HGT")
survey = survey_project(b"AB\0\0")
seeds = {
    "control-points": b"\x00" + points,
    "project": b"\x01" + points,
    "survey-project": b"\x02" + struct.pack("<H", len(survey)) + survey + dbf(b"SITE_NAME", b"HEIGHT"),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
