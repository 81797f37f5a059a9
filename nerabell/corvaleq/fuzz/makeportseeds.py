#!/usr/bin/env python3
# Writes the seed inputs of nerabell_corvaleq_fuzz_port: a receiver found by
# its status log, switched to the stored speed, answering the handshake and
# listing its files, then sending the dump series of the first; each answer
# released by the command it answers (testsupport/slicedlink.h). The text
# answer to the search's first "unlogall" is dropped unread, as the next
# command's flush drops it.
import pathlib, struct, sys, zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "testsupport"))
from slicedseeds import seed  # noqa: E402

SYNC = b"\xAA\x44\x12"
PORT = 0x20  # the receiver's COM1

def crc(data):  # reflected 0xEDB88320, start 0, no final inversion
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF

def message(msg_id, payload, response=False, sequence=0):
    header = SYNC + bytes([28]) + struct.pack("<HBBHH", msg_id, 0x80 if response else 0, PORT, len(payload), sequence)
    body = header.ljust(28, b"\0") + payload
    return body + struct.pack("<I", crc(body))

def ok(command):
    return message(command, struct.pack("<I", 1) + b"OK", response=True)

LOG, COM, PREPARE, SELECT, DUMPMODE = 1, 4, 157, 185, 237
RXSTATUS, DIRENT, DUMP = 93, 159, 146

def status(aux2=0x8):
    return message(RXSTATUS, struct.pack("<II", 0, 4).ljust(40, b"\0") + struct.pack("<II", aux2, 0))

def entry(name, size, sequence):
    return message(DIRENT, name.encode().ljust(12, b"\0") + struct.pack("<IIII", size, 0, 20260315, 134501),
                   sequence=sequence)

def dump(data, sequence):
    return message(DUMP, struct.pack("<II", 0, len(data)) + data, sequence=sequence)

here = pathlib.Path(__file__).parent / "port-seeds"
text = b"\r\n<OK\r\n[COM1]"
content = bytes((i * 31) & 0xFF for i in range(40))
found = [text, ok(LOG) + status(), ok(COM), b"\r", text, ok(PREPARE)]
(here / "list-and-dump").write_bytes(seed(
    found + [ok(LOG) + entry("SITE0001.DAT", len(content), 0),
             ok(PREPARE), ok(SELECT), ok(DUMPMODE), ok(LOG) + dump(content, 0), ok(DUMPMODE)]))
# Two files; the dump in two blocks.
first, second = content[:24], content[24:]
(here / "two-files-two-blocks").write_bytes(seed(
    found + [ok(LOG) + entry("SITE0001.DAT", len(content), 1) + entry("SITE0002.DAT", 7, 0),
             ok(PREPARE), ok(SELECT), ok(DUMPMODE), ok(LOG) + dump(first, 1) + dump(second, 0), ok(DUMPMODE)]))
# A receiver without a flash disk: an empty entry, then the status query.
(here / "no-flash-disk").write_bytes(seed(
    found + [ok(LOG) + message(DIRENT, bytes(28)), ok(LOG) + status(0x1)]))
