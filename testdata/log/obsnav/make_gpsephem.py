#!/usr/bin/env python3
"""Writes gpsephem.gps: the GPS ephemerides a real OEM4-style receiver log
carries as raw subframes (RAWEPHEMB, message id 41), each re-encoded as the
decoded ephemeris log GPSEPHEMB (message id 7) in the published binary layout,
with the header time of its source log and a CRC-32. Only the ephemerides are
taken; nothing else of the source file.

    make_gpsephem.py SOURCE.gps [OUTPUT]

SOURCE is rcvraw/oemv_200911218.gps of the shared real data."""
import math
import os
import struct
import sys

# The scale factors exactly as the project's subframe decoder writes them, so
# both routes give the same doubles.
PI_SCALE_43 = 3.571577341960846e-13
PI_SCALE_31 = 1.462918079267163e-9
AF2_SCALE = 2.77555756156289e-17
AF1_SCALE = 1.13686837721616e-13
GM = 3.986005e14


def crc32(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xEDB88320 if crc & 1 else crc >> 1
    return crc


def frames(data):
    """(header bytes, message id, body) of every OEM4-style binary log whose CRC holds."""
    i = 0
    while True:
        i = data.find(b"\xaa\x44\x12", i)
        if i < 0 or i + 28 > len(data):
            return
        hlen = data[i + 3]
        msg_id, = struct.unpack_from("<H", data, i + 4)
        blen, = struct.unpack_from("<H", data, i + 8)
        end = i + hlen + blen + 4
        if hlen >= 28 and end <= len(data) and crc32(data[i:end - 4]) == struct.unpack_from("<I", data, end - 4)[0]:
            yield data[i:i + hlen], msg_id, data[i + hlen:end - 4]
            i = end
        else:
            i += 1


def bits(d, offset, width):
    v = 0
    for k in range(offset, offset + width):
        v = (v << 1) | ((d[k // 8] >> (7 - k % 8)) & 1)
    return v


def sbits(d, offset, width):
    v = bits(d, offset, width)
    return v - (1 << width) if v & (1 << (width - 1)) else v


def ura_variance(n):
    a = {1: 2.8, 3: 5.7, 5: 11.3, 15: 31.607}.get(n)
    if a is None:
        a = 2.0 ** (1.0 + n / 2.0) if n <= 6 else 2.0 ** (n - 2.0)
    return a * a


def gpsephem_body(prn, reference_week, sf):
    tow = (bits(sf, 24, 17) - 1) * 6
    week10 = bits(sf, 48, 10)
    z_week = reference_week - ((reference_week - week10) % 1024)
    toe = bits(sf, 456, 16) * 16.0
    week = z_week + (1 if tow - toe > 302399 else -1 if toe - tow > 302399 else 0)
    sqrt_a = bits(sf, 424, 32) * 2.0 ** -19
    a = sqrt_a * sqrt_a
    delta_n = sbits(sf, 312, 16) * PI_SCALE_43
    body = struct.pack("<IdIIIII", prn, float(tow), bits(sf, 64, 6), bits(sf, 288, 8), bits(sf, 696, 8),
                       week, z_week)
    body += struct.pack("<16d", toe, a, delta_n, sbits(sf, 328, 32) * PI_SCALE_31,
                        bits(sf, 376, 32) * 2.0 ** -33, sbits(sf, 640, 32) * PI_SCALE_31,
                        sbits(sf, 360, 16) * 2.0 ** -29, sbits(sf, 408, 16) * 2.0 ** -29,
                        sbits(sf, 624, 16) * 2.0 ** -5, sbits(sf, 296, 16) * 2.0 ** -5,
                        sbits(sf, 528, 16) * 2.0 ** -29, sbits(sf, 576, 16) * 2.0 ** -29,
                        sbits(sf, 592, 32) * PI_SCALE_31, sbits(sf, 704, 14) * PI_SCALE_43,
                        sbits(sf, 544, 32) * PI_SCALE_31, sbits(sf, 672, 24) * PI_SCALE_43)
    iodc = bits(sf, 70, 2) * 256 + bits(sf, 168, 8)
    body += struct.pack("<I5d", iodc, bits(sf, 176, 16) * 16.0, sbits(sf, 160, 8) * 2.0 ** -31,
                        sbits(sf, 216, 22) * 2.0 ** -31, sbits(sf, 200, 16) * AF1_SCALE,
                        sbits(sf, 192, 8) * AF2_SCALE)
    body += struct.pack("<Idd", bits(sf, 42, 1), math.sqrt(GM / (a * a * a)) + delta_n,
                        ura_variance(bits(sf, 60, 4)))
    assert len(body) == 224
    return body


def main():
    source = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                "gpsephem.gps")
    with open(source, "rb") as f:
        data = f.read()
    out = bytearray()
    count = 0
    for header, msg_id, body in frames(data):
        if msg_id != 41 or len(body) < 102:
            continue
        prn, reference_week, _ = struct.unpack_from("<III", body, 0)
        new_body = gpsephem_body(prn, reference_week, body[12:102])
        head = bytearray(header[:28])
        head[3] = 28
        struct.pack_into("<H", head, 4, 7)
        struct.pack_into("<H", head, 8, len(new_body))
        message = bytes(head) + new_body
        out += message + struct.pack("<I", crc32(message))
        count += 1
    with open(output, "wb") as f:
        f.write(out)
    print(f"{count} GPSEPHEMB logs written to {output}")


if __name__ == "__main__":
    main()
