#!/usr/bin/env python3
"""Writes seeds/: doltrak.bin, a Doltrak session of two observation messages
(96) and one ephemeris message (95), framed as receivers frame them ("$BIN",
id, length, body, 16-bit sum, CR LF); and the suite's 128-byte header of a
native observation file (type 6) and of a native GPS orbit file (type 7),
each before a few records' worth of zeros."""
import os
import struct


def frame(msg_id, body):
    return b"$BIN" + struct.pack("<HH", msg_id, len(body)) + body + struct.pack("<H", sum(body) & 0xFFFF) + b"\r\n"


def observation(tow, prns):
    b = bytearray(300)
    struct.pack_into("<Hd", b, 2, 1481, tow)
    for i, prn in enumerate(prns):
        at = 12 + 24 * i
        b[at] = prn
        b[at + 3] = 5
        struct.pack_into("<Idd", b, at + 4, 0x0F, 2.0e7 + 1000 * i, 1.0e6 + 10 * i)
    return frame(96, bytes(b))


def ephemeris(prn, week):
    b = bytearray(128)
    struct.pack_into("<H", b, 0, prn)

    def word(s, w, bits24):
        struct.pack_into("<I", b, 8 + 40 * (s - 1) + 4 * (w - 1), (bits24 << 6) & 0xFFFFFFFF)

    word(1, 3, week << 14)
    sqrt_a = round(5153.7 * 524288.0)
    word(2, 8, sqrt_a >> 24)
    word(2, 9, sqrt_a & 0xFFFFFF)
    word(2, 10, (7200 // 16) << 8)
    return frame(95, bytes(b))


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)
with open(os.path.join(here, "doltrak.bin"), "wb") as f:
    f.write(observation(7200.0, [3, 7]) + ephemeris(3, 457) + observation(7201.0, [3, 7, 12]))


def native(file_type):
    header = bytearray(128)
    header[:11] = b"Native file"
    header[60] = 0x1A
    header[61:68] = b"VELMORA"
    header[68:71] = bytes([file_type, 1, 0])
    return bytes(header) + bytes(256)


for name, file_type in (("native-obs.bin", 6), ("native-orbits.bin", 7)):
    with open(os.path.join(here, name), "wb") as f:
        f.write(native(file_type))
