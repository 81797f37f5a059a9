/*
 * Checks the geodetic conversions against worked numbers, points on the axes and round trips.
 * Several tests walk a table of inputs and expected results and add the input to the failure
 * message, so that a broken row can be told apart. Angles are in radians and lengths in metres,
 * unless a kDeg factor marks degrees. Refused input is covered too: a null result pointer throws
 * VXInvalidPtr, impossible axes or latitudes throw VXAssert.
 */
#include "indep/math/geostruc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "indep/except/vxbase.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

TEST(GeomDistTest, RotationCorrectionOfTheWorkedExample) {
    GEOMDIST d;
    vGeomDist(XYZPOINT{26560000, 0, 0}, XYZPOINT{6378137, 0, 0}, &d);
    EXPECT_NEAR(d.dx, 20181863, 1e-6);
    // The signal needs about 0.0673 s for 20181863 m, in which the earth turns by 4.909e-6 rad;
    // times the x of 6378137 that is 31.31 m.
    EXPECT_NEAR(d.dy, -31.31, 0.005);
    EXPECT_EQ(d.dz, 0);
    // The sideways 31.31 m lengthens the range by 31.31 * 31.31 / (2 * 20181863) = 0.000024, well
    // above the tolerance, so a range without it fails.
    EXPECT_NEAR(d.range, 20181863.000024, 1e-6);
    EXPECT_THROW(vGeomDist(XYZPOINT{}, XYZPOINT{}, nullptr), VXInvalidPtr);
}

TEST(XYZToPLHTest, AxisPointsAndBadAxes) {
    struct Case {
        XYZPOINT xyz;
        double latitude, longitude, height;
    } cases[] = {
        {{6378137, 0, 0}, 0, 0, 0},
        {{0, 6378137, 0}, 0, kPi / 2, 0},  // x = 0 is a true quarter turn
        {{0, -6378137, 0}, 0, -kPi / 2, 0},
        {{-6378137, 0, 0}, 0, kPi, 0},
        {{0, 0, 6356752.3142 + 5}, kPi / 2, 0, 5},
        {{0, 0, -6356752.3142 - 7}, -kPi / 2, 0, 7},
        {{0, 0, 0}, kPi / 2, 0, -6356752.3142},
    };
    // On the polar axis longitude is undefined and expected as 0, and height is |z| minus the
    // polar semi-axis. The earth's centre counts as lying under the north pole.
    for (const Case& c : cases) {
        PLHPOINT g;
        vXYZToPLH(c.xyz, &g, kWGS84A, kWGS84B);
        SCOPED_TRACE(testing::Message() << c.xyz.x << " " << c.xyz.y << " " << c.xyz.z);
        EXPECT_DOUBLE_EQ(g.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(g.longitude, c.longitude);
        EXPECT_NEAR(g.height, c.height, 1e-6);
    }
    PLHPOINT g;
    EXPECT_THROW(vXYZToPLH(XYZPOINT{1, 0, 0}, &g, kWGS84A, 0.0), VXAssert);
    // 12756274 is twice the equatorial radius, so a diameter passed as the radius is refused.
    EXPECT_THROW(vXYZToPLH(XYZPOINT{1, 0, 0}, &g, 12756274.0, kWGS84B), VXAssert);
}

TEST(XYZToPLHTest, RoundTripUpToNearThePoles) {
    // The last latitude is about 9.5e-11 rad from the pole, less than a millimetre off the axis,
    // where dividing by the cosine of the latitude loses digits.
    for (double latitude : {-1.5707963, -1.55, -0.7, 0.0, 0.3, 1.2, 1.55, 1.5707963267}) {
        for (double height : {-1000.0, 0.0, 8848.0, 20200000.0}) {
            for (double longitude : {-kPi, -2.0, 0.0, 1.0, kPi}) {
                PLHPOINT in{latitude, longitude, height}, out;
                XYZPOINT xyz;
                vPLHToXYZ(in, &xyz, kWGS84A, kWGS84B);
                vXYZToPLH(xyz, &out, kWGS84A, kWGS84B);
                EXPECT_NEAR(out.latitude, latitude, 1e-12) << latitude << " " << height;
                EXPECT_NEAR(out.height, height, 0.004) << latitude << " " << height;
                // The remainder drops whole turns, because -pi and pi are the same meridian and
                // either may come back.
                EXPECT_NEAR(std::remainder(out.longitude - longitude, 2 * kPi), 0, 1e-12);
            }
        }
    }
}

TEST(AnglesTest, AzimuthElevationKeepTheirQuadrants) {
    struct Case {
        XYZPOINT neu;
        double azimuth, elevation;
    } cases[] = {
        {{0, -1, 0}, 3 * kPi / 2, 0},
        {{1, 0, 0}, 0, 0},
        {{0, 1, 1}, kPi / 2, kPi / 4},
        {{-1, -1e-9, 0}, kPi + 1e-9, 0},
        {{-1e-9, -5, 0}, 3 * kPi / 2 - 2e-10, 0},
        {{0, 0, 1}, 0, kPi / 2},
        {{0, 0, -1}, 0, -kPi / 2},
    };
    // x is north and y is east; azimuth runs clockwise from north, from 0 up to 2 pi. The row
    // {-1e-9, -5} lies 1e-9 / 5 = 2e-10 short of west, which the tolerance of 1e-12 still tells
    // apart.
    for (const Case& c : cases) {
        EXPECT_NEAR(dAzimuthAngle(c.neu), c.azimuth, 1e-12) << c.neu.x << " " << c.neu.y;
        EXPECT_NEAR(dElevationAngle(c.neu), c.elevation, 1e-12) << c.neu.z;
    }
}

TEST(AnglesTest, LocalVectorsAndZenith) {
    PLHPOINT site{45 * kDeg, 7 * kDeg, 100};
    XYZPOINT neu;
    vPLHToNEU(PLHPOINT{45 * kDeg, 7 * kDeg, 1100}, site, &neu);
    EXPECT_NEAR(neu.x, 0, 1e-6);
    EXPECT_NEAR(neu.y, 0, 1e-6);
    EXPECT_NEAR(neu.z, 1000, 1e-6);
    vECEFToNEU(XYZPOINT{1e-8, 0, 0}, site, &neu);
    // Plain rotation would give a north part of about -7e-9; the exact comparison demands that
    // such a tiny value becomes 0.
    EXPECT_EQ(neu.x, 0);
    EXPECT_NEAR(dZenithAngle(site, PLHPOINT{45 * kDeg, 7 * kDeg, 5000}, kWGS84A, kWGS84B), 0, 1e-7);
    EXPECT_EQ(dZenithAngle(site, site, kWGS84A, kWGS84B), 0);
    // The target is about 11 m north at equal height, so it stands almost on the horizon; the
    // earth's curvature adds less than 1e-6 rad.
    EXPECT_NEAR(dZenithAngle(site, PLHPOINT{45.0001 * kDeg, 7 * kDeg, 100}, kWGS84A, kWGS84B), kPi / 2, 1e-5);

    double north, east, up;
    vPLHToLocalOffsets(PLHPOINT{0.5001, 0.1001, 12}, PLHPOINT{0.5, 0.1, 10}, &north, &east, &up);
    // Offsets are angle differences times the radii at the reference latitude 0.5, the second
    // argument, not at the point's own latitude.
    EXPECT_NEAR(north, 0.0001 * dMeridianRadius(0.5), 1e-9);
    EXPECT_NEAR(east, 0.0001 * dParallelRadius(0.5), 1e-9);
    EXPECT_DOUBLE_EQ(up, 2);
    EXPECT_NEAR(dMeridianRadius(0), kWGS84AOneMinusE2, 1e-6);
    EXPECT_NEAR(dParallelRadius(0), kWGS84A, 1e-6);
}

TEST(NormalSectionAzimuthTest, WorkedExamplesAndAllQuadrants) {
    PLHPOINT from{0.5, 0, 0};
    struct Case {
        PLHPOINT to;
        double azimuth, tolerance;
    } cases[] = {
        {{0.6, 0, 0}, 0, 1e-12},
        {{0.4, 0, 0}, kPi, 1e-12},
        {{0.5, 0.1, 0}, 1.54681, 1e-5},
        {{0.5, -0.1, 0}, 2 * kPi - 1.54681, 1e-5},
        {{kPi / 2, 0.3, 0}, 0, 1e-9},  // toward the pole
    };
    // Along a parallel the section starts poleward of due east: at latitude 0.5 and 0.1 rad of
    // longitude, by about 0.05 * sin(0.5) = 0.024, hence 1.54681 instead of pi / 2.
    for (const Case& c : cases)
        EXPECT_NEAR(dNormalSectionAzimuth(from, c.to, kWGS84A, kWGS84B), c.azimuth, c.tolerance)
            << c.to.latitude << " " << c.to.longitude;
    // A point slightly south but far east: the section starts north of east,
    // never in the south-west quadrant.
    double az = dNormalSectionAzimuth(from, PLHPOINT{0.499, 0.5, 0}, kWGS84A, kWGS84B);
    EXPECT_GT(az, 0);
    EXPECT_LT(az, kPi / 2);
    EXPECT_THROW(dNormalSectionAzimuth(from, PLHPOINT{4, 0, 0}, kWGS84A, kWGS84B), VXAssert);
}

TEST(DMSTest, DegreesMinutesSecondsKeepTheSign) {
    struct Case {
        double degrees;
        int32_t d, m;
        double s;
    } cases[] = {
        {30.5, 30, 30, 0}, {-30.25, -30, 15, 0}, {-0.5, 0, -30, 0}, {-0.001, 0, 0, -3.6}, {0.51, 0, 30, 36},
    };
    for (const Case& c : cases) {
        int32_t d, m;
        double s;
        // The sign sits on the first part that is not zero, so -0.5 degrees is 0, -30, 0. Degrees
        // and minutes are compared exactly: 30.5 must not come out as 29 minutes and nearly 60
        // seconds.
        vRadToDMS(c.degrees * kDeg, &d, &m, &s);
        EXPECT_EQ(d, c.d) << c.degrees;
        EXPECT_EQ(m, c.m) << c.degrees;
        EXPECT_NEAR(s, c.s, 1e-6) << c.degrees;
        EXPECT_NEAR(dDMSToRad(d, m, s), c.degrees * kDeg, 1e-12) << c.degrees;
    }
    DMSPOINT dms;
    vRadToDMSPoint(PLHPOINT{-0.25 * kDeg, 190 * kDeg, 12}, &dms);
    EXPECT_EQ(dms.latMinutes, -15);
    // Longitudes above 180 degrees stay as they are and are not turned into -170.
    EXPECT_EQ(dms.lonDegrees, 190);
    PLHPOINT back;
    vDMSPointToRad(dms, &back);
    EXPECT_NEAR(back.latitude, -0.25 * kDeg, 1e-12);
    EXPECT_EQ(back.height, 12);
    EXPECT_EQ(dDistance(XYZPOINT{1, 2, 3}, XYZPOINT{4, 6, 3}), 5.0L);
}

TEST(NoConvergenceTest, TextsAreBounded) {
    std::string longName(300, 'r');
    VXNoConvergence e(longName.c_str(), longName.c_str(), 50);
    // Names of 300 characters come back cut to 99, and the iteration count is unharmed.
    EXPECT_EQ(std::string(e.GetRoutine()).size(), 99u);
    EXPECT_EQ(std::string(e.GetSourceFile()).size(), 99u);
    EXPECT_EQ(e.GetIterations(), 50);
}

}  // namespace
