#!/usr/bin/env python3
"""Writes the fuzz seed seeds/job.vol: a small device volume in the format of
docs/wince.md (a job database with its two sort orders, the job record, a
note and a point observation), built field by field from the document."""
import os
import struct

UI2, I4, LPWSTR, FILETIME, BLOB = 0x12, 0x03, 0x1F, 0x40, 0x41


def prop(number, kind, value):
    if kind == UI2:
        data = struct.pack('<H', value)
    elif kind == I4:
        data = struct.pack('<i', value)
    elif kind == FILETIME:
        data = struct.pack('<Q', value)
    elif kind == LPWSTR:
        data = value.encode('utf-16-le')
    else:
        data = value
    return struct.pack('<II', number << 16 | kind, len(data)) + data


def record(oid, props):
    return struct.pack('<IH', oid, len(props)) + b''.join(props)


stamp = 128910888000000000
records = [
    record(2, [prop(1, UI2, 1), prop(2, UI2, 0), prop(3, UI2, 0), prop(4, FILETIME, stamp),
               prop(5, LPWSTR, '1001'), prop(6, BLOB, struct.pack('<hhi', 3, 0, 0))]),
    record(3, [prop(1, UI2, 3), prop(2, UI2, 1), prop(3, UI2, 0), prop(4, FILETIME, stamp),
               prop(7, UI2, 2), prop(8, LPWSTR, 'a < b')]),
    record(4, [prop(1, UI2, 10), prop(2, UI2, 2), prop(3, UI2, 0), prop(4, FILETIME, stamp),
               prop(9, LPWSTR, '1000'), prop(6, BLOB, bytes(36)), prop(18, I4, 1)]),
]
name = 'Job'.encode('utf-16-le')
database = (struct.pack('<IIIH', 1, 1234, 0x00010017, 3) + name + struct.pack('<H', 2) +
            struct.pack('<IIII', 0x00020012, 0, 0x0009001F, 0) + struct.pack('<I', len(records)) +
            b''.join(records))
volume = b'ORBCEVOL' + struct.pack('<III', 1, 5, 1) + database
here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(os.path.join(here, 'seeds'), exist_ok=True)
with open(os.path.join(here, 'seeds', 'job.vol'), 'wb') as f:
    f.write(volume)
