#!/usr/bin/env python3
# Writes the seed inputs of lissomar_fuzz_settings: the library's registry
# key as the registry file holds it (first byte 1), and the known-receivers
# value's own bytes (first byte 0), whole and cut short.
import struct, pathlib

def receiver(name, address):
    units = name.encode("utf-16-le")[:126].ljust(128, b"\0")
    return units + bytes(address)

def block(entries, selected, whole):
    data = struct.pack("<ii", len(entries), selected) + b"".join(receiver(n, a) for n, a in entries)
    return data.ljust(17680, b"\0") if whole else data

here = pathlib.Path(__file__).parent / "settings-seeds"
here.mkdir(exist_ok=True)
two = [("HvK RX 0042", [0x55, 0x44, 0x33, 0x22, 0x11, 0x00]), ("HvE DX 7\u00e9", [1, 2, 3, 4, 5, 6])]
(here / "value-whole").write_bytes(b"\x00" + block(two, 1, True))
(here / "value-short").write_bytes(b"\x00" + block(two, 1, False)[:200])
(here / "value-count-too-large").write_bytes(b"\x00" + struct.pack("<ii", 500, -3) + receiver("X", range(6)))
text = ("[Software\\Travek\\Meridane Survey\\DownloadDLL]\n"
        "BTLOADER_DEVICES=hex:" + block(two, 0, False).hex() + "\n"
        "ConnectMode=hex:01\n"
        "COMPort=sz:HvK RX 0042\n")
(here / "registry").write_bytes(b"\x01" + text.encode())
(here / "registry-odd-types").write_bytes(b"\x01" + (
    "[software\\travek\\meridane survey\\downloaddll]\n"
    "BTLOADER_DEVICES=sz:not a block\nConnectMode=hex:\nCOMPort=sz:%0D%0Acom%25 1 \n").encode())
