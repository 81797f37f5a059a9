#!/usr/bin/env python3
"""Writes zmesb.bin: Zeiss measurement logs laid out from the published
ZMESB table (OEM3-style 12-byte header, week, seconds, count, 42-byte packed
records), for the measurement-log tests. Run: python3 make_zeiss.py"""
import struct


def frame(msg_id, body):
    m = bytearray(b'\xaa\x44\x11\x00') + struct.pack('<ii', msg_id, 12 + len(body)) + body
    x = 0
    for b in m:
        x ^= b
    m[3] = x
    return bytes(m)


def word(channel, frequency=0, state=4):
    return state | channel << 4 | 1 << 9 | frequency << 20


def zmesb(week, seconds, records, count=None):
    body = struct.pack('<idH', week, seconds, len(records) if count is None else count)
    for prn, status, psr, psrstd, adr, adrstd, dop, cno, lock in records:
        body += struct.pack('<HIdfdffff', prn, status, psr, psrstd, adr, adrstd, dop, cno, lock)
    return frame(201, body)


epoch1 = [
    (12, word(3), 21085818.268, 0.08, -110806726.009, 0.004, -884.5, 50.25, 1200.5),
    (12, word(3, 1), 21085815.965, 0.25, -86342851.094, 0.006, -688.75, 42.5, 1100.25),
    (138, word(5), 20439317.048, 300.0, -107409376.171, -0.25, 25000.0, 48.0, 28800.0),
]
# Second epoch: the middle record's channel number (30) is invalid, the last
# one's values pass the receiver's limits.
epoch2 = [
    (12, word(3), 21085819.0, 0.08, -110806730.0, 0.004, -884.5, 50.25, 1201.5),
    (7, word(30), 22000000.0, 0.1, -1.0, 0.004, 1.0, 40.0, 10.0),
    (9, word(6), 23000000.0, 300.1, -120000000.0, -0.3, 25000.5, 45.0, 28800.5),
]
position = frame(202, bytes(64))
with open('zmesb.bin', 'wb') as f:
    f.write(zmesb(1526, 487392.0, epoch1))
    f.write(position)
    f.write(zmesb(1526, 487393.0, epoch2))
