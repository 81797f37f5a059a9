#!/usr/bin/env python3
"""Writes the golden files of the receiver session tests from the command
dialects and the schedule file layout, independently of the C++ code.

upload-*.txt: the commands a simulated receiver hears while a three-session
schedule is uploaded (sessions 1 and 3 share a configuration, session 2 has
the same name with another antenna height). download-*.sch: the Schedule.sch
saved from a receiver holding 2STATIC (dmtwrfs 08:00-10:00) and Rover
(ms 22:00-02:00)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def transcript(is_dialect):
    def config(n, height):
        if is_dialect:
            return [f"groupinterfacemode set {n} com2 none rtcm on",
                    f"grouplog add {n} COM2 RTCM1 ontime 1.000000",
                    f"grouplog add {n} FILE CMROBS onchanged 0.0",
                    f"groupecutoff set {n} 10", f"groupsatlimit set {n} 4",
                    f"groupantheight set {n} {height:.6f}", f"groupantsn set {n} 12345",
                    f"groupanttype set {n} ANT1", f"groupmode set {n} static",
                    f"groupfixpos set {n} -33.500000,18.250000,100.000000"]
        return [f"group add {n} RTCM1 ontime 1.000000 COM2", f"group add {n} CMROBS onchanged 0.0 FILE",
                f"group add {n} ecutoff 10", f"group add {n} satlimit 4",
                f"group add {n} aheight {height:.6f}", f"group add {n} asn 12345",
                f"group add {n} atype ANT1", f"group add {n} mode static",
                f"group add {n} pos fix -33.500000,18.250000,100.000000"]
    add = "scheduleadd" if is_dialect else "schedule add"
    lines = ["schedule clear", "log groupdefa" if is_dialect else "group", "GROUP DEL Old"]
    lines += config("Static", 1.5) + config("1Static", 2.0)
    lines += [f"{add} Static mtwrf0800,1000 ", f"{add} 1Static ds0900,0930 ", f"{add} Static w1300,1345 "]
    lines += ["unlogall", "log schdefa", "log groupdefa"] if is_dialect else ["unlogall", "schedule", "group"]
    lines += ["schedule enable"]
    return "".join(line + "\r\n" for line in lines)


def header(receiver_type):
    h = bytearray(128)
    h[0:17] = b"Quintabe Schedule"
    h[60] = 0x1A
    h[61:68] = b"VELMORA"
    h[68] = 0  # file type
    h[69], h[70] = 2, receiver_type
    return bytes(h)


def text(s, size):
    return s.encode().ljust(size, b"\0")


def session(name, site, position, start, stop, days, logs):
    status, site_name, model, height, number, minsats, cutoff, autolog = site
    s = text(name, 10)
    s += struct.pack("<B", status) + text(site_name, 33) + text(model, 17) + struct.pack("<d", height)
    s += text(number, 17) + struct.pack("<iiB", minsats, cutoff, autolog) + bytes(8)
    s += struct.pack("<i6d", *position) + bytes(12)
    s += struct.pack("<hi", 0, start) + struct.pack("<hi", 0, stop)
    s += bytes(1 if d in days else 0 for d in "dmtwrfs")
    s += struct.pack("<iii", len(logs), 0, 0)
    for trigger, period, description, port, index in logs:
        s += struct.pack("<Iidd", 0, trigger, period, 0.0) + text(description, 110) + struct.pack("<ii", port, index)
    return s


def schedule(receiver_type, rtcm1_index):
    tod = lambda h, m: (h * 60 + m) * 6000
    static = session("STATIC", (1, "", "", 0.0, "", 0, 15, 1), (0, 0, 0, 0, 0, 0, 0),
                     tod(8, 0), tod(10, 0), "dmtwrfs",
                     [(1, 1.0, "RTCM differential corrections", 2, rtcm1_index)])
    rover = session("Rover", (0, "", "", 0.0, "", 0, 0, 0), (2, 0, 0, 0, 0.5, 0, 0),
                    tod(22, 0), tod(2, 0), "ms", [])
    return header(receiver_type) + b"2" + static + rover


def write(name, data):
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


write("upload-plain.txt", transcript(False))
write("upload-is.txt", transcript(True))
write("download-plain.sch", schedule(1, 8))   # plain RTCM1 is log 8
write("download-is.sch", schedule(2, 10))     # IS RTCM1 is log 10
