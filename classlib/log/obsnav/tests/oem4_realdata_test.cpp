// OEM4-style range and ephemeris logs of a real receiver file against
// RTKLIB's decoding of the same bytes.

#include <cmath>
#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogoem4eph.h"
#include "classlib/log/obsnav/nlogrange.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

using namespace obsnavtest;

namespace {

// RINEX numbers satellites within their system, so the receiver's offset has to come off: 38
// becomes R01 and 120 becomes S20. The name is half of the ObsKey, and a different spelling would
// make the lookup fail.
std::string satName(const nTrStat& s, int prn)
{
    char b[16];
    if (s.systemType == 1)
        std::snprintf(b, sizeof b, "R%02d", prn - 37);
    else if (s.systemType == 2)
        std::snprintf(b, sizeof b, "S%02d", prn - 100);
    else
        std::snprintf(b, sizeof b, "G%02d", prn);
    return b;
}

}  // namespace

TEST(Oem4RealFile, RangeCmpAgreesWithRtklib)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    testsupport::TempDir dir;
    // The pretended date falls in GPS week 1562, the week of the recording, which gives convbin a
    // clock that matches the data.
    ASSERT_EQ(runConvbin(path, "nov", "2009-12-19 00:00:00", dir.path()), "");
    auto rinex = readRinexObs(dir / "obs.rnx");
    ASSERT_FALSE(rinex.empty());

    NLogRANGECMP d;
    int epochs = 0, compared = 0, glonass = 0;
    std::set<int> codes;
    for (const Frame& f : frameFile(path)) {
        // The message number is little-endian in bytes 4 and 5: 140 is stored as 140, 0, and 723
        // in the next test as 211, 2. Frames that do not start with 0xAA have no such header.
        if (f.bytes[0] != 0xAA || f.bytes[4] + 256 * f.bytes[5] != 140)
            continue;
        nDataMsg msg;
        d.Decode(msg, f.bytes.data());
        ASSERT_EQ(d.GetStatus(), N_DECODED) << (msg.First() ? msg.First()->text : "");
        ASSERT_EQ(d.fineTime, 1);
        ++epochs;
        EXPECT_EQ(d.current.GetGPSWeek(), 1562);
        // Whole milliseconds make an exact map key, where seconds held as a double could miss the
        // RINEX epoch by a rounding error.
        const long long ms = std::llround(d.current.GetGPSSecondsOfWeek() * 1000.0);
        for (int j = 0; j < d.GetSelectedCount(); ++j) {
            const nTrStat s = d.GetTrackingStatus(j);
            const std::string sat = satName(s, d.GetPRN(j));
            const bool l2 = s.frequency == 1;
            SCOPED_TRACE(sat + (l2 ? " L2 at " : " L1 at ") + std::to_string(ms));
            auto it = rinex.find(ObsKey{ms, sat});
            // RTKLIB leaves out GLONASS signals whose parity is not known.
            if (s.systemType == 1 && !s.flagB) {
                continue;
            }
            ASSERT_NE(it, rinex.end());
            const ObsValues& v = it->second;
            const char* code = l2 ? "P2" : "C1";
            const char* phase = l2 ? "L2" : "L1";
            // Lock flags: code lock (bit 12) gives a pseudorange, phase lock
            // (bit 10) a carrier phase.
            EXPECT_EQ(v.count(code) == 1, s.flagC == 1);
            EXPECT_EQ(v.count(phase) == 1, s.flagA == 1);
            if (v.count(code)) {
                // RINEX gives observations to three decimals, so the tolerance is one and a half
                // units of the last place.
                EXPECT_NEAR(v.at(code), d.GetPseudorange(j), 0.0015);
            }
            if (v.count(phase)) {
                // The log's phase falls as the range grows, and RINEX uses the opposite sign.
                EXPECT_NEAR(v.at(phase), -d.GetCarrierPhase(j), 0.0015);
                EXPECT_NEAR(v.at(l2 ? "D2" : "D1"), d.GetDoppler(j), 0.0015);
            }
            EXPECT_NEAR(v.at(l2 ? "S2" : "S1"), d.GetCToNo(j), 0.0015);
            glonass += s.systemType == 1;
            ++compared;
        }
    }
    EXPECT_EQ(epochs, 46);
    // These floors, more than 20 signals an epoch and more than 4 from GLONASS, keep the test from
    // passing when the loop has skipped nearly everything.
    EXPECT_GT(compared, 46 * 20);
    EXPECT_GT(glonass, 46 * 4);
}

TEST(Oem4RealFile, EphemeridesAgreeWithRtklib)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    testsupport::TempDir dir;
    ASSERT_EQ(runConvbin(path, "nov", "2009-12-19 00:00:00", dir.path()), "");
    NavHeader header;
    auto nav = readRinexNav(dir / "nav.rnx", header);
    auto gnav = readRinexGloNav(dir / "gnav.rnx");
    ASSERT_FALSE(nav.empty());
    ASSERT_FALSE(gnav.empty());

    NLogRAWEPHEM raw;
    nLogGLOEPHEMERIS glo;
    int gps = 0, glonass = 0;
    for (const Frame& f : frameFile(path)) {
        if (f.bytes[0] != 0xAA)
            continue;
        const int id = f.bytes[4] + 256 * f.bytes[5];
        nDataMsg msg;
        if (id == 41) {
            raw.Decode(msg, f.bytes.data());
            ASSERT_EQ(raw.GetStatus(), N_DECODED);
            const NEPHEMERIS& k = raw.kepler;
            const NavRecord* r = nullptr;
            // A satellite can have several records, so the PRN alone is not enough; v[11] is the
            // time of ephemeris. The search runs to the end, so the last match is taken.
            for (const NavRecord& n : nav)
                if (n.prn == raw.prn && n.v[11] == k.toe)
                    r = &n;
            ASSERT_NE(r, nullptr) << raw.prn;
            EXPECT_EQ(k.referenceTime.GetGPSWeek(), int(r->v[21]));
            // RINEX prints twelve digits, hence the relative 1e-11. The tiny constant keeps the
            // tolerance above zero when af0 is 0.
            EXPECT_NEAR(r->v[0], raw.clock.af0, 1e-11 * std::fabs(raw.clock.af0) + 1e-22);
            EXPECT_NEAR(r->v[6], k.m0, 1e-11 * std::fabs(k.m0));
            EXPECT_NEAR(r->v[8], k.eccentricity, 1e-11 * k.eccentricity);
            EXPECT_NEAR(r->v[10], std::sqrt(k.a), 1e-11 * std::sqrt(k.a));
            EXPECT_NEAR(r->v[18], k.omegaDot, 1e-11 * std::fabs(k.omegaDot));
            EXPECT_EQ(r->v[26], raw.clock.iodc);
            ++gps;
        } else if (id == 723) {
            glo.Decode(msg, f.bytes.data());
            ASSERT_EQ(glo.GetStatus(), N_DECODED);
            const NGloEphemeris& e = glo.record;
            const GloRecord* r = nullptr;
            // v[0] is the x coordinate in kilometres. Agreement within a metre picks the right
            // time among records of one slot, as the satellite moves kilometres in a second.
            for (const GloRecord& g : gnav)
                if (g.slot == e.slot && std::fabs(g.v[0] * 1000.0 - e.position[0]) < 1.0)
                    r = &g;
            ASSERT_NE(r, nullptr) << "slot " << e.slot;
            // RINEX: km, km/s, km/s^2 and the clock offset with its sign reversed.
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(r->v[4 * k] * 1000.0, e.position[k], 1e-6 * std::fabs(e.position[k]));
                EXPECT_NEAR(r->v[4 * k + 1] * 1000.0, e.velocity[k],
                            1e-9 * std::fabs(e.velocity[k]) + 1e-9);
                EXPECT_NEAR(r->v[4 * k + 2] * 1000.0, e.acceleration[k], 1e-12);
            }
            EXPECT_NEAR(r->tauN, -e.tau, 1e-11 * std::fabs(e.tau) + 1e-20);
            EXPECT_NEAR(r->gammaN, e.gamma, 1e-11 * std::fabs(e.gamma) + 1e-22);
            // The log's channel field lies 7 above the RINEX frequency number: 8 stands for 1 and
            // 0 for -7.
            EXPECT_EQ(r->v[7], int(e.frequencyChannel) - 7);
            EXPECT_EQ(r->v[3], e.health);
            ++glonass;
        }
    }
    EXPECT_EQ(gps, 25);
    EXPECT_EQ(glonass, 8);
}
