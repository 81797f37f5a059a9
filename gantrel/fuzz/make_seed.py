#!/usr/bin/env python3
"""Writes the fuzz seed seeds/stray.vol: a job volume (format of docs/wince.md)
holding, besides its job record, a note and a point observation, a second job
record with a point id and a sequence counter of its own between them. The
records are encoded by the device layer's seed writer."""
import os
import runpy
import struct

here = os.path.dirname(os.path.abspath(__file__))
wince = runpy.run_path(os.path.join(here, '..', '..', 'platform', 'wince', 'fuzz', 'make_seed.py'))
prop, record, stamp = wince['prop'], wince['record'], wince['stamp']
UI2, LPWSTR, FILETIME, BLOB = wince['UI2'], wince['LPWSTR'], wince['FILETIME'], wince['BLOB']

stray = record(5, [prop(1, UI2, 1), prop(2, UI2, 1), prop(3, UI2, 0), prop(4, FILETIME, stamp),
                   prop(5, LPWSTR, 'X77'), prop(6, BLOB, struct.pack('<hhi', 40, 0, 0))])
records = wince['records'][:2] + [stray] + wince['records'][2:]
name = 'Job'.encode('utf-16-le')
database = (struct.pack('<IIIH', 1, 1234, 0x00010017, 3) + name + struct.pack('<H', 2) +
            struct.pack('<IIII', 0x00020012, 0, 0x0009001F, 0) + struct.pack('<I', len(records)) +
            b''.join(records))
volume = b'ORBCEVOL' + struct.pack('<III', 1, 6, 1) + database
os.makedirs(os.path.join(here, 'seeds'), exist_ok=True)
with open(os.path.join(here, 'seeds', 'stray.vol'), 'wb') as f:
    f.write(volume)
