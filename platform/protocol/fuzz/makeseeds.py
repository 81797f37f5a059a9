#!/usr/bin/env python3
# Writes the seeds of platform_protocol_fuzz_linkio (testsupport/slicedlink.h):
# lines up to an empty one, blocks received up to an empty one, then the answers to a
# sent block (NAK, then ACK to the second try) and a block received.
import pathlib

def frame(body):
    return b"\x7E\x5A" + bytes([len(body)]) + body + bytes([sum(body) & 0xFF])

def seed(rule, parts):
    # Each part a slice released by a write (the first by the first write).
    sizes = []
    for part in parts:
        assert 0 < len(part) <= 128
        sizes.append(0x80 | (len(part) - 1))
    assert len(sizes) <= 15
    return bytes([rule << 4 | len(sizes)]) + bytes(sizes) + b"".join(parts)

def exchanges(block):
    return [b"\x15", b"\x06" + block]

here = pathlib.Path(__file__).parent / "seeds"
here.mkdir(exist_ok=True)
frames = b"noise" + frame(b"first") + frame(b"\x7E\x5A") + b"\x7E\x5A\x09" + frame(b"") 
(here / "crlf").write_bytes(seed(0, [b"<OK\r\nVERSION 1.2\r\nA\rB\r\n\r\n" + frames] + exchanges(frame(b"block"))))
(here / "lf").write_bytes(seed(1, [b"one\ntwo\r\n\n" + frame(b"") + b"\x06"] + [frame(b"\x00" * 12)]))
# A room of 8 bytes cuts the second line.
(here / "full-room").write_bytes(seed(4 | 3, [b"abc;0123456789ABCDEF;;" + frame(b"z") + frame(b"")] + exchanges(b"junk" + frame(b"ok"))))
