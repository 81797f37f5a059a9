#!/usr/bin/env python3
"""Makes the small epoch set of the Az./El. table tests and the texts the
table must give for it, written here from the table's rules without the
program's code.

fixture.txt: the span and mask, then one line per satellite per epoch:
    tow-seconds slot azimuth elevation obstructed(0/1)
golden-utc.txt: the rise/set and azimuth/elevation tables in UTC, unfolded.
golden-gps.txt: the same in GPS time.
golden-folded.txt: both tables folded to 76 characters (78 columns).

Run from this folder: python3 make_azel_golden.py
"""

WEEK = 2400
LEAP = 18            # GPS - UTC in 2026
BEGIN = 36018        # 10:00:00 UTC on the week's Sunday
STEP = 600           # 10 minutes
EPOCHS = 13          # 10:00 .. 12:00
MASK = 15

# Slot -> elevation at each epoch (None: not in the epoch, below the horizon).
ABOVE_ALL = [40 + i for i in range(EPOCHS)]
PROFILES = {
    1: ABOVE_ALL,                                                   # up all the span
    2: [5, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75],         # rises at the second epoch
    3: [30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6],          # sets at the ninth
    4: [5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 13, 12],             # seen, never above the mask
    5: [15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15],        # exactly at the mask
    6: [20, 21, 22, 23, 24, None, None, None, 2, 3, 4, 5, 6],       # leaves the epochs while up
    7: [20, 10, 20, 10, 20, 10, 20, 10, 20, 10, 20, 10, 20],        # hovers: many passes
    8: [10, 20, 30, 40, 30, 20, 10, 20, 30, 40, 30, 20, 10],        # two passes
    9: [None, None, None, 3, 8, 16, 25, 35, 45, 55, 65, 75, 85],    # appears and rises
    10: [50, 55, 60, 65, 70, 75, 80, 85, 80, 75, 70, 65, 60],
    11: [60, 50, 40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 80],
    12: [16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28],
    33: [25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25],
    38: [1, 5, 10, 20, 30, 40, 50, 40, 30, 20, 10, 5, 1],
    39: [70, 60, 50, 40, 30, 20, 10, 5, 1, None, None, None, None],
    40: [12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36],
    41: [45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45],
    42: [20, 10, 20, 10, 20, 10, 20, 30, 40, 50, 60, 70, 80],       # three passes
    43: [33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45],
    44: [80, 70, 60, 50, 40, 30, 20, 16, 15, 14, 13, 12, 11],
}
# (slot, epoch) pairs an obstruction hides.
OBSTRUCTED = {(10, 3), (10, 4), (41, 0), (43, 12), (4, 2)}


def azimuth(slot, epoch):
    return (slot * 37 + epoch * 7.5 + 0.25) % 360


def name(slot):
    return "G%d" % slot if slot <= 37 else "R%d" % (slot - 37)


def hhmm(tow_gps):
    s = tow_gps - LEAP
    return "%02d:%02d" % (s // 3600 % 24, s // 60 % 60)


def time_cell(tow, gps):
    return " %6d " % tow if gps else "  " + hhmm(tow) + " "


def duration_cell(seconds, gps):
    if gps:
        return " %6d " % seconds
    text = "%02d:%02d" % (seconds // 3600, seconds // 60 % 60)
    return " " * (7 - len(text)) + text + " "


def epoch_time(tow, gps):
    return "%d" % tow if gps else hhmm(tow)


def passes(slot):
    """Rise/set events by the manager's rules; pass k holds the rise after
    the k-th set and the (k+1)-th set."""
    events = {}
    sets = 0
    above = False
    last_az = None
    risen = False
    for e, el in enumerate(PROFILES[slot]):
        tow = BEGIN + e * STEP
        az = int(azimuth(slot, e))
        if el is None:
            if above and last_az is not None:
                events.setdefault(sets, {})["set"] = (tow, last_az)
                sets += 1
            above = False
            continue
        if el <= MASK:
            if above:
                events.setdefault(sets, {})["set"] = (tow, az)
                sets += 1
            above = False
            continue
        if not above and e > 0:
            events.setdefault(sets, {})["rise"] = (tow, az)
        above = True
        risen = True
        last_az = az
    return risen, [events.get(k, {}) for k in range(max(events.keys(), default=-1) + 1)]


def rise_set_table(gps):
    seen = sorted(PROFILES)
    lines = [""]
    width = 12 + 8 * len(seen)
    names = "PRN      " + "".join("%8s" % name(s) for s in seen)
    names = names[:11] + "|" + names[12:]
    sep = "-" * width
    sep = sep[:11] + "+" + sep[12:]
    lines += [names, sep]
    info = {s: passes(s) for s in seen}
    end = BEGIN + (EPOCHS - 1) * STEP

    def has(k):
        return any(len(p) > k and "rise" in p[k] for _, p in info.values())
    shown = 3 if has(2) else 2 if has(1) else 1
    more = has(3)
    for k in range(shown):
        rise, raz, st, saz, view = "Rise:      |", "Azimuth    |", "Set:       |", "Azimuth    |", "In View:   |"
        azfmt = "%6d  " if k == 0 else "   %3d  "
        for s in seen:
            risen, p = info[s]
            if not risen:
                rise += "  none  "; st += "  none  "; view += "  none  "
                raz += " " * 8; saz += " " * 8
                continue
            ev = p[k] if len(p) > k else {}
            if "rise" in ev:
                rise += time_cell(ev["rise"][0], gps); raz += azfmt % ev["rise"][1]
            else:
                rise += " " * 8; raz += " " * 8
            if "set" in ev:
                st += time_cell(ev["set"][0], gps); saz += azfmt % ev["set"][1]
            else:
                st += " " * 8; saz += " " * 8
            if k == 0 or "rise" in ev:
                frm = ev["rise"][0] if "rise" in ev else BEGIN
                to = ev["set"][0] if "set" in ev else end
                view += duration_cell(to - frm, gps)
            else:
                view += " " * 8
        close = sep[:11] + ("-" if k == shown - 1 and not more else "+") + sep[12:]
        lines += [rise, raz, " " * 11 + "|", st, saz, " " * 11 + "|", view, close]
    if more:
        line = "More Passes|"
        for s in seen:
            risen, p = info[s]
            extra = (max(1, len(p)) if risen else 0) - 3
            line += "  +%-4d " % extra if extra > 0 else " " * 8
        lines += [line, sep[:11] + "-" + sep[12:]]
    return lines


def az_el_table(gps):
    seen = sorted(PROFILES)
    lines = [""]
    heading = "Time     " + " N" + " " + "".join("   %3s  " % name(s) for s in seen)
    lines += [heading, "-" * len(heading)]
    for e in range(EPOCHS):
        tow = BEGIN + e * STEP
        count = 0
        cells = ""
        for s in seen:
            el = PROFILES[s][e]
            if el is None:
                cells += "    .   "
                continue
            above = el > MASK
            hidden = (s, e) in OBSTRUCTED
            if above and not hidden:
                count += 1
            cell = " %3d/%02d " % (int(azimuth(s, e)), int(el))
            if not above:
                cell = "<" + cell[1:-1] + ">"
            elif hidden:
                cell = "[" + cell[1:-1] + "]"
            cells += cell
        lines.append("%-9s%2d " % (epoch_time(tow, gps), count) + cells)
    return lines


def fold(block, width):
    out = list(block)
    current = list(block)
    result = []
    while max(len(l) for l in current) > width:
        cut = [l if len(l) < width else l[:width] for l in current]
        rest = [l if len(l) < width else l[:12] + l[width:] for l in current]
        result += cut
        current = rest
    return result + current


def main():
    with open("fixture.txt", "w") as f:
        f.write("# week begin-tow end-tow interval-minutes mask\n")
        f.write("span %d %d %d %d %d\n" % (WEEK, BEGIN, BEGIN + (EPOCHS - 1) * STEP, STEP // 60, MASK))
        f.write("# tow slot azimuth elevation obstructed\n")
        for e in range(EPOCHS):
            for s in sorted(PROFILES):
                el = PROFILES[s][e]
                if el is not None:
                    f.write("%d %d %.2f %.1f %d\n" % (BEGIN + e * STEP, s, azimuth(s, e), el,
                                                      1 if (s, e) in OBSTRUCTED else 0))
    for gps, path in ((False, "golden-utc.txt"), (True, "golden-gps.txt")):
        with open(path, "w") as f:
            f.write("\n".join(rise_set_table(gps) + az_el_table(gps)) + "\n")
    width = (78 - 12) // 8 * 8 + 12
    with open("golden-folded.txt", "w") as f:
        f.write("\n".join(fold(rise_set_table(False), width) + fold(az_el_table(False), width)) + "\n")


if __name__ == "__main__":
    main()
