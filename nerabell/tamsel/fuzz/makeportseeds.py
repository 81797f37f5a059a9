#!/usr/bin/env python3
# Writes the seed inputs of nerabell_tamsel_fuzz_port: a collector answering
# the wake-up, the four listings and the XMODEM download of the first file,
# each answer released by the command or block answer it follows
# (testsupport/slicedlink.h).
import pathlib, sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "testsupport"))
from slicedseeds import seed, xmodem_blocks as blocks  # noqa: E402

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
