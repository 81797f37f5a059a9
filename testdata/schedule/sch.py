#!/usr/bin/env python3
"""Receiver schedule files (*.SCH) written and read with struct alone,
independently of the C++ reader and writer.

  sch.py make FOLDER    writes the golden files into FOLDER
  sch.py dump FILE      prints the file in the form `schedtool dump` prints

Layout: a 128-byte header (title, 0x1A, maker tag, file type, revision major
and minor), the session count as decimal text, then the sessions: a 198-byte
fixed part and 142 bytes per log, little-endian, no padding.
"""
import struct
import sys

HEADER = struct.Struct('<60sB7sBBB57x')
SITE = struct.Struct('<B33s17sd17siiB8s')
POSITION = struct.Struct('<i6d12s')
FIXED = struct.Struct('<10s93s64shihi7siii')
LOG = struct.Struct('<Iidd110sii')
assert (HEADER.size, SITE.size, POSITION.size, FIXED.size, LOG.size) == (128, 93, 64, 198, 142)

DAY = 8640000


def header(minor, major=2):
    return HEADER.pack(b'Quintabe Schedule', 0x1A, b'VELMORA', 0, major, minor)


def site(status=0, name=b'', model=b'', height=0.0, number=b'', minsats=0, cutoff=0, autolog=0, reserved=b''):
    return SITE.pack(status, name, model, height, number, minsats, cutoff, autolog, reserved)


def position(status=0, lat=0.0, lon=0.0, height=0.0, time=0.0, horizontal=0.0, vertical=0.0):
    return POSITION.pack(status, lat, lon, height, time, horizontal, vertical, b'')


def log(index, port, trigger, period, offset, description):
    return LOG.pack(0, trigger, period, offset, description, port, index)


def session(name, site_bytes, position_bytes, start, stop, days, logs, reserved=(0, 0)):
    fixed = FIXED.pack(name, site_bytes, position_bytes, 0, start, 0, stop, bytes(days), len(logs), *reserved)
    return fixed + b''.join(logs)


def make(folder):
    files = {
        'empty.SCH': header(1) + b'0',
        'plain3.SCH': header(1) + b'3' + session(
            b'Static', site(1, b'PILLAR7', b'AT502', 1.5, b'SN42', 4, 10, 1),
            position(1, -33.5, 151.25, 42.125), 8 * 360000, 12 * 360000, [0, 1, 1, 1, 1, 1, 0],
            [log(2, 3, 1, 10.0, 0.0, b'Compressed channel range measurements, revised'),
             log(1, 3, 0, 0.0, 0.0, b'Raw ephemeris'),
             log(3, 3, 0, 0.0, 0.0, b'Raw almanac set')]) + session(
            b'RTK_Base', site(), position(2, time=0.025, horizontal=1.0, vertical=2.0),
            22 * 360000, 26 * 360000, [1] * 7,
            [log(6, 2, 1, 1.0, 0.0, b'RTCA Reference Station Satellite Observations'),
             log(7, 2, 1, 10.0, 0.5, b'RTCA Reference Station Position Information')]) + session(
            b'Powerup', site(0, b'none', b'0', 0.0, b'0', 4, 0, 1), position(2, time=0.01),
            0, DAY - 100, [1, 0, 0, 0, 0, 0, 1], [], reserved=(7, -1)),
        'is2.SCH': header(6) + b'2' + session(
            b'RTCM_3', site(1, b'BASE', b'LEIAX1202', -0.25, b'0', 5, 15, 0), position(1, 89.999, -359.5, -999.5),
            0, 3600 * 100, [0, 0, 1, 0, 1, 0, 0],
            [log(13, 1, 1, 3600.0, 0.0, b'RTCM type 22 differential corrections'),
             log(14, 2, 1, 1.0, 0.0, b'RTCM v3.0 type 1004 differential corrections'),
             log(15, 4, 0, 0.0, 0.0, b'RTCM v3.0 type 1006 differential corrections')]) + session(
            b'Static', site(), position(), 100, 200, [0] * 7,
            [log(2, 3, 1, 0.05, 0.0, b'Compressed channel range measurements, revised')]),
    }
    for name, data in files.items():
        with open(f'{folder}/{name}', 'wb') as out:
            out.write(data)


def text(field):
    raw = field.split(b'\0')[0]
    return '"' + ''.join(chr(b) if 32 <= b < 127 and b not in b'"\\' else '\\x%02x' % b for b in raw) + '"'


def number(value):
    return '%.17g' % value


def dump(path):
    data = open(path, 'rb').read()
    _, _, _, _, major, minor = HEADER.unpack_from(data, 0)
    at = 128
    digits = b''
    while at < len(data) and data[at:at + 1].isdigit():
        digits += data[at:at + 1]
        at += 1
    count = int(digits)
    lines = [f'type {minor if major == 2 and 1 <= minor <= 7 else 0}', f'count {count}']
    for n in range(1, count + 1):
        name, s, p, sw, start, ew, stop, days, nlogs, r1, r2 = FIXED.unpack_from(data, at)
        at += FIXED.size
        if (sw, start) > (ew, stop):
            stop += DAY
        st, sname, model, height, number_, minsats, cutoff, autolog, reserved = SITE.unpack(s)
        ps, lat, lon, h, t, hz, vt, _ = POSITION.unpack(p)
        lines += [
            f'session {n} name {text(name)}',
            f'  site status={st} name={text(sname)} model={text(model)} height={number(height)} '
            f'number={text(number_)} minsats={minsats} cutoff={cutoff} autolog={autolog} reserved={reserved.hex()}',
            f'  position status={ps} lat={number(lat)} lon={number(lon)} height={number(h)} time={number(t)} '
            f'horizontal={number(hz)} vertical={number(vt)}',
            f'  start {sw} {start} stop {ew} {stop} days {"".join("1" if d else "0" for d in days)}',
            f'  logs {nlogs} reserved {r1} {r2}',
        ]
        for i in range(1, nlogs + 1):
            _, trigger, period, offset, description, port, index = LOG.unpack_from(data, at)
            at += LOG.size
            lines.append(f'  log {i} index={index} trigger={trigger} period={number(period)} '
                         f'offset={number(offset)} port={port} description={text(description)}')
    print('\n'.join(lines))


if __name__ == '__main__':
    {'make': make, 'dump': dump}[sys.argv[1]](sys.argv[2])
