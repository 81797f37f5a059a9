// The real Doltrak file against RTKLIB (convbin -r hemis). Its message 96
// bodies are 300 bytes: week at 2, time of week at 4, entries from 12, and
// a signed range-rate word. Same epochs, ranges, phases and (negated range
// rate) Dopplers; the same ephemerides.

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

// Reads one file through both the receiver and the orbit loader and compares each result with what
// convbin wrote. Epochs are matched by millisecond of week, ephemerides by satellite and IODE.
TEST(DoltrakRealData, EpochsAndOrbitsAsRtklibReadsThem)
{
    ORBELLE_REAL_DATA(path, "rcvraw/cres_20080526.bin");
    EXPECT_EQ(GetDoltrakReceiverType(path.c_str()), 56);
    EXPECT_EQ(GetDoltrakOrbitType(path.c_str()), 57);
    testsupport::TempDir dir;
    ASSERT_EQ(obsnavtest::runConvbin(path, "hemis", "2008-05-28 00:00:00", dir.path()), "");
    const auto oracle = obsnavtest::readRinexObs(dir / "obs.rnx");
    // Only GPS satellites are counted, as the receiver delivers no others.
    std::map<long long, int> gpsPerEpoch;
    for (const auto& [key, v] : oracle)
        if (key.sat[0] == 'G')
            ++gpsPerEpoch[key.msOfWeek];

    std::unique_ptr<NDoltrakReceiver> r(GetDoltrakReceiver(path.c_str()));
    ASSERT_TRUE(r);
    size_t epochs = 0, compared = 0;
    NReceiverEpoch e;
    for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext, ++epochs) {
        // Rounded to whole milliseconds, because the oracle is looked up by an exact integer key.
        const long long ms = std::llround(e.time.Seconds() * 1000);
        // An epoch RTKLIB does not have gets a count of 0 from operator[], so it fails here as
        // soon as it holds a satellite.
        ASSERT_EQ(e.Count(), gpsPerEpoch[ms]) << ms;
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            e.GetSatMeasAt(i, m);
            char sat[8];
            std::snprintf(sat, sizeof sat, "G%02d", m.satellite);
            const auto& v = oracle.at(obsnavtest::ObsKey{ms, sat});
            EXPECT_NEAR(m.C1, v.at("C1"), 1e-3) << sat;
            if (m.flags & NSatMeas::kL1) {
                EXPECT_NEAR(m.L1, v.at("L1"), 1e-3) << sat;
                // RTKLIB truncates the range-rate word towards zero before
                // scaling: one unit is 1.3e-3 Hz.
                EXPECT_NEAR(m.D1, v.at("D1"), 3e-3) << sat;
            }
            ++compared;
        }
    }
    EXPECT_EQ(epochs, gpsPerEpoch.size());
    // Keeps the test from passing on a run that compared only a few measurements.
    EXPECT_GT(compared, 2000u);

    obsnavtest::NavHeader h;
    const auto nav = obsnavtest::readRinexNav(dir / "nav.rnx", h);
    std::unique_ptr<NDoltrakOrbitLoader> loader(GetDoltrakOrbitLoader(path.c_str()));
    ASSERT_TRUE(loader);
    // Sets, so an ephemeris repeated in the file counts once on either side.
    std::set<std::pair<int, int>> ours, theirs;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(mode));
        if (!o)
            break;
        ours.insert({o->satellite, o->Ephemeris().IODE});
        for (const auto& rec : nav)
            if (rec.prn == o->satellite && static_cast<int>(rec.v[3]) == o->Ephemeris().IODE) {
                EXPECT_EQ(o->referenceTime.Week(), static_cast<int>(rec.v[21]));
                EXPECT_DOUBLE_EQ(o->referenceTime.Seconds(), rec.v[11]);
                // The tolerance is relative; the added 1e-300 keeps it above zero when the
                // expected value is 0.
                EXPECT_NEAR(o->Ephemeris().M0, rec.v[6], 1e-11 * std::fabs(rec.v[6]) + 1e-300);
                EXPECT_NEAR(std::sqrt(o->Ephemeris().A), rec.v[10], 1e-11 * std::fabs(rec.v[10]) + 1e-300);
                EXPECT_NEAR(o->a0, rec.v[0], 1e-11 * std::fabs(rec.v[0]) + 1e-300);
            }
    }
    for (const auto& rec : nav)
        theirs.insert({rec.prn, static_cast<int>(rec.v[3])});
    // The loop above checks nothing for an orbit without a matching record. Equal sets catch that
    // case, and also an ephemeris that only RTKLIB found.
    EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace kestrova
