#pragma once
// The cross-format ephemeris check of the readers without an outside
// decoder: RTKLIB decodes the broadcast ephemerides of real receiver files
// (convbin to RINEX), a test re-encodes each into its family's layout, and
// the family's orbits must give the satellite positions that the RINEX
// values give.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/gpseph/nsubframeeph.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

namespace crossformat {

// RINEX navigation record values by name (the oracle's order).
enum Nav : int {
    kAf0, kAf1, kAf2, kIODE, kCrs, kDeltaN, kM0, kCuc, kE, kCus, kSqrtA, kToe, kCic, kOmega0, kCis,
    kI0, kCrc, kOmega, kOmegaDot, kIdot, kL2Codes, kWeek, kL2P, kURA, kHealth, kTGD, kIODC,
};

// The GPS ephemerides RTKLIB decodes from the real raw files in `dir`
// (empty with a test failure when convbin cannot run).
inline std::vector<obsnavtest::NavRecord> RealEphemerides(const std::filesystem::path& dir)
{
    const struct {
        const char* file;
        const char* format;
        const char* date;
    } files[] = {{"rcvraw/ss2_20080517.log", "ss2", "2008-05-20 00:00:00"},
                 {"rcvraw/oemv_200911218.gps", "nov", "2009-12-19 00:00:00"},
                 {"rcvraw/oem3_20090410.gps", "oem3", "2009-04-11 00:00:00"},
                 {"rcvraw/cres_20080526.bin", "hemis", "2008-05-28 00:00:00"}};
    std::vector<obsnavtest::NavRecord> all;
    for (const auto& f : files) {
        const auto input = testsupport::sharedDataRoot() / f.file;
        const auto out = dir / f.format;
        std::filesystem::create_directories(out);
        const std::string error = obsnavtest::runConvbin(input, f.format, f.date, out);
        EXPECT_EQ(error, "");
        if (!error.empty())
            return {};
        obsnavtest::NavHeader h;
        for (const auto& r : obsnavtest::readRinexNav(out / "nav.rnx", h))
            if (r.v[kHealth] == 0)
                all.push_back(r);
    }
    return all;
}

// The orbit of the RINEX values themselves.
inline kestrova::NGPSOrbit OrbitOf(const obsnavtest::NavRecord& r)
{
    kestrova::NBroadcastEphemeris e;
    const auto& v = r.v;
    e.PRN = r.prn;
    e.IODE = static_cast<int>(v[kIODE]);
    e.IODC = static_cast<int>(v[kIODC]);
    e.toe = kestrova::NGPSTime(static_cast<int>(v[kWeek]), v[kToe]);
    e.toc = kestrova::NGPSTime(static_cast<int>(v[kWeek]), r.tocOfWeek);
    e.A = v[kSqrtA] * v[kSqrtA];
    e.deltaN = v[kDeltaN];
    e.n = std::sqrt(kestrova::NGPSOrbit::kGM / (e.A * e.A * e.A)) + e.deltaN;
    e.e = v[kE];
    e.M0 = v[kM0];
    e.omega = v[kOmega];
    e.i0 = v[kI0];
    e.IDOT = v[kIdot];
    e.Omega0 = v[kOmega0];
    e.OmegaDot = v[kOmegaDot];
    e.Cuc = v[kCuc];
    e.Cus = v[kCus];
    e.Crc = v[kCrc];
    e.Crs = v[kCrs];
    e.Cic = v[kCic];
    e.Cis = v[kCis];
    e.TGD = v[kTGD];
    e.af0 = v[kAf0];
    e.af1 = v[kAf1];
    e.af2 = v[kAf2];
    kestrova::NGPSOrbit o;
    EXPECT_TRUE(kestrova::BroadcastToOrbit(e, o)) << r.prn;
    return o;
}

// Positions at toe and two hours either side agree within 1 mm, clocks
// within 1e-12 s.
inline void ExpectSamePositions(kestrova::NGPSOrbit& ours, kestrova::NGPSOrbit& theirs)
{
    ASSERT_EQ(ours.satellite, theirs.satellite);
    ASSERT_EQ(ours.referenceTime, theirs.referenceTime) << ours.satellite;
    for (double dt : {-7200.0, 0.0, 7200.0}) {
        const kestrova::NGPSTime t = theirs.referenceTime + dt;
        double a[4], b[4], va[4], vb[4];
        ours.ComputePosVel(t, a, va);
        theirs.ComputePosVel(t, b, vb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-3) << ours.satellite << " " << dt;
        double ca, da, cb, db;
        ours.ComputeClock(t, ca, da);
        theirs.ComputeClock(t, cb, db);
        EXPECT_NEAR(ca, cb, 1e-12) << ours.satellite << " " << dt;
    }
}

}  // namespace crossformat
