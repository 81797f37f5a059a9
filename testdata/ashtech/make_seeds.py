#!/usr/bin/env python3
"""Writes seeds/session.bin, the fuzz seed of classlib/io/ashtech: two bytes
(little-endian) with the B-file's length, a small synthetic B-file (k = 3,
three epochs) and an E-file of two GPS records and one GLONASS record."""
import os
import struct

def b_file():
    head = bytearray(90)
    head[0:8] = b"Version:"
    head[10] = 3
    head[11:17] = b"Z-XII3"
    head[47] = 3
    out = bytes(head)
    for n, (site, t) in enumerate([(b"LT03", 318060.0), (b"LT03", 318090.0), (b"????", 318120.0)]):
        sats = [1, 2, 31, 40][: 2 + n]
        nav = site + struct.pack("<d3d3i2dHB", t, 3358766.95, 1294880.08, 5247585.13, 0, 0, 0, 0.0, 0.0, 200, len(sats))
        out += nav
        for s in sats:
            out += bytes([s, 30, 0, 0])
            for j in range(3):
                out += struct.pack("<d4sHBBBBBid", 0.068 + 0.001 * s, b"\0" * 4, 0, 0, 2, 24 if j < 2 else 22, 0, 0, -1131399 * (j + 1), -31591.3175)
    return out

def gps_record(prn, toe):
    body = struct.pack("<hifiifffifdddiffffffdddffhhh", 907, toe - 3600, 4.6e-9, 0x145, toe, 0.0, 2.2e-12, 1.2e-5,
                       0x45, 1.4e-9, 0.25, 0.0045, 5153.7, toe, 1e-7, 250.5, -2e-8, 40.25, 2e-6, 8e-6,
                       -0.6, 0.3, 0.3, -2.6e-9, 1e-10, 0, 0, 0)
    assert len(body) == 128
    return bytes([prn]) + body

def glonass_record():
    rec = struct.pack("<bhiiidffd3d3d3ddbbh6x", 36, 907, 345000, 100, 0, 345600.0, 2.5e-5, 1e-12, 10787.0,
                      1.2e7, -1.5e7, 1.6e7, 1500.0, 2000.0, -1000.0, 1e-6, 2e-6, -3e-6, 0.0, -3, 0, 0)
    assert len(rec) == 129
    return rec

b = b_file()
e = gps_record(1, 324000) + glonass_record() + gps_record(2, 331200)
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "seeds", "session.bin"), "wb") as f:
    f.write(struct.pack("<H", len(b)) + b + e)
