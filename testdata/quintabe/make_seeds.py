#!/usr/bin/env python3
"""Writes seeds/data.bin, the fuzz seed of classlib/io/quintabe: the body of a
small synthetic data-logger file of revision 1.2 (what follows the 128-byte
header): the HDR log, the GRP log, two chained site records and an OEM3 POSB
log, each written from the published layout with its XOR checksum."""
import os
import struct

def log(msg_id, body):
    m = bytearray(struct.pack("<BBBBii", 0xAA, 0x44, 0x11, 0, msg_id, 12 + len(body)) + body)
    x = 0
    for b in m:
        x ^= b
    m[3] = x
    return bytes(m)

def text(s, n):
    return s.encode().ljust(n, b"\0")[:n]

def hdr(first_site):
    body = text("SETUP-A", 13) + bytes(3) + struct.pack("<iI", 0, 20090410) + text("RCV0042", 16) + bytes(36)
    body += text("FW 3.42", 20) + bytes(16) + text("RT-20", 20) + bytes(20)
    body += struct.pack("<iIIdIIdiiiiII", 11, 1526, 0, 487000.0, 502, 0, 488000.0, first_site, 0, 22, 0, 0, 7)
    return log(1025, body + bytes(8))

def grp():
    body = text("GROUP-1", 10) + text("NINE", 9) + text("ANT-9", 17) + text("CHOKE", 17) + bytes(3)
    body += struct.pack("<ffi", 1.5, 10.0, 4)
    for name, trigger in (("RGEB", "ONTIME"), ("RGE", "X"), ("REPB", "")) + (("", ""),) * 7:
        body += text(name, 9) + text(trigger, 17) + bytes(2) + struct.pack("<I", 1)
    return log(1026, body)

def site(number, name, start, end, status, nxt):
    body = text(number, 9) + text(name, 33) + bytes(6) + struct.pack("<f", 1.25) + text("ANT-X", 17) + bytes(3)
    return log(1030, body + struct.pack("<IIdIIdii", 1526, 0, start, 502, 0, end, status, nxt))

def posb():
    return log(1, struct.pack("<i5di3di", 1526, 487391.5, 51.0, -114.0, 1000.0, 0.0, 61, 1.0, 1.0, 1.0, 0))

def data():
    head = 128 + len(hdr(0)) + len(grp())
    first = site("1", "EARLY", 1000.0, 487393.0, 0, 0)
    second_at = head + len(first) + len(posb())
    first = site("1", "EARLY", 1000.0, 487393.0, 0, second_at)
    return hdr(head) + grp() + first + posb() + site("2", "LATE", 487393.0, 487397.0, 0, head)

here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(os.path.join(here, "seeds"), exist_ok=True)
with open(os.path.join(here, "seeds", "data.bin"), "wb") as f:
    f.write(data())
