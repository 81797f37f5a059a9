/*
 * Checks the DOP computation from the matrix inversion up to real satellite geometry. The
 * inversion is tested on random normal matrices, then vComputeDOP on inputs without a solution,
 * and last on an almanac's satellites against an independent least-squares solution. In that last
 * test an almanac entry becomes an orbit record, then a position, then an elevation that decides
 * whether the satellite takes part.
 */
#include "win/apps/trelvun/epoch/dopscomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/satpos.h"
#include "win/apps/trelvun/epoch/tests/reference/almanacbuild.h"
#include "win/apps/trelvun/epoch/tests/reference/dopls.h"

namespace {

constexpr double kDopDeg = M_PI / 180.0;

TEST(NormalMatrix, InverseTimesMatrixIsIdentity) {
    // The fixed seed gives the same matrices in each run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 20; ++trial) {
        double a[6][4];
        for (auto& row : a)
            for (double& x : row) x = u(gen);
        VMatrix4 m = {};
        // Sums the products of the rows, A transposed times A. The result is symmetric, and six
        // random rows for four unknowns make it invertible in practice.
        for (auto& row : a)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) m[j][k] += row[j] * row[k];
        VMatrix4 inv;
        // The inversion overwrites its argument, so it works on a copy and m stays available for
        // the product below.
        std::copy(&m[0][0], &m[0][0] + 16, &inv[0][0]);
        ASSERT_TRUE(vInvertNormalMatrix(inv));
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                double s = 0;
                // Only the lower triangle of the result is read: the larger index goes first, so
                // element (1, 3) is taken from [3][1].
                for (int i = 0; i < 4; ++i) s += m[j][i] * inv[std::max(i, k)][std::min(i, k)];
                EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-8);
            }
    }
    // The second row is twice the first, so no inverse exists and the function must return false.
    VMatrix4 singular = {{1, 2, 0, 0}, {2, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_FALSE(vInvertNormalMatrix(singular));
}

// Three satellites cannot fix four unknowns, three coordinates and the clock, so the value passed
// in is returned for all components. An axis of 10 gives 11.0, stored as 11000; 0 and -4 both give
// 2.0; 100 goes over the storable limit and becomes 65535.
TEST(ComputeDOP, FewerThanFourSatellitesGiveTheUnavailableValue) {
    const std::array<double, 3> sats[3] = {{2e7, 0, 1e7}, {2e7, 1e7, 0}, {2.2e7, 0, 0}};
    const double site[3] = {6378137, 0, 0};
    struct Case { int axis; uint16_t stored; };
    for (const Case c : {Case{100, 65535}, Case{10, 11000}, Case{0, 2000}, Case{-4, 2000}}) {
        VDOPValues out;
        vComputeDOP(sats, site, 3, vUnavailableDOP(c.axis), out);
        EXPECT_EQ(out, VDOPValues::NoSolution(c.stored / 1000.0f)) << c.axis;
        EXPECT_FALSE(out.HasSolution());
        EXPECT_EQ(out.GetRawEast(), c.stored);
    }
}

// Four satellites pass the count check, but at one and the same place they give four equal rows
// and a singular matrix. The ones put in beforehand would reveal an output left untouched.
TEST(ComputeDOP, FailedInversionIsUnavailableNotZero) {
    const std::array<double, 3> same[4] = {{2e7, 1e6, 1e7}, {2e7, 1e6, 1e7}, {2e7, 1e6, 1e7}, {2e7, 1e6, 1e7}};
    const double site[3] = {6378137, 0, 0};
    VDOPValues out(1, 1, 1, 1);
    vComputeDOP(same, site, 4, vUnavailableDOP(100), out);
    EXPECT_EQ(out.GetRawNorth(), VDOPValues::kUnavailable);
    EXPECT_EQ(out.GetRawTime(), VDOPValues::kUnavailable);
}

// DOP of the real constellation seen from several sites against a direct
// least-squares solution over the same line-of-sight vectors.
TEST(ComputeDOP, AgreesWithDirectLeastSquares) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    const auto entries = reference::readYuma(path.string());
    const VAlmanac almanac = reference::gpsAlmanac(entries, 1843);
    const double sites[][3] = {{47.4, 8.5, 500}, {-33.9, 151.2, 40}, {78.2, 15.6, 10}, {0.2, -78.5, 2800}};
    int compared = 0;
    for (const auto& s : sites) {
        const VSiteFrame frame = vSiteFrame({s[0] * kDopDeg, s[1] * kDopDeg, s[2]});
        const double site[3] = {frame.x, frame.y, frame.z};
        for (int hour = 0; hour < 24; hour += 3) {
            // 30000000 ticks are 83 h 20 min into the week, Wednesday 11:20; the loop then covers
            // a day in steps of three hours.
            const GPSTEMPS t(1843, 30000000 + hour * 360000);
            std::vector<std::array<double, 3>> visible;
            for (unsigned short prn = 1; prn <= 32; ++prn) {
                if (!almanac.IsValid(prn)) continue;
                VOrbitRecord r;
                vAlmanacToOrbitRecord(*almanac.GetStruct(prn), r);
                double xyz[3], az, el;
                vSatellitePosition(t, r, site, xyz);
                vAzimuthElevation(frame, xyz, az, el);
                // The cut-off at 10 degrees is applied here because vComputeDOP uses whatever
                // satellites it is given.
                if (el > 10) visible.push_back({xyz[0], xyz[1], xyz[2]});
            }
            ASSERT_GE(visible.size(), 4u);
            VDOPValues dop;
            vComputeDOP(visible.data(), site, static_cast<int>(visible.size()), vUnavailableDOP(100), dop);
            const auto ref = reference::leastSquaresDop(visible, {site[0], site[1], site[2]}, s[0] * kDopDeg, s[1] * kDopDeg);
            ASSERT_TRUE(ref.has_value());
            // DOP is stored in thousandths and cut off, which alone can cost almost 0.001, so the
            // tolerance is 0.002.
            EXPECT_NEAR(dop.GetNorth(), ref->north, 0.002);
            EXPECT_NEAR(dop.GetEast(), ref->east, 0.002);
            EXPECT_NEAR(dop.GetVertical(), ref->vertical, 0.002);
            EXPECT_NEAR(dop.GetTime(), ref->time, 0.002);
            ++compared;
        }
    }
    // Four sites times eight hours, 0 to 21, make 32 comparisons.
    EXPECT_EQ(compared, 32);
}

}  // namespace
