#!/usr/bin/env python3
"""Writes the reference headers the header tests compare against, built from
the layout alone: title (60 bytes, NUL-padded), 0x1A, "VELMORA", type,
revision major and minor, 57 zero bytes."""
import struct

def header(title, file_type, major=2, minor=1, tag=b"VELMORA"):
    return struct.pack("<60sB7sBBB57s", title, 0x1A, tag, file_type, major, minor, b"")

with open("type16.bin", "wb") as f:
    f.write(header(b"Time Zones", 16))
with open("title60.bin", "wb") as f:
    f.write(header(b"T" * 59 + b"Z", 22))
with open("lowertag.bin", "wb") as f:
    f.write(header(b"GPS Orbits", 7, tag=b"velmora"))
with open("short100.bin", "wb") as f:
    f.write(header(b"Positions", 10)[:100])
