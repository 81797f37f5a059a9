#pragma once
// The GPS broadcast ephemeris as receivers store it in their raw files:
// words 3 to 10 of subframes 1, 2 and 3 (24 data bits each, bit 1 the most
// significant, as IS-GPS-200 numbers them), decoded to
// the ephemeris and turned into an orbit of the model.

#include "classlib/gnss/norbit.h"

namespace kestrova {

struct NBroadcastEphemeris {
    int PRN = 0;
    int health = 0;
    int uraIndex = 0;
    int IODE = 0;
    int IODC = 0;
    NGPSTime toe, toc;
    double deltaN = 0;
    double e = 0, A = 0, M0 = 0, n = 0, omega = 0, i0 = 0, IDOT = 0, Omega0 = 0, OmegaDot = 0;
    double Cuc = 0, Cus = 0, Crc = 0, Crs = 0, Cic = 0, Cis = 0, TGD = 0;
    double af0 = 0, af1 = 0, af2 = 0;
    int fitInterval = 0;
    int codesOnL2 = 0;    // 1 P code, 2 C/A code
    int l2PDataFlag = 0;  // 1: no navigation data on L2 P
};

// Three subframes, words 1 to 10 packed 3 bytes each (words 1 and 2 may be
// zero: no field is taken from them).
struct NSubframes {
    unsigned char bytes[3][30] = {};
    // Word w (1-10) of subframe s (1-3) from its 24 data bits.
    void SetWord(int s, int w, unsigned bits24);
};

// Decodes every field. The 10-bit broadcast week is resolved by the standing
// week rule against `reference` (zero time: today); a toe or toc past the
// week's end is left zero.
void DecodeSubframes(const NSubframes& sf, NBroadcastEphemeris& eph, const NGPSTime& reference);

// False (orbit untouched) for an ephemeris the conversion must not use:
// IODE, IODC or health out of range, PRN outside 1-32, no orbit size, no toe
// or toc. Unhealthy ephemerides are kept with their health.
bool BroadcastToOrbit(const NBroadcastEphemeris& eph, NGPSOrbit& orbit);

// Dates the orbit's transmission by the time its message was received
// (seconds of a week), as seconds of the week of toe (RINEX's transmission
// time); a receive time outside the week leaves it unknown.
void SetReceiveTime(NGPSOrbit& orbit, double receivedSecondsOfWeek);

// The full week of an 8-bit broadcast week (the UTC reference week WNt):
// the one of its 256-week period nearest the reference week; the 8-bit
// value itself without a reference (reference <= 0).
int NearestWeek8(int week8, int referenceWeek);

}  // namespace kestrova
