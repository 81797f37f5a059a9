#!/usr/bin/env python3
"""Writes seeds/: one input per native orbit file of nativeorb_fuzz.cpp (its
first byte picks the file type and revision, the rest is the body): a GPS
orbit file of revision 2.1 (GPS-UTC and ionosphere blocks, one record), a
GLONASS orbit file (the two time blocks, one record) and a precise orbit
file (one block of two satellites)."""
import os
import struct


def gps_body():
    utc = bytearray(56)
    struct.pack_into("<i", utc, 8, 1481)
    struct.pack_into("<d", utc, 16, 61440.0)
    struct.pack_into("<i", utc, 28, 14)
    iono = bytearray(72)
    for k, (a, b) in enumerate(zip((1.1e-8, 7.5e-9, -6e-8, -6e-8), (90112.0, 0.0, -196608.0, -65536.0))):
        struct.pack_into("<d", iono, 4 + 8 * k, a)
        struct.pack_into("<d", iono, 36 + 8 * k, b)
    record = bytearray(192)  # the last value's two high bytes are not stored
    record[0] = 5
    struct.pack_into("<H", record, 2, 1481)
    struct.pack_into("<dddddd", record, 16, -1.1e-8, 397.0, 7200.0, 0.0, 1.2e-12, 2.5e-5)
    record[64] = 141
    values = (40.0, 4.5e-9, 1.2, 2.0e-6, 0.0047, 8.0e-6, 5153.7, 7200.0, 1.0e-7, -2.1, -5.0e-8, 0.96, 230.0, 0.8, -8.0e-9)
    for k, v in enumerate(values):
        struct.pack_into("<d", record, 72 + 8 * k, v)
    return bytes(utc) + bytes(iono) + bytes(record[:190])


def glo_body():
    utc = bytes(56)
    glo_time = bytearray(40)
    struct.pack_into("<i", glo_time, 8, 1481)
    struct.pack_into("<d", glo_time, 16, 7200.0)
    struct.pack_into("<i", glo_time, 36, 14)
    record = bytearray(304)
    struct.pack_into("<i", record, 4, 38)
    for at in (16, 40, 68):
        struct.pack_into("<id", record, at, 1481, 7200.0)
    struct.pack_into("<id", record, 92, 1481, 9000.0)
    record[144] = 1
    values = (1.0e7, 2.0e7, 1.0e7, 1000.0, -2000.0, 500.0, 0.0, 0.0, 0.0)
    for k, v in enumerate(values):
        struct.pack_into("<d", record, 160 + 8 * k, v)
    return utc + bytes(glo_time) + bytes(record)


def precise_body():
    records = b""
    for satellite, x in ((3, 1.5e7), (41, -1.2e7)):
        r = bytearray(33)
        r[0] = satellite
        struct.pack_into("<ddd", r, 8, x, 2.0e7, 5.0e6)
        r[32] = 0x3F
        records += bytes(r)
    block = bytearray(24)
    struct.pack_into("<H", block, 0, 1481)
    struct.pack_into("<I", block, 4, 720000)
    struct.pack_into("<H", block, 18, len(records))
    return bytes(block) + records


# First byte: type = (7, 33, 25)[b % 3], major = 1 + (b >> 6), minor = (b >> 2) & 1.
seeds = {"gps-2.1": bytes([69]) + gps_body(), "glonass-1.0": bytes([1]) + glo_body(), "precise-1.0": bytes([2]) + precise_body()}
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
