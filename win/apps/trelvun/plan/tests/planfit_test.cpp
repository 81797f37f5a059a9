// Fit Data: the centre across the date line, the fallback to Fit World and
// the zoom.

#include <cmath>

#include <gtest/gtest.h>

#include "win/apps/trelvun/plan/planfit.h"

namespace {

constexpr double kDeg = M_PI / 180;

TEST(PlanFitData, CentresAndZoom) {
    VFitResult r;
    ASSERT_TRUE(bFitData({{170 * kDeg, 0}, {-170 * kDeg, 10 * kDeg}}, 600, 400, r));
    EXPECT_FALSE(r.fitWorld);
    EXPECT_NEAR(std::fabs(r.centreLon), 180 * kDeg, 1e-4) << "across the 180 degree meridian";
    EXPECT_NEAR(r.centreLat, 5 * kDeg, 1e-12);
    ASSERT_TRUE(bFitData({{10 * kDeg, 0}, {-20 * kDeg, 0}}, 600, 400, r));
    EXPECT_NEAR(r.centreLon, -5 * kDeg, 1e-4);
    ASSERT_TRUE(bFitData({{10 * kDeg, 0}, {100 * kDeg, 0}, {-20 * kDeg, 0}, {-100 * kDeg, 0}}, 600, 400, r));
    EXPECT_TRUE(r.fitWorld);
    ASSERT_TRUE(bFitData({{1, 0.5}}, 600, 400, r));
    EXPECT_EQ(r.zoom, 60000);
    ASSERT_TRUE(bFitData({{1, 0.5}, {1, 0.5}}, 600, 400, r)) << "two points in one place";
    EXPECT_EQ(r.zoom, 60000);
    ASSERT_TRUE(bFitData({{0, 0}, {0, 30 * kDeg}}, 600, 400, r));
    EXPECT_NEAR(r.zoom, 200 / (6.378137 * 0.5), 1e-9);
    EXPECT_FALSE(bFitData({}, 600, 400, r));
}

// Two sites 2,200 km apart on the equator zoom alike wherever they lie: at
// 90 degrees east they used to get the single-point zoom.
TEST(PlanFitData, ZoomDoesNotDependOnTheLongitude) {
    constexpr double kHalf = 9.9 * kDeg;  // 2 x 9.9 degrees of the equator: 2,204 km
    VFitResult atZero;
    ASSERT_TRUE(bFitData({{-kHalf, 0}, {kHalf, 0}}, 600, 400, atZero));
    EXPECT_NEAR(atZero.zoom, 300 / (6.378137 * 2 * std::sin(kHalf)), 1e-6);
    for (double centre : {90.0, -90.0, 45.0, 135.0, -150.0}) {
        SCOPED_TRACE(centre);
        VFitResult r;
        ASSERT_TRUE(bFitData({{centre * kDeg - kHalf, 0}, {centre * kDeg + kHalf, 0}}, 600, 400, r));
        EXPECT_NEAR(r.centreLon, centre * kDeg, 1e-4);
        EXPECT_NEAR(r.zoom, atZero.zoom, 1e-3 * atZero.zoom);
        EXPECT_LT(r.zoom, 1000) << "not the single-point zoom";
    }
}

}  // namespace
