#!/usr/bin/env python3
# Writes the seed inputs of nerabell_tamsel_fuzz_port: a collector answering
# the wake-up, the four listings and the XMODEM download of the first file,
# each answer released by the command or block answer it follows
# (testsupport/slicedlink.h).
import pathlib

def crc16(data):  # CRC-16/XMODEM
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021 if crc & 0x8000 else crc << 1) & 0xFFFF
    return crc

def blocks(payload, size=128):
    out = []
    for n, at in enumerate(range(0, len(payload), size), start=1):
        data = payload[at:at + size].ljust(size, b"\x00")
        out.append(bytes([1 if size == 128 else 2, n & 0xFF, 0xFF - (n & 0xFF)]) + data + crc16(data).to_bytes(2, "big"))
    return out + [b"\x04"]

def seed(answers):
    sizes = []
    for answer in answers:
        for at in range(0, len(answer), 128):
            sizes.append((len(answer[at:at + 128]) - 1) | (0x80 if at == 0 else 0))
    assert len(sizes) <= 15, len(sizes)
    return bytes([len(sizes)]) + bytes(sizes) + b"".join(answers)

here = pathlib.Path(__file__).parent / "port-seeds"
ok = b"OK\r\n"
payload = bytes((i * 31) & 0xFF for i in range(300))
raw = b"SITE1\tJob\t20-3-15\t300\r\nSITE2\tJob\t21-3-15\t4096\r\n\r\n"
listing = [raw, b"ROADS\t812\r\n\r\n", b"\r\n", b"\r\n"]
(here / "list-and-download").write_bytes(seed([ok, ok, ok] + listing + blocks(payload)))
# The last block sent twice (the ACK was lost) and a line without its size.
twice = blocks(payload[:200])
(here / "repeated-block").write_bytes(seed([ok, ok, ok, b"SITE1\tJob\t20-3-15\t200\r\nBAD\tJob\r\n\r\n", b"\r\n", b"\r\n", b"\r\n"] + twice[:-1] + [twice[-2]] + twice[-1:]))
# Every answer at once after the first command.
(here / "all-at-once").write_bytes(b"\x00" + b"".join([ok, ok, ok] + listing + blocks(payload)))
