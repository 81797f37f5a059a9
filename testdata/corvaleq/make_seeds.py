#!/usr/bin/env python3
"""Writes seeds/data.bin, the fuzz seed of classlib/io/corvaleq: the body of a
small synthetic CorvaleQ data file (what follows the 128-byte header): a
FILEHDR naming the VERSION, TIME and GROUPDEF logs and a chain of two site
definitions, an IONUTC and a GLOCLOCK log. Every log is written from the
published OEM4 binary layout with its CRC-32."""
import os
import struct

def crc32(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xEDB88320 if crc & 1 else crc >> 1
    return crc

def log(msg_id, body, week=1562, ms=515220000):
    head = struct.pack("<BBBBHBBHHBBHIIHH", 0xAA, 0x44, 0x12, 28, msg_id, 0, 0xC0, len(body), 0, 160, 180,
                       week, ms, 0, 0, 4807)
    m = head + body
    return m + struct.pack("<I", crc32(m))

def text(s, n):
    return s.encode().ljust(n, b"\0")[:n]

def filehdr(version, time, group, site):
    body = text("JOB17", 12) + struct.pack("<iiIIIIidiii", 4096, 77, 1562, 1562, 0, 0, 0, 0.0, 0, 0, 0)
    return log(147, body + struct.pack("<11I", version, time, 0, group, site, 0, 0, 0, 0, 0, 0))

def sitedef(nxt, number, name, antenna, status):
    body = struct.pack("<i", nxt) + text(number, 8) + text(name, 32) + struct.pack("<If", 0, 1.5)
    return log(153, body + text(antenna, 16) + struct.pack("<IIIIIi", 1562, 1562, 515230000, 515250000, status, 0))

def version():
    body = struct.pack("<i", 2)
    for kind, model in ((1, "OEMV3"), (3, "HalvorK RX")):
        body += struct.pack("<i", kind) + text(model, 16) + text("DAB0717", 16) + text("1", 16)
        body += text("3.7", 16) + text("1.0", 16) + text("2009/Dec/01", 12) + text("12:00:00", 12)
    return log(37, body)

def time_log():
    return log(101, struct.pack("<idddiBBBBIi", 0, 0.0, 0.0, -14.0, 2009, 12, 18, 23, 0, 0, 1))

def groupdef():
    body = text("GROUP1", 12) + text("T2", 8) + text("ANT123", 16) + text("GPS-702", 16)
    body += struct.pack("<ffIII3d", 1.2, 10.0, 4, 0, 1, 51.0, -114.0, 1000.0) + text("T3", 8) + text("Site", 32)
    return log(148, body + struct.pack("<I", 2) + text("T4", 5) + struct.pack("<BHIdIi", 1, 2, 3, 0.5, 4, 0))

def ionutc():
    return log(8, struct.pack("<8diIddiiiii", 1e-8, 0, 0, 0, 9e4, 0, 0, 0, 1562, 405504, 2.5e-9, 0, 1562, 7, 15, 15, 0))

def gloclock():
    body = bytearray(61)
    body[32:34] = struct.pack("<H", 1083)
    body[36:44] = struct.pack("<d", -1.5e-5)
    return log(719, bytes(body))

def data():
    ver, tim, grp = version(), time_log(), groupdef()
    first = 128 + len(filehdr(0, 0, 0, 0))
    at_ver, at_time = first, first + len(ver)
    at_grp = at_time + len(tim)
    at_site1 = at_grp + len(grp)
    site1 = sitedef(0, "S1", "Before", "CorvaleQ_Slant", 0)
    at_site2 = at_site1 + len(site1)
    site2 = sitedef(at_site1, "S2", "After", "CorvaleQ_Vert", 2)
    return (filehdr(at_ver, at_time, at_grp, at_site2) + ver + tim + grp + site1 + site2 + ionutc()
            + gloclock())

here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(os.path.join(here, "seeds"), exist_ok=True)
with open(os.path.join(here, "seeds", "data.bin"), "wb") as f:
    f.write(data())
