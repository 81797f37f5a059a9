#pragma once
// Builds almanac model records from the test-side YUMA reader, and hands the
// reference computations the same single-precision values the model stores.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "indep/almanac/almanac/almanac.h"
#include "win/apps/trelvun/epoch/tests/reference/yumatext.h"

namespace reference {

inline VAlmanacStruct gpsRecord(const YumaEntry& y, int fullWeek) {
    VAlmanacStruct r;
    r.PRN = static_cast<uint16_t>(y.prn);
    r.health = static_cast<int16_t>(y.health);
    r.reference = GPSTEMPS(static_cast<int16_t>(fullWeek), static_cast<int32_t>(y.toa * 100));
    r.e = static_cast<float>(y.e);
    r.i = static_cast<float>(y.i0);
    r.OmegaDot = static_cast<float>(y.omegaDot);
    r.sqrtA = static_cast<float>(y.sqrtA);
    r.Omega0 = static_cast<float>(y.omega0);
    r.omega = static_cast<float>(y.w);
    r.M0 = static_cast<float>(y.m0);
    r.af0 = static_cast<float>(y.af0);
    r.af1 = static_cast<float>(y.af1);
    return r;
}

// The entry as the almanac model holds it (single precision).
inline YumaEntry asStored(const YumaEntry& y) {
    YumaEntry s = y;
    s.e = static_cast<float>(y.e);
    s.i0 = static_cast<float>(y.i0);
    s.omegaDot = static_cast<float>(y.omegaDot);
    s.sqrtA = static_cast<float>(y.sqrtA);
    s.omega0 = static_cast<float>(y.omega0);
    s.w = static_cast<float>(y.w);
    s.m0 = static_cast<float>(y.m0);
    return s;
}

inline VAlmanac gpsAlmanac(const std::vector<YumaEntry>& entries, int fullWeek) {
    VAlmanac almanac("test", 5);
    for (const YumaEntry& y : entries)
        if (y.prn >= 1 && y.prn <= 32) almanac.SetRecord(gpsRecord(y, fullWeek));
    return almanac;
}

}  // namespace reference

namespace reference {

// A GLONASS record of slot 1..24 whose ascending node falls at `node`.
inline VAlmanacStruct glonassRecord(int slot, const GPSTEMPS& node, double lambda, double argumentOffset = 0) {
    VAlmanacStruct r;
    r.PRN = static_cast<uint16_t>(slot + 37);
    r.gloNumber = slot + 37;
    r.gloSlot = slot;
    r.gloReference = node;
    r.gloReference -= static_cast<int32_t>(argumentOffset / (2 * M_PI) * 40544 * 100);
    r.lambda = lambda;
    r.deltaI = 0.0314;
    r.deltaT = -2655.9;
    r.epsilon = 0.0008;
    r.gloOmega = 0.7;
    r.i = 0.9424777960769379f;
    return r;
}

// GPS from the project's sample almanac (week 2400) and 24 GLONASS slots in
// three planes.
inline VAlmanac mixedAlmanac(const std::string& sampleYuma) {
    const std::vector<YumaEntry> gps = readYuma(sampleYuma);
    if (gps.size() != 24) throw std::runtime_error("sample almanac missing: " + sampleYuma);
    VAlmanac almanac = gpsAlmanac(gps, 2400);
    const GPSTEMPS node(2400, 40550400);
    for (int slot = 1; slot <= 24; ++slot) {
        const int plane = (slot - 1) / 8, k = (slot - 1) % 8;
        almanac.SetRecord(glonassRecord(slot, node, -2.0 + plane * 2.0944, (k * 45.0 + plane * 15.0) * M_PI / 180));
    }
    return almanac;
}

}  // namespace reference
