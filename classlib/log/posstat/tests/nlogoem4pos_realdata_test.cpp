// BESTPOS logs of a real receiver file against a decoder written here from
// the published BESTPOS layout (latitude right after the position type, a
// 72-byte body, the CRC right after it).

#include <cstring>

#include <gtest/gtest.h>

#include "classlib/log/posstat/tests/coordtest.h"
#include "classlib/io/ncfile.h"
#include "classlib/log/nout.h"
#include "classlib/log/posstat/nlogoem4pos.h"
#include "testsupport/realdata.h"

namespace {

using coordtest::Near;

template <class T>
T at(const unsigned char* m, int offset)
{
    T v;
    std::memcpy(&v, m + offset, sizeof v);  // the test machine is little-endian
    return v;
}

TEST(NLogBESTPOSRealData, MatchesThePublishedLayout)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    NLogBESTPOS d;
    int logs = 0, computed = 0;
    while (out.ReadNext(f) == 1) {
        if (out.GetLogCode() != 284)
            continue;
        const unsigned char* m = out.GetMessage();
        ++logs;
        ASSERT_EQ(at<uint16_t>(m, 8), 72);  // so bytes 100-103 are the CRC
        nDataMsg msg;
        ASSERT_EQ(d.Decode(msg, m), 1);
        const double lat = at<double>(m, 36), lon = at<double>(m, 44), hgt = at<double>(m, 52);
        const float und = at<float>(m, 60);
        const NCVector p = d.position.GetPosition(GEOGD);
        EXPECT_NEAR(p[0], lat, 1e-9);
        EXPECT_NEAR(p[1], lon, 1e-9);
        EXPECT_NEAR(p[2], hgt + und, 1e-4);
        EXPECT_EQ(d.undulation, static_cast<double>(und));
        EXPECT_EQ(d.datumId, static_cast<int>(at<uint32_t>(m, 64)));
        EXPECT_TRUE(Near(d.position.GetStdDev(GEOGD), at<float>(m, 68), at<float>(m, 72),
                         at<float>(m, 76)));
        EXPECT_EQ(d.positionErrorStatus, static_cast<int>(at<uint32_t>(m, 28)));
        EXPECT_EQ(d.positionType, at<uint32_t>(m, 32));
        EXPECT_EQ(d.differentialAge, static_cast<double>(at<float>(m, 84)));
        EXPECT_EQ(d.solutionAge, static_cast<double>(at<float>(m, 88)));
        EXPECT_EQ(d.satellites, m[92]);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d.trailingFlags[k], m[96 + k]);
        if (d.positionErrorStatus == 0) {
            ++computed;
            // Fine steering, a WAAS solution at a station "129".
            EXPECT_EQ(d.timeStatus, kTsFineSteering);
            EXPECT_EQ(d.positionType, 18u);
            EXPECT_EQ(d.stationId, 129);
            EXPECT_EQ(d.satellites, 16);
            EXPECT_EQ(d.current.GetGPSWeek(), 1562);
            EXPECT_NEAR(p[0], 35.873, 1e-3);
            EXPECT_NEAR(p[1], 138.390, 1e-3);
            EXPECT_NEAR(p[2], 1003.8, 0.5);
            EXPECT_EQ(d.nSolnSt::value, 0);
        }
    }
    EXPECT_EQ(logs, 49);
    EXPECT_EQ(computed, 46);
}

}  // namespace
