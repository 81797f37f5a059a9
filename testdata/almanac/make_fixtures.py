#!/usr/bin/env python3
"""Writes the almanac fixtures of the families that have no real file here,
each from the published layout of its format, and beside each fixture the
slots it must decode to (NAME.expected).

Every fixture is built from one made-up constellation (elements() below), so a
field that lands in the wrong place shows as a wrong value. Each fixture also
holds records that must be skipped (bad checksum or CRC, failed range check,
wrong length) next to good ones.

Expected lines: slot prn week tow_ticks health e i OmegaDot sqrtA Omega0 omega
M0 af0 af1, and for GLONASS slots: slot prn G gloweek glotow_ticks gloslot
channel type health tLambda lambda deltaI epsilon omega deltaT deltaTDot tau.
Weeks are the full weeks the loader must give with the reference week the
test passes (named in each fixture's comment in the test).

Run: python3 testdata/almanac/make_fixtures.py (writes into its own folder).
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PI = 3.141592653589793


def elements(prn):
    return dict(
        e=0.001 + 0.0005 * prn,
        toa=319488.0,
        i=0.3 * PI + 0.01 * math.sin(prn),
        OmegaDot=-8e-9 + 1e-11 * prn,
        sqrtA=5153.6 + 0.01 * prn,
        Omega0=-3.0 + 0.19 * prn,
        omega=0.5 - 0.03 * prn,
        M0=2.9 - 0.18 * prn,
        af0=1e-5 * prn * (-1) ** prn,
        af1=1e-12 * prn,
    )


ORDER = ["e", "i", "OmegaDot", "sqrtA", "Omega0", "omega", "M0", "af0", "af1"]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def gps_line(prn, week, toa, health, el):
    vals = " ".join("%.10g" % el[k] for k in ORDER)
    return "%d %d %d %d %d %s" % (prn, prn, week, int(toa * 100), health, vals)


def write(name, data, expected):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    with open(os.path.join(HERE, name + ".expected"), "w") as f:
        f.write("".join(line + "\n" for line in sorted(expected, key=lambda l: int(l.split()[0]))))


def xor(data):
    x = 0
    for b in data:
        x ^= b
    return x


def oem4_crc(data):
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF


# ---- VavUzod OEM3-style text almanac ($ALMA) ------------------------------
def alma_line(prn, week, health, el, checksum_case="upper", corrupt=False):
    A = el["sqrtA"] ** 2
    body = "ALMA,%d,%.10e,%.4f,%d,%.10e,%.10e,%.10e,%.10e,%.10e,%.10e,%.10e,%.6f,%.10e,%d,%d,%d" % (
        prn, el["e"], el["toa"], week, el["OmegaDot"], el["Omega0"], el["omega"], el["M0"], el["af0"],
        el["af1"], 1.4585e-4, A, el["i"], 1, 0, health)
    x = xor(body.encode())
    if corrupt:
        x ^= 0x01
    hx = "%02X" % x
    if checksum_case == "lower":
        hx = hx.lower()
    return "$%s*%s\r\n" % (body, hx)


def vavuzod_text():
    week10 = 503  # a 2009 almanac written with a 10-bit week
    out, exp = [], []
    out.append("$GPGGA,152300.00,5107.0,N,11400.0,W,1,08,0.9,1050.0,M,,,,*00\r\n")
    out.append("junk before a record $ without a star\r\n")
    for prn in (1, 2, 3, 5, 7, 9, 12):
        el = elements(prn)
        health = 63 if prn == 9 else 0
        case = "lower" if prn in (3, 12) else "upper"
        out.append(alma_line(prn, week10, health, el, case))
        exp.append(gps_line(prn, 1527, el["toa"], health, el))
    el = elements(4)
    out.append(alma_line(4, week10, 0, el, corrupt=True))  # bad checksum: skipped
    bad = dict(elements(6), e=0.031)
    out.append(alma_line(6, week10, 0, bad))  # e out of range: skipped
    out.append(alma_line(41, week10, 0, elements(8)))  # PRN out of range: skipped
    write("vavuzod_alma.log", "".join(out).encode(), exp)


# ---- GPS almanac pages (subframes 4 and 5), for the raw almanac log -------
def page_bytes(prn, data_id_sv, el):
    """30 data bytes of an almanac page: ten 24-bit words without parity."""
    e = round(el["e"] / 2 ** -21)
    di = round((el["i"] / PI - 0.3) / 2 ** -19)
    od = round(el["OmegaDot"] / PI / 2 ** -38)
    sa = round(el["sqrtA"] / 2 ** -11)
    O0 = round(el["Omega0"] / PI / 2 ** -23)
    w = round(el["omega"] / PI / 2 ** -23)
    M = round(el["M0"] / PI / 2 ** -23)
    a0 = round(el["af0"] / 2 ** -20)
    a1 = round(el["af1"] / 2 ** -38)
    words = [0x8B0000, 0x000000,  # TLM and HOW: not used
             (data_id_sv << 16) | (e & 0xFFFF),
             (0x90 << 16) | (di & 0xFFFF),
             ((od & 0xFFFF) << 8) | 0x00,
             sa & 0xFFFFFF, O0 & 0xFFFFFF, w & 0xFFFFFF, M & 0xFFFFFF,
             (((a0 >> 3) & 0xFF) << 16) | ((a1 & 0x7FF) << 5) | ((a0 & 7) << 2)]
    decoded = dict(
        e=e * 2 ** -21, i=(di * 2 ** -19 + 0.3) * PI, OmegaDot=od * 2 ** -38 * PI, sqrtA=sa * 2 ** -11,
        Omega0=O0 * 2 ** -23 * PI, omega=w * 2 ** -23 * PI, M0=M * 2 ** -23 * PI, af0=a0 * 2 ** -20,
        af1=a1 * 2 ** -38)
    return b"".join(struct.pack(">I", x)[1:] for x in words), decoded


def page_of(prn):
    """(subframe, page) that carries prn's almanac."""
    if prn <= 24:
        return 5, prn
    return 4, {25: 2, 26: 3, 27: 4, 28: 5, 29: 7, 30: 8, 31: 9, 32: 10}[prn]


def ras_pages(prns):
    pages, exp = [], []
    for prn in prns:
        sf, pg = page_of(prn)
        data, dec = page_bytes(prn, (1 << 6) | (prn if sf == 5 else prn), elements(prn))
        pages.append((sf, pg, data))
        exp.append((prn, dec))
    return pages, exp


def vavuzod_rasa():
    # Pages for PRN 30 then 3 (they come out as 3, 30), a page of no almanac
    # (subframe 4 page 6) and a subframe-4 page whose SV id is all ones.
    pages, decoded = ras_pages([30, 3, 17])
    pages.append((4, 6, bytes(30)))
    dummy, _ = page_bytes(31, (1 << 6) | 0x3F, elements(31))
    pages.append((4, 9, dummy))
    log_week, ref_week10, ref_time = 2063, 15, 319488
    head = "RASA,%d,%d,%d,%d,0,%d," % (log_week, 409278, ref_week10, ref_time, len(pages))
    sfs = ",".join("%d,%d,%s" % (sf, pg, data.hex().upper()) for sf, pg, data in pages)
    body = head + sfs
    text = "$%s*%02X\r\n" % (body, xor(body.encode()))
    exp = [gps_line(prn, 2063, ref_time, 0, dec) for prn, dec in decoded]

    # The same pages as binary message 66, after a binary message 18 of
    # another kind: the probe locks onto the first almanac log it finds.
    records = b"".join(struct.pack("<BB", sf, pg) + data for sf, pg, data in pages)
    msg_body = struct.pack("<IdiIII", log_week, 409278.0, ref_week10, ref_time, 0, len(pages)) + records
    msg = bytearray(b"\xAA\x44\x11\x00" + struct.pack("<II", 66, 12 + len(msg_body)) + msg_body)
    msg[3] = xor(msg[:3] + msg[4:])
    write("vavuzod_rasa.log", text.encode(), exp)

    # A log with no almanac page at all, and a log whose first satellite
    # fails the range check (e above 0.03) while the next one passes.
    none = [(4, 6, bytes(30)), (5, 25, page_bytes(1, 0x41, elements(1))[0])]
    bad_first, _ = page_bytes(2, 0x42, dict(elements(2), e=0.031))
    good, dec = page_bytes(6, 0x46, elements(6))
    lines = []
    for pages in (none, [(5, 2, bad_first), (5, 6, good)]):
        body = "RASA,%d,%d,%d,%d,0,%d," % (log_week, 409278, ref_week10, ref_time, len(pages)) + ",".join(
            "%d,%d,%s" % (sf, pg, data.hex().upper()) for sf, pg, data in pages)
        lines.append("$%s*%02X\r\n" % (body, xor(body.encode())))
    write("vavuzod_rasa_checks.log", "".join(lines).encode(), [gps_line(6, 2063, ref_time, 0, dec)])
    write("vavuzod_ras66.bin", b"\x00\x01garbage" + bytes(msg) + b"\xAA\x44\x11", exp)


# ---- OEM4-style (CorvaleQ) logs --------------------------------------------
def oem4_header(msg_id, body_len, week=2146, ms=503808000):
    return struct.pack("<3sBHBBHHBBHIIHH", b"\xAA\x44\x12", 28, msg_id, 0, 0x20, body_len, 0, 0, 180,
                       week, ms, 0, 0, 0)


def oem4_binary(msg_id, body, corrupt=False):
    data = oem4_header(msg_id, len(body)) + body
    crc = oem4_crc(data) ^ (1 if corrupt else 0)
    return data + struct.pack("<I", crc)


def gps_entry_values(prn, week, el, health):
    A = el["sqrtA"] ** 2
    return (prn, week, el["toa"], el["e"], el["OmegaDot"], el["Omega0"], el["omega"], el["M0"], el["af0"],
            el["af1"], 1.4585e-4, A, el["i"] - 0.3 * PI, 1, 0, health)


def corvaleq_text():
    week = 2146
    entries, exp = [], []
    prns = list(range(1, 33))
    for prn in prns:
        el = elements(prn)
        health = 63 if prn == 11 else 0
        if prn == 13:
            el = dict(el, sqrtA=50.0)  # semi-major axis out of range: skipped
        entries.append("%d,%d,%.1f,%.9e,%.7e,%.7e,%.7e,%.7e,%.7e,%.7e,%.7e,%.7e,%.7e,%d,%d,%d,%s" % (
            gps_entry_values(prn, week, el, health) + ("TRUE" if prn % 2 else "FALSE",)))
        if prn != 13:
            exp.append(gps_line(prn, week, el["toa"], health, el))
    body = "ALMANACA,COM1,0,54.0,SATTIME,%d,503808.000,00000000,06de,2310;%d,%s" % (
        week, len(entries), ",".join(entries))
    crc = oem4_crc(body.encode())
    good = "#%s*%08x\r\n" % (body, crc)
    bad_body = body.replace("ALMANACA,COM1", "ALMANACA,COM2")
    bad = "#%s*%08x\r\n" % (bad_body, crc)  # one field changed, CRC kept: skipped
    other = "#ALMANACB,COM1,0*00000000\r\n"  # not the almanac log: skipped
    assert len(good) > 4500  # longer than the binary record limit
    write("corvaleq_almanaca.log", (bad + other + good).encode(), exp)


def glonass_entry(slot, channel, week=2146, health=0):
    values = (1000.0 * slot, 0.1 * slot - 1.2, -0.002 * slot, 0.0001 * slot, 0.05 * slot, -2655.4 + slot,
              0.0005, 1e-5 * slot)
    raw = struct.pack("<IIBbBB8d", week, 345600000 + slot, slot, channel, 1, health, *values)
    line = "%d %d G %d %d %d %d %d %d %s" % (slot + 37, slot + 37, week, (345600000 + slot) // 10, slot,
                                              channel, 1, health, " ".join("%.10g" % v for v in values))
    return raw, line


def corvaleq_binary():
    exp = []
    gps = []
    for prn in (4, 8, 15):
        el = elements(prn)
        gps.append(struct.pack("<II11dIIII", *gps_entry_values(prn, 2146, el, 0), 1))
        exp.append(gps_line(prn, 2146, el["toa"], 0, el))
    msg73 = oem4_binary(73, struct.pack("<I", 3) + b"".join(gps))
    glo = []
    for slot in range(1, 25):
        channel = 14 if slot == 7 else (slot % 14) - 7  # channel 14 is out of range: skipped
        health = 1 if slot == 3 else 0
        raw, line = glonass_entry(slot, channel, health=health)
        glo.append(raw)
        if slot != 7:
            exp.append(line)
    bad_slot, _ = glonass_entry(0, 1)  # GLONASS slot 0 names no slot: skipped
    msg718 = oem4_binary(718, struct.pack("<I", 25) + b"".join(glo) + bad_slot)
    lost = struct.pack("<II11dIIII", *gps_entry_values(20, 2146, elements(20), 0), 1)
    corrupt = oem4_binary(73, struct.pack("<I", 1) + lost, corrupt=True)  # CRC fails: PRN 20 skipped
    other = oem4_binary(8, b"\x00" * 16)
    data = other + corrupt + b"\r\n" + msg73 + b"noise" + msg718
    write("corvaleq_binary.log", data, exp)


# ---- Pellion receiver file -------------------------------------------------
def pellion_message(prn, week, el, length=79):
    body = struct.pack("<BI9dh", prn + 64, int(el["toa"]), el["af0"], el["af1"], el["M0"], el["omega"],
                       el["Omega0"], el["sqrtA"], el["OmegaDot"], el["i"] - 0.3 * PI, el["e"], week)
    return bytes([0x01, 0x4C, 0xB3, length]) + body[:length]


def pellion():
    header = b"Pellion receiver file".ljust(60, b" ") + b"\x1aVELMORA" + bytes([9, 2, 1]) + bytes(57)
    assert len(header) == 128
    week10 = 98  # a 2021 file written with a 10-bit week
    exp = []
    early = pellion_message(20, week10, elements(20))  # inside the first 130 bytes: never read
    data = bytearray(header + b"\x00\x00")
    data[100:100 + len(early)] = early[:28]
    data += b"\x01\x4C\x00"  # 01 4C 00: skipped
    for prn in (5, 6, 21, 32):
        el = elements(prn)
        data += pellion_message(prn, week10, el) + b"\x02\x10\xEF\x00"
        exp.append(gps_line(prn, 2146, el["toa"], 0, el))
    data += pellion_message(9, week10, elements(9), length=78)  # 82 bytes: skipped
    write("pellion.bin", bytes(data), exp)


# ---- HLQ almanac files -----------------------------------------------------
def hlq_record(el, week, health, week_ext=0):
    return struct.pack(">fiff2xddddffhhh4xh", el["e"], int(el["toa"]), el["i"] / PI, el["OmegaDot"] / PI,
                       el["sqrtA"], el["Omega0"] / PI, el["omega"] / PI, el["M0"] / PI, el["af0"], el["af1"],
                       health, week, week_ext, 1)


def hlq_expected(prn, week, health, el):
    r = dict(el)
    for k in ("e", "af0", "af1"):
        r[k] = f32(r[k])
    r["i"] = f32(el["i"] / PI) * PI
    r["OmegaDot"] = f32(el["OmegaDot"] / PI) * PI
    return gps_line(prn, week, el["toa"], health, r)


def hlq_block(prns, week, week_ext=0):
    exp, block = [], b""
    for prn in range(1, 33):
        if prn in prns:
            el = elements(prn)
            health = 62 if prn == 2 else 0
            block += hlq_record(el, week, health, week_ext)
            full = (week | (week_ext & 0xFF00))
            exp.append(hlq_expected(prn, full if full >= 1024 else 1024 + full, health, el))
        elif prn == 3:
            block += hlq_record(elements(prn), week, 63)  # health 63: skipped
        else:
            block += bytes(70)  # an empty record: skipped
    return block, exp


def hlq():
    words = [(0x1234 + 7 * k) & 0xFFFF for k in range(39)]
    header = struct.pack(">39H", *words) + struct.pack(">H", sum(words) & 0xFFFF)
    block, exp = hlq_block([1, 2, 5, 32], 46)  # a 2000 file, 10-bit week
    data = header + bytes(156 - 80) + block
    write("hlq_form1.alm", data, exp)
    block, exp = hlq_block([7, 8], 0xF5, week_ext=0x0700)  # full week 2037 through the extension
    data = bytes(4) + struct.pack("<I", 2300) + bytes(186 - 8) + block
    write("hlq_form2.alm", data, exp)


# ---- Ashtech U-file --------------------------------------------------------
def ufo():
    week10 = 819  # a 2015 file, 10-bit week
    stream, exp = b"", []
    for n, prn in enumerate((3, 14, 27, 45, 31)):
        el = elements(prn if prn <= 32 else 10)
        rec = b"AREC" + hlq_record(el, week10, 0) + bytes([prn - 1]) + bytes(3)
        stream += rec + (b"XX" if n == 1 else b"")
        if prn <= 32:  # PRN 45 is a GLONASS slot: a GPS-form record there is skipped
            exp.append(hlq_expected(prn, 1843, 0, el))
    # Lay the record stream into 512-byte blocks with a 4-byte prefix each, so
    # that records cross block boundaries.
    data = bytearray()
    pos = 0
    lead = bytes(512 - 4 - 40 - 4)  # the first record starts 40 bytes before the second block
    stream = lead + stream
    while pos < len(stream):
        chunk = stream[pos:pos + 508]
        data += b"BLK0" + chunk
        pos += 508
    write("ashtech_ufile.bin", bytes(data), exp)


if __name__ == "__main__":
    vavuzod_text()
    vavuzod_rasa()
    corvaleq_text()
    corvaleq_binary()
    pellion()
    hlq()
    ufo()
