#!/usr/bin/env python3
# Writes the seed inputs of halvork_core_fuzz_groups. The first byte of an input
# chooses the groups file (even) or a profile's reads and writes (odd), and
# files on disk (the other bits of its low six clear) or in memory.
import pathlib

here = pathlib.Path(__file__).parent
golden = (here.parent / "tests" / "data" / "HvKgroups.ini").read_bytes()
(here / "seeds" / "groups").write_bytes(b"\x00" + golden)
(here / "seeds" / "groups-empty").write_bytes(b"\x00")
(here / "seeds" / "groups-in-memory").write_bytes(b"\x02" + golden)
section, key = b"Settings", b"ComPort"
text = b"[Other]\r\nComPort=1\r\n[Settings]\r\nComPort=COM3\r\nComPort1=x\r\n[Last]\r\nK=v"
profile = bytes([len(section), len(key)]) + section + key + text
(here / "seeds" / "profile").write_bytes(b"\x01" + profile)
(here / "seeds" / "profile-in-memory").write_bytes(b"\x03" + profile)
# Configurations that once changed from one load to the next: a group without
# its section, logs of parts that are off, an entry with keys missing and a
# value holding a lone carriage return.
changing = (b"[GroupStats]\r\nNumGroups=2\r\nGroup0=A\r\nGroup1=B\r\n[B]\r\nFileLogEnabled=0\r\n"
            b"Com1CorrType=0\r\nFileLogPtName=p\rq\r\nDesc=\"a\rb\"\r\nNumLogs=2\r\nLog0Message=5\r\nLog0Port=3\r\n"
            b"Log0Trigger=1\r\nLog0DataRate=2.5\r\nLog1Port=0\r\n")
(here / "seeds" / "groups-round-trip").write_bytes(b"\x02" + changing)
