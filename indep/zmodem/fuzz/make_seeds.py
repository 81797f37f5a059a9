#!/usr/bin/env python3
"""Writes seeds/session.bin: what a ZMODEM sender sends for one small file
(ZRQINIT, ZFILE with its name, ZDATA with the bytes, ZEOF, ZFIN, "OO"), with
16-bit CRCs; the frames followed by data have binary headers, as senders
send them."""
import os

def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc

def hex_header(kind, p=(0, 0, 0, 0)):
    body = bytes([kind, *p])
    text = (body.hex() + "%04x" % crc16(body)).encode()
    return b"**\x18B" + text + b"\r\n\x11"

def bin_header(kind, p=(0, 0, 0, 0)):
    body = bytes([kind, *p])
    return b"*\x18A" + escape(body + crc16(body).to_bytes(2, "big"))

def escape(data):
    out = bytearray()
    for b in data:
        if b in (0x18, 0x10, 0x90, 0x11, 0x91, 0x13, 0x93):
            out += bytes([0x18, b ^ 0x40])
        else:
            out.append(b)
    return bytes(out)

def subpacket(data, end=ord("k")):
    crc = crc16(data + bytes([end]))
    return escape(data) + bytes([0x18, end]) + escape(crc.to_bytes(2, "big"))

content = b"$GPGGA,hello from the fuzz seed\r\n"
session = (hex_header(0)                                   # ZRQINIT
           + bin_header(4) + subpacket(b"almanac.alm\0%d 0 0 0 1 %d\0" % (len(content), len(content)))
           + bin_header(10) + subpacket(content, ord("h"))  # ZDATA at 0, ends with ZCRCE
           + hex_header(11, tuple(len(content).to_bytes(4, "little")))
           + hex_header(8) + b"OO")
with open(os.path.join(os.path.dirname(__file__), "seeds", "session.bin"), "wb") as f:
    f.write(session)
