/*
 * Checks the position routines in two ways. Small cases with answers known by hand cover the site
 * frame, azimuth and elevation, a circular orbit and a record that no method fits. Then published
 * YUMA almanacs are turned into orbit records, once through the test's own reader and once through
 * the almanac factory, and each satellite position is compared with an independent reference
 * computation. Both paths end in vAlmanacToOrbitRecord followed by vSatellitePosition.
 */
#include "win/apps/trelvun/epoch/satpos.h"

#include <gtest/gtest.h>

#include <cmath>

#include "indep/almanac/factory/fctalm.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/tests/reference/almanacbuild.h"
#include "win/apps/trelvun/epoch/tests/reference/isgps200.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

TEST(SitePosition, EquatorAtGreenwichHasTheTextbookFrame) {
    const VSiteFrame frame = vSiteFrame({0, 0, 0});
    const double x = frame.x, y = frame.y, z = frame.z;
    EXPECT_DOUBLE_EQ(x, 6378137.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    EXPECT_DOUBLE_EQ(z, 0.0);

    // At latitude and longitude zero, x points up, y east and z north. The last case therefore has
    // an east part of -2e7·sin 10° and a north part of 2e7·cos 10°, an angle of -10 degrees, which
    // must come out as 350.
    struct Case { double sat[3]; double az, el; };
    const Case cases[] = {
        {{26560000, 0, 0}, 0, 90},                                   // straight above
        {{6378137, 0, 2e7}, 0, 0},                                    // due north on the horizon plane
        {{6378137, 2e7, 0}, 90, 0},                                   // due east
        {{6378137, -2e7 * std::sin(10 * kDeg), 2e7 * std::cos(10 * kDeg)}, 350, 0},  // -10 degrees reads 350
    };
    for (const Case& c : cases) {
        // Start values that no case expects, so a routine that leaves them untouched fails.
        double az = -1, el = -1;
        vAzimuthElevation(frame, c.sat, az, el);
        EXPECT_NEAR(az, c.az, 1e-9);
        EXPECT_NEAR(el, c.el, 1e-9);
    }
}

TEST(SitePosition, ZeroPositionHasNoSkyPosition) {
    const VSiteFrame frame = vSiteFrame({0.7, 0.2, 100});
    // Less than a metre on each axis, but not exactly zero: such a position must count as none at
    // all, and both angles must be set to 0 rather than keep the 7 given below.
    const double zero[3] = {0.5, -0.5, 0.9};
    double az = 7, el = 7;
    vAzimuthElevation(frame, zero, az, el);
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(el, 0.0);
}

// Converts geodetic to Cartesian and back, at and very near the poles as well as at middle
// latitudes. The longitude is not compared, as it has no meaning at a pole.
TEST(SitePosition, PolesAndRoundTripsSettle) {
    for (double lat : {90.0, -90.0, 89.9999999, 45.0, -33.0}) {
        const VSiteFrame frame = vSiteFrame({lat * kDeg, 0.3, 250.0});
        const VSitePosition back = frame.geodetic;
        EXPECT_NEAR(back.latitude, lat * kDeg, 1e-6) << lat;
        EXPECT_NEAR(back.height, 250.0, 0.5) << lat;
        const double x = frame.x, y = frame.y, z = frame.z;
        // Four times the site vector lies on the line from the Earth's centre through the site.
        // That line and the ellipsoid normal differ by up to about 0.19 degrees near latitude 45,
        // hence the tolerance of 0.25.
        const double above[3] = {x * 4, y * 4, z * 4};
        double az, el;
        vAzimuthElevation(frame, above, az, el);
        EXPECT_NEAR(el, 90.0, 0.25) << lat;  // the ellipsoid normal is not radial off the poles
    }
}

TEST(GpsPosition, CircularOrbitKeepsItsRadius) {
    VOrbitRecord r;
    r.prn = 3;
    r.eccentricity = 0.0;
    r.sqrtSemiMajorAxis = 5153.7;
    // The record holds both the root and the axis itself; filled by hand, the two have to agree.
    // Here the axis is 5153.7², about 26560624 m.
    r.semiMajorAxis = 5153.7 * 5153.7;
    r.inclination = 0.96;
    r.referenceWeek = 2000;
    r.referenceTimeOfWeek = 100000;
    r.meanAnomaly = 1.0;
    const double site[3] = {6378137, 0, 0};
    double s[3];
    vSatellitePosition(GPSTEMPS(2000, 20000000), r, site, s);
    // With eccentricity 0 the radius equals the semi-major axis at whatever time is asked, so the
    // chosen time does not matter.
    EXPECT_NEAR(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), r.semiMajorAxis, 1e-3);
}

TEST(GpsPosition, RecordFittingNoMethodGivesZeros) {
    VOrbitRecord r;  // PRN 0, GLONASS number 0
    const double site[3] = {6378137, 0, 0};
    // Filled with ones so that the zeros below prove that the routine wrote them.
    double s[3] = {1, 1, 1};
    vSatellitePosition(GPSTEMPS(2000, 0), r, site, s);
    EXPECT_EQ(s[0], 0.0);
    EXPECT_EQ(s[1], 0.0);
    EXPECT_EQ(s[2], 0.0);
}

// The real published almanacs against the interface document's algorithm,
// at times up to half a week before and after the reference time, from sites
// on several continents. The almanac model stores single precision; the
// reference gets the same values. The one known difference: the travel-time
// step moves the satellite back along its orbit by angle only and keeps the
// radius of the reception time, which leaves up to e·A·n·τ, about 10 m for
// the most eccentric satellites (e ≈ 0.02).
class RealYumaPositions : public ::testing::TestWithParam<const char*> {};

// Runs every site, satellite and time offset, keeps the worst position and angle differences, and
// judges them once at the end, so a failure shows the size of the error instead of hundreds of
// lines.
TEST_P(RealYumaPositions, AgreeWithTheInterfaceDocumentAlgorithm) {
    ORBELLE_REAL_DATA(path, std::string("almanac/yuma/") + GetParam());
    const auto entries = reference::readYuma(path.string());
    // Without this an unread file would leave the loops empty and the test would pass on nothing.
    ASSERT_GE(entries.size(), 24u);
    const int week = 2100;  // any full week: only differences of time enter
    const VAlmanac almanac = reference::gpsAlmanac(entries, week);

    const double sites[][3] = {{47.4, 8.5, 500}, {-33.9, 151.2, 40}, {64.1, -21.9, 20}, {0.2, -78.5, 2800}};
    const double offsets[] = {-302400, -86400, -3600, 0, 1800, 43200, 302400};
    double worstMetres = 0, worstDegrees = 0;
    for (const auto& s : sites) {
        const VSiteFrame frame = vSiteFrame({s[0] * kDeg, s[1] * kDeg, s[2]});
        const double site[3] = {frame.x, frame.y, frame.z};
        const reference::Vec3 refSite = reference::wgs84ToEcef(s[0] * kDeg, s[1] * kDeg, s[2]);
        for (const reference::YumaEntry& y : entries) {
            VOrbitRecord record;
            vAlmanacToOrbitRecord(*almanac.GetStruct(static_cast<unsigned short>(y.prn)), record);
            for (double dt : offsets) {
                const double t = y.toa + dt;
                // Starts at second 0 and adds the rest, because toa + dt can leave the week: a toa
                // of 100000 with dt -302400 gives -202400 s, which the addition has to carry into
                // week 2099. In hundredths the sum stays below 91 million, well inside 32 bits.
                GPSTEMPS time(static_cast<int16_t>(week), 0);
                time += static_cast<int32_t>(std::llround(t * 100));
                double sat[3];
                vSatellitePosition(time, record, site, sat);
                const auto ref = reference::gpsAlmanacPositionAtTransmission(reference::asStored(y), dt, refSite);
                worstMetres = std::max(worstMetres, std::hypot(sat[0] - ref[0], sat[1] - ref[1], sat[2] - ref[2]));
                double az, el;
                vAzimuthElevation(frame, sat, az, el);
                const auto refAzEl = reference::azimuthElevation(s[0] * kDeg, s[1] * kDeg, refSite, ref);
                double dAz = std::fabs(az - refAzEl[0]);
                // Azimuths of 359.999 and 0.001 differ by 0.002, not 359.998, so the shorter way
                // round is taken. The cosine turns the difference into an angle on the sky; near
                // the zenith a large azimuth difference is a tiny shift.
                dAz = std::min(dAz, 360 - dAz) * std::cos(el * kDeg);
                worstDegrees = std::max({worstDegrees, dAz, std::fabs(el - refAzEl[1])});
            }
        }
    }
    EXPECT_LT(worstMetres, 12.0);
    // Twelve metres at some 20000 km are only about 0.00003 degrees, so this limit mainly guards
    // the azimuth and elevation computation itself.
    EXPECT_LT(worstDegrees, 0.01);
    // The expectations above do not end the test, so the figures are recorded on failure too.
    RecordProperty("worst_metres", std::to_string(worstMetres));
    RecordProperty("worst_degrees", std::to_string(worstDegrees));
}

INSTANTIATE_TEST_SUITE_P(Files, RealYumaPositions,
                         ::testing::Values("maast_current_week15.alm", "almanac.yuma.week0098.503808.txt",
                                           "halsampson_current_week147.alm", "mariamank_week150_crlf_tabs.txt",
                                           "maast_almyuma46.dat", "maast_almyuma159.dat",
                                           "gpstk_gps_almanac_week819.txt", "orekit_yuma_week862.txt"));

// The same through the program's own YUMA reading: the almanac factory's
// records carry the elements and reference times the position routines expect.
TEST(RealYumaThroughTheFactory, PositionsMatchTheReference) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/maast_current_week15.alm");
    // The file prints the week modulo 1024. As 2063 = 2 · 1024 + 15, a printed 15 has to be placed
    // in week 2063, which the loop asserts for each record.
    VAlmanacFactory factory(path.string().c_str(), kAlmanacCodeYuma, 2063);
    const std::unique_ptr<VAlmanac> almanac = factory.CreateAlmanac();
    ASSERT_TRUE(almanac);
    const auto entries = reference::readYuma(path.string());
    const VSiteFrame frame = vSiteFrame({47.4 * kDeg, 8.5 * kDeg, 500});
    const double site[3] = {frame.x, frame.y, frame.z};
    const reference::Vec3 refSite = reference::wgs84ToEcef(47.4 * kDeg, 8.5 * kDeg, 500);
    int compared = 0;
    for (const reference::YumaEntry& y : entries) {
        const VAlmanacStruct& record = *almanac->GetStruct(static_cast<unsigned short>(y.prn));
        ASSERT_EQ(record.reference.GetWeek(), 2063);
        VOrbitRecord r;
        vAlmanacToOrbitRecord(record, r);
        GPSTEMPS t = record.reference;
        // Five hours after the record's own reference time, in hundredths of a second; the
        // reference computation below gets the same offset in seconds.
        t += 5 * 360000;
        double sat[3];
        vSatellitePosition(t, r, site, sat);
        const auto ref = reference::gpsAlmanacPositionAtTransmission(reference::asStored(y), 5 * 3600.0, refSite);
        EXPECT_LT(std::hypot(sat[0] - ref[0], sat[1] - ref[1], sat[2] - ref[2]), 12.0) << y.prn;
        ++compared;
    }
    // Proves that the loop went through all 31 satellites of the file.
    EXPECT_EQ(compared, 31);
}

}  // namespace
