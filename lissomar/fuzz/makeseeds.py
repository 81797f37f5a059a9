#!/usr/bin/env python3
# Writes the seed inputs of lissomar_fuzz_replies: what a receiver sends
# during a download (the command's answer, the file header, the blocks) and
# a directory listing. The first byte of an input chooses the reader.
import struct, zlib, pathlib

def crc(data):  # the receivers' CRC-32: reflected 0xEDB88320, start 0, no final inversion
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF

def log(msg_id, message):
    header = b"\xAA\x44\x12\x1c" + struct.pack("<HH", msg_id, 0) + struct.pack("<H", len(message)) + bytes(18)
    body = header + message
    return body + struct.pack("<I", crc(body))

here = pathlib.Path(__file__).parent / "seeds"
data = bytes(range(256)) * 8
blocks = b"".join(log(8192, struct.pack("<II", i, len(data[i*1024:(i+1)*1024])) + data[i*1024:(i+1)*1024])
                  for i in range(2))
header = log(147, bytes(12) + struct.pack("<I", len(data)))
(here / "download").write_bytes(b"\x01" + log(1, b"OK") + header + blocks)
(here / "download-empty").write_bytes(b"\x01" + log(1, b"OK") + log(147, bytes(16)))
entry = b"LOG00001.GPS" + struct.pack("<IIII", 2048, 0, 20090902, 231037)
(here / "directory").write_bytes(b"\x00" + log(159, entry) + log(159, b"B.GPS".ljust(12, b"\0") + bytes(16)))
