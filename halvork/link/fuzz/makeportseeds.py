#!/usr/bin/env python3
# Writes the seed inputs of halvork_link_fuzz_port: a receiver answering the
# identification, an answered command and the group download, each answer
# released by its command (testsupport/slicedlink.h). The VERSION body and
# the group logs are those of the replies seeds.
import pathlib, struct, sys, zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "testsupport"))
from slicedseeds import seed  # noqa: E402

def crc(data):  # the receivers' CRC-32: reflected 0xEDB88320, start 0, no final inversion
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF

def log(msg_id, message):
    body = b"\xAA\x44\x12\x1c" + struct.pack("<HH", msg_id, 0) + struct.pack("<H", len(message)) + bytes(18)
    body += message
    return body + struct.pack("<I", crc(body))

here = pathlib.Path(__file__).parent
replies = here / "seeds"
version = (replies / "version").read_bytes()[1:]
comconfig = (replies / "comconfig").read_bytes()[1:]
groupdef = (replies / "groupdef").read_bytes()[1:]
ok = b"<OK\r\n"
# unlogall, log versionb, group add, currentgroup, log groupcomconfiga, log groupdefa
# The line end before the log keeps its answer in two slices.
answers = [ok, b"\r\n" + log(37, version), ok, ok, comconfig, groupdef]

(here / "port-seeds" / "identify-and-download").write_bytes(seed(answers))
# A damaged log before the VERSION log.
damaged = bytearray(log(37, version))
damaged[40] ^= 1
(here / "port-seeds" / "damaged-first").write_bytes(seed([ok, b"\r\n" + bytes(damaged) + log(37, version)]))
