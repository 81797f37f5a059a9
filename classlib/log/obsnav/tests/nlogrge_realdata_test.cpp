// The OEM3-style range log of a real receiver file against RTKLIB's decoding
// of the same bytes.

#include <cmath>
#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogrge.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

using namespace obsnavtest;

TEST(RgeRealFile, AgreesWithRtklibObservationByObservation)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    testsupport::TempDir dir;
    std::string err = runConvbin(path, "oem3", "2009-04-11 00:00:00", dir.path());
    ASSERT_EQ(err, "");
    auto rinex = readRinexObs(dir / "obs.rnx");
    ASSERT_FALSE(rinex.empty());

    std::set<long long> rinexEpochs;
    for (auto& [key, values] : rinex)
        rinexEpochs.insert(key.msOfWeek);

    nLogRGE rge;
    int epochs = 0, matchedEpochs = 0, compared = 0;
    for (const Frame& f : frameFile(path)) {
        if (f.code != 158)
            continue;
        nDataMsg msg;
        ASSERT_EQ(rge.Decode(msg, f.bytes.data()), 1);
        ASSERT_EQ(rge.GetStatus(), N_DECODED);
        ++epochs;
        // The file's weeks are 10-bit: the log time lands in 2009 all the same.
        EXPECT_EQ(rge.current.GetYear(), 2009);
        EXPECT_EQ(rge.current.GetGPSWeek(), 1526);
        long long ms = std::llround(rge.current.GetGPSSecondsOfWeek() * 1000.0);
        // RTKLIB leaves out the file's first (half-second) and last epochs.
        if (!rinexEpochs.count(ms))
            continue;
        ++matchedEpochs;
        for (int j = 0; j < rge.GetSelectedCount(); ++j) {
            nTrStat s = rge.GetTrackingStatus(j);
            char sat[8];
            std::snprintf(sat, sizeof sat, "G%02d", rge.GetPRN(j));
            auto it = rinex.find(ObsKey{ms, sat});
            ASSERT_NE(it, rinex.end()) << sat << " at " << ms;
            const ObsValues& v = it->second;
            const bool l2 = s.frequency == 1;
            const char* code = l2 ? "P2" : "C1";
            const char* phase = l2 ? "L2" : "L1";
            const char* dop = l2 ? "D2" : "D1";
            const char* snr = l2 ? "S2" : "S1";
            SCOPED_TRACE(std::string(sat) + (l2 ? " L2" : " L1") + " at " + std::to_string(ms));
            // Lock flags: RTKLIB writes a phase only when the phase-lock bit is set.
            EXPECT_EQ(v.count(phase) == 1, s.flagA == 1);
            ASSERT_EQ(v.count(code), 1u);
            EXPECT_NEAR(v.at(code), rge.GetPseudorange(j), 0.0015);
            if (v.count(phase)) {
                EXPECT_NEAR(v.at(phase), -rge.GetCarrierPhase(j), 0.0015);
            }
            EXPECT_NEAR(v.at(dop), rge.GetDoppler(j), 0.0015);
            EXPECT_NEAR(v.at(snr), rge.GetCToNo(j), 0.0015);
            ++compared;
        }
    }
    EXPECT_EQ(epochs, 7);  // the eighth is cut off by the end of the file
    EXPECT_EQ(matchedEpochs, 6);
    EXPECT_GT(compared, 100);
}
