#!/usr/bin/env python3
# Writes the seed inputs of zuvex_fuzz_settings: a receiver answering the
# status, configuration and version requests, each answer (acknowledgement
# and reply) one slice released by the request (testsupport/slicedlink.h).
import pathlib, struct, sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "testsupport"))
from slicedseeds import seed  # noqa: E402

def frame(msg_id, payload):
    f = bytes([1, msg_id, 255 - msg_id, len(payload)]) + payload
    return f + struct.pack("<H", sum(f) & 0xFFFF)

def ack(msg_id):
    return frame(126, bytes([msg_id, 0, 0, 0, 0]))

status = bytearray(40)
status[19:21] = struct.pack("<H", 1049)
config = bytearray(32)
config[0] = 3
config[18:20] = struct.pack("<H", 15)
config[25] = 1
version = bytearray(95)
version[0:11] = b"PLN-SW 3.10"
version[32:45] = b"PLN-BOOT 1.02"
answers = [ack(49) + frame(49, bytes(status)), ack(70) + frame(70, bytes(config)),
           ack(45) + frame(45, bytes(version))]

here = pathlib.Path(__file__).parent / "settings-seeds"
(here / "answers").write_bytes(seed(answers))
# A stale acknowledgement and a damaged frame before each answer.
(here / "noisy").write_bytes(seed([ack(45) + b"\x01\x31\xce\x00\x00\x02" + a for a in answers]))
