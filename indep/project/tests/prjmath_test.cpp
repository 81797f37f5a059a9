// The shared latitude routines against their defining forward functions:
// every inverse must return the latitude it was given, to far better than the
// formulas' 1e-10 tolerance, over the whole range and for a sphere, the
// earth's ellipsoids and an eccentricity beyond them.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "indep/project/prjmath.h"

namespace {

using namespace prjmath;

// Takes latitudes through a forward function and back, and compares the shortcut routines with the
// plain library functions they stand for. The latitude list includes both poles, points just short
// of them and points 1e-9 degrees from the equator, where cancellation and division by small
// numbers show first. Routines that can fail report through a flag, which must be zero on success.
constexpr double kDeg = M_PI / 180.0;

std::vector<double> latitudes() {
    std::vector<double> v;
    for (double d : {-90.0, -89.9999, -89.0, -60.0, -33.3, -1e-9, 0.0, 1e-9, 0.5, 30.0, 45.0, 71.2, 89.0, 89.9999,
                     90.0})
        v.push_back(d * kDeg);
    return v;
}

TEST(ProjectionMath, ConformalTangentInvertsForEveryEccentricity) {
    for (double e : {0.0, 0.0818191908426, 0.0822718542230, 0.3}) {
        for (double phi : latitudes()) {
            const double t = ConformalTangent(e, std::sin(phi), std::cos(phi));
            int flag = 0;
            const double back = LatitudeFromConformalTangent(e, t, &flag);
            EXPECT_EQ(flag, 0) << "e " << e << " lat " << phi / kDeg;
            EXPECT_NEAR(back, phi, 1e-11) << "e " << e << " lat " << phi / kDeg;
            const double log = LogConformalTangent(e, std::sin(phi), std::cos(phi));
            // The tolerance grows with the logarithm, which is large near the poles, where t comes
            // close to zero or becomes huge.
            EXPECT_NEAR(log, std::log(t), 1e-15 * std::max(1.0, std::fabs(log))) << "e " << e << " lat " << phi / kDeg;
        }
    }
}

TEST(ProjectionMath, SineAndCosineFromTheQuarterPlusHalfTangent) {
    for (double w : {0.0, 1e-300, 1e-9, 0.3, 1.0, 1.7, 1e9, 1e300, HUGE_VAL}) {
        // The definition behind w is tan(pi/4 + chi/2), so w = 1 means chi = 0, while 0 and
        // infinity are the two poles. For 1e300 the square of w overflows, so a formula that needs
        // it would yield NaN.
        const double chi = 2.0 * std::atan(w) - M_PI / 2;
        double s, c;
        SinCosFromTanQuarterPlusHalf(w, &s, &c);
        EXPECT_NEAR(s, std::sin(chi), 1e-15) << w;
        EXPECT_NEAR(c, std::cos(chi), 1e-15) << w;
    }
    double s, c;
    SinCosFromTanQuarterPlusHalf(std::nan(""), &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

TEST(ProjectionMath, TurningSineAndCosineThroughShortSteps) {
    for (double x : {-1.5, -0.2, 0.0, 0.7, 1.5707963267948966})
        for (double step : {-0.00999, -1e-5, 1e-12, 3e-3, 0.00999}) {
            double s = std::sin(x), c = std::cos(x);
            TurnSinCos(step, &s, &c);
            EXPECT_NEAR(s, std::sin(x + step), 3e-16) << x << " " << step;
            EXPECT_NEAR(c, std::cos(x + step), 3e-16) << x << " " << step;
        }
}

TEST(ProjectionMath, AConformalTangentWithNoValueFails) {
    int flag = 0;
    LatitudeFromConformalTangent(0.08, std::nan(""), &flag);
    EXPECT_EQ(flag, 2);
}

TEST(ProjectionMath, RectifyingValueInvertsTheMeridianArc) {
    for (double es : {0.0, 0.00669437999014, 0.0067681} ) {
        double e0, e1, e2, e3;
        MeridianSeriesCoefficients(es, &e0, &e1, &e2, &e3);
        const double ba = std::sqrt(1.0 - es);
        double footpoint[4];
        // The argument is (a - b)/(a + b) written with b/a; for es = 0.00669438 it is about
        // 0.001679.
        FootpointSeriesCoefficients((1.0 - ba) / (1.0 + ba), footpoint);
        for (double phi : latitudes()) {
            const double arc = MeridianArc(e0, e1, e2, e3, phi);
            // The arc from the sine and cosine is the classic series itself.
            EXPECT_NEAR(arc, e0 * phi - e1 * std::sin(2 * phi) + e2 * std::sin(4 * phi) - e3 * std::sin(6 * phi),
                        1e-15);
            // Null lets the routine choose its own starting latitude; the footpoint coefficients
            // supply a series start. Both must reach the same latitude.
            for (const double* start : {static_cast<const double*>(nullptr), static_cast<const double*>(footpoint)}) {
                // Starts at -1 so that the check for zero proves the routine wrote the flag.
                int flag = -1;
                EXPECT_NEAR(LatitudeFromRectifyingValue(arc, e0, e1, e2, e3, &flag, start), phi, 1e-13)
                    << phi / kDeg << (start ? " from the series" : "");
                EXPECT_EQ(flag, 0);
            }
        }
    }
}

}  // namespace
