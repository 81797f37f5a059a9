#!/usr/bin/env python3
"""Writes the sample almanacs of the program's first run from the published
nominal constellations, so that no real almanac file is copied into the project.

GPS: the 24-slot baseline constellation of the GPS SPS Performance Standard
(table "Reference Orbit Slot Assignments as of the Defined Epoch": right
ascension of the ascending node and argument of latitude per slot A1..F4 at
0000Z 1 July 1993, Greenwich hour angle 18h 36m 14.4s; circular orbits,
inclination 55 degrees, semi-major axis 26,559.7 km). The slots keep their
earth-relative geometry of the defined epoch at the sample's reference time.
PRN 1..24 are given to slots A1..F4 in order.

GLONASS: the nominal 24-slot constellation of the GLONASS interface control
document: 3 planes 120 degrees apart in longitude of the ascending node, 8
slots per plane 45 degrees apart in argument of latitude, adjacent planes
shifted by 15 degrees, inclination 64.8 degrees, draconic period 11 h 15 min
44 s, circular orbits. Slots 1-8 lie in plane 1, 9-16 in plane 2, 17-24 in
plane 3.

Outputs (in the folder given, default testdata/sample):
  sample-gps.yuma         GPS almanac, YUMA text (10-bit week as YUMA prints it)
  sample-gps-glonass.gps  GPS and GLONASS almanac as OEM4-style binary logs:
                          message 73 (GPS almanac) and 718 (GLONASS almanac),
                          each with its CRC-32

Usage: make_sample_almanac.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

WEEK = 2400              # full GPS week of the reference time (2026-01-04)
TOA = 405504             # seconds of week, a multiple of 4096 (Friday 16:38:24)
OMEGA_E = 7.2921151467e-5
MU_GPS = 3.986005e14
J2 = 1.0826257e-3

# --- GPS baseline 24-slot constellation (GPS SPS Performance Standard) --------
GPS_SLOTS = [
    ("A1", 272.847, 268.126), ("A2", 272.847, 161.786), ("A3", 272.847, 11.676), ("A4", 272.847, 41.806),
    ("B1", 332.847, 80.956), ("B2", 332.847, 173.336), ("B3", 332.847, 309.976), ("B4", 332.847, 204.376),
    ("C1", 32.847, 111.876), ("C2", 32.847, 11.796), ("C3", 32.847, 339.666), ("C4", 32.847, 241.556),
    ("D1", 92.847, 135.226), ("D2", 92.847, 265.446), ("D3", 92.847, 35.156), ("D4", 92.847, 167.356),
    ("E1", 152.847, 197.046), ("E2", 152.847, 302.596), ("E3", 152.847, 66.066), ("E4", 152.847, 333.686),
    ("F1", 212.847, 238.886), ("F2", 212.847, 345.226), ("F3", 212.847, 105.206), ("F4", 212.847, 135.346),
]
GPS_GHA_DEG = (18 + 36 / 60 + 14.4 / 3600) * 15.0
GPS_A = 26559.7e3
GPS_I = math.radians(55.0)


def wrap_pi(x):
    return math.atan2(math.sin(x), math.cos(x))


def gps_node_rate(a, i):
    n = math.sqrt(MU_GPS / a ** 3)
    return -1.5 * n * J2 * (6378137.0 / a) ** 2 * math.cos(i)


def gps_elements():
    """(prn, slot name, e, i, omega dot, sqrt A, Omega0, omega, M0) per slot."""
    rows = []
    for prn, (name, raan, arglat) in enumerate(GPS_SLOTS, start=1):
        # Longitude of the node at the reference time, then the almanac's
        # Omega0 with the week-start earth rotation put back.
        node_longitude = math.radians(raan - GPS_GHA_DEG)
        omega0 = wrap_pi(node_longitude + OMEGA_E * TOA)
        rows.append((prn, name, 0.0, GPS_I, gps_node_rate(GPS_A, GPS_I), math.sqrt(GPS_A), omega0, 0.0,
                     wrap_pi(math.radians(arglat))))
    return rows


def yuma_text(rows):
    out = []
    for prn, _name, e, i, odot, sqrta, omega0, w, m0 in rows:
        out.append("******** Week %d almanac for PRN-%02d ********" % (WEEK % 1024, prn))
        out.append("ID:                         %02d" % prn)
        out.append("Health:                     000")
        out.append("Eccentricity:               %.10E" % e)
        out.append("Time of Applicability(s):  %.4f" % TOA)
        out.append("Orbital Inclination(rad):   %.10f" % i)
        out.append("Rate of Right Ascen(r/s):  %.10E" % odot)
        out.append("SQRT(A)  (m 1/2):           %.6f" % sqrta)
        out.append("Right Ascen at Week(rad):   %.10E" % omega0)
        out.append("Argument of Perigee(rad):   %.9f" % w)
        out.append("Mean Anom(rad):             %.10E" % m0)
        out.append("Af0(s):                     %.10E" % 0.0)
        out.append("Af1(s/s):                   %.10E" % 0.0)
        out.append("week:                        %d" % (WEEK % 1024))
        out.append("")
    return "\n".join(out) + "\n"


# --- GLONASS nominal constellation (GLONASS ICD) ----------------------------
GLO_PERIOD = 11 * 3600 + 15 * 60 + 44          # draconic period, s
GLO_I = math.radians(64.8)
GLO_MU = 3.9860044e14
GLO_AE = 6378136.0
GLO_CHANNELS = [1, -4, 5, 6, 1, -4, 5, 6, -2, -7, 0, -1, -2, -7, 0, -1, 4, -3, 3, 2, 4, -3, 3, 2]
GLO_FIRST_NODE_DEG = 251.25                    # plane 1's node longitude at the reference time


def glonass_elements():
    """Per slot: (slot, channel, reference seconds since the GPS epoch, t_lambda,
    lambda, delta i, epsilon, omega, delta T)."""
    a = (GLO_MU * (GLO_PERIOD / (2 * math.pi)) ** 2) ** (1 / 3)
    n = 2 * math.pi / GLO_PERIOD
    node_rate = -1.5 * n * J2 * (GLO_AE / a) ** 2 * math.cos(GLO_I)
    t_ref = WEEK * 604800 + TOA
    rows = []
    for slot in range(1, 25):
        plane = (slot - 1) // 8
        k = (slot - 1) % 8
        node = math.radians(GLO_FIRST_NODE_DEG - 120.0 * plane)
        arglat = math.radians((-45.0 * k + 15.0 * plane) % 360.0)
        since_node = arglat / n                       # time since the last node crossing
        t_node = t_ref - since_node
        lam = wrap_pi(node + (OMEGA_E - node_rate) * since_node)
        t_lambda = t_node % 86400.0
        rows.append((slot, GLO_CHANNELS[slot - 1], t_node, t_lambda, lam, GLO_I - math.radians(63.0), 0.0, 0.0,
                     GLO_PERIOD - 43200.0))
    return rows


def oem4_message(message_id, body):
    header = struct.pack("<3BBHBBHHBBHIIHH", 0xAA, 0x44, 0x12, 28, message_id, 0, 0x20, len(body), 0, 0, 180,
                         WEEK, TOA * 1000, 0, 0, 0)
    assert len(header) == 28
    frame = header + body
    crc = zlib.crc32(frame, 0xFFFFFFFF) ^ 0xFFFFFFFF
    return frame + struct.pack("<I", crc)


def gps_message(rows):
    body = struct.pack("<I", len(rows))
    for prn, _name, e, i, odot, sqrta, omega0, w, m0 in rows:
        a = sqrta * sqrta
        n = math.sqrt(MU_GPS / a ** 3)
        body += struct.pack("<II11dIIII", prn, WEEK, float(TOA), e, odot, omega0, w, m0, 0.0, 0.0, n, a,
                            i - 0.3 * math.pi, 0, 0, 0, 0)
    return oem4_message(73, body)


def glonass_message(rows):
    body = struct.pack("<I", len(rows))
    for slot, channel, t_node, t_lambda, lam, di, ecc, w, dT in rows:
        week = int(t_node // 604800)
        ms = int(round((t_node - week * 604800) * 1000))
        body += struct.pack("<IIBbBB8d", week, ms, slot, channel, 0, 0, t_lambda, lam, di, ecc, w, dT, 0.0, 0.0)
    return oem4_message(718, body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "testdata", "sample")
    os.makedirs(folder, exist_ok=True)
    gps = gps_elements()
    with open(os.path.join(folder, "sample-gps.yuma"), "w", newline="\n") as f:
        f.write(yuma_text(gps))
    with open(os.path.join(folder, "sample-gps-glonass.gps"), "wb") as f:
        f.write(gps_message(gps))
        f.write(glonass_message(glonass_elements()))


if __name__ == "__main__":
    main()
