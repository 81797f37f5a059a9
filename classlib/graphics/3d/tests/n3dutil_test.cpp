/*
 * Checks the conversions between geodetic coordinates and the globe model's space, and the
 * latitude-longitude grid built from them. Model space counts in thousands of kilometres with Z
 * negated, so northern points have negative z, and a test that goes back to geodetic must flip the
 * sign first. Expected values come from closed forms on the equator and the axis and, when
 * CartConvert is installed, from that program run through a shell.
 */
#include "classlib/graphics/3d/n3dutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "classlib/graphics/3d/n3dexcept.h"
#include "testsupport/command.h"

namespace {

// b = a * sqrt(1 - e²), about 6.356752 thousand kilometres.
const double kB = 6.378137 * std::sqrt(1 - 0.00669438);  // semi-minor axis

void ExpectNear(const N3DPoint& p, double x, double y, double z, double tolerance = 1e-9) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST(N3DUtilities, GeodeticToModelSpaceWithZNegated) {
    const N3DUtilities& u = N3DUtilities::Default();
    ExpectNear(u.GeodeticToXYZ(0, 0, 0), 6.378137, 0, 0);
    ExpectNear(u.GeodeticToXYZ(90, 0, 0), 0, 0, -kB);
    // At longitude 90 the point lies over the y axis; cos 90° is not exactly zero in floating
    // point, hence a tolerance for x.
    N3DPoint p = u.GeodeticToXYZ(45, 90, 0);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_GT(p.y, 0);
    EXPECT_LT(p.z, 0);
}

TEST(N3DUtilities, ModelSpaceToGeodetic) {
    const N3DUtilities& u = N3DUtilities::Default();
    ExpectNear(u.XYZToGeodetic(6.378137, 0, 0), 0, 0, 0);
    // On the axis the height is measured from the pole.
    ExpectNear(u.XYZToGeodetic(0, 0, 6.3), 90, 0, 6.3 - kB);
    ExpectNear(u.XYZToGeodetic(0, 0, -6.4), -90, 0, 6.4 - kB);
    // The centre has no latitude of its own; it is expected to count as the south side of the
    // axis, at height 0 - kB.
    ExpectNear(u.XYZToGeodetic(0, 0, 0), -90, 0, -kB);
    // Through both conversions the latitude comes back negated, unless Z is negated first.
    N3DPoint model = u.GeodeticToXYZ(40, 10, 0.001);
    // The tolerance covers degrees and height alike: 1e-4 is about 11 m of latitude but 100 m of
    // height.
    ExpectNear(u.XYZToGeodetic(model.x, model.y, model.z), -40, 10, 0.001, 1e-4);
    ExpectNear(u.XYZToGeodetic(model.x, model.y, -model.z), 40, 10, 0.001, 1e-4);
}

TEST(N3DUtilities, AgreesWithCartConvertAfterScalingAndNegatingZ) {
    if (testsupport::commandOutput("command -v CartConvert").empty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) not installed";
    // The same ellipsoid: a in metres and the flattening that gives e² = 0.00669438.
    char ellipsoid[64];
    // Seventeen significant digits carry a double through text without loss, so both programs work
    // with the same flattening.
    std::snprintf(ellipsoid, sizeof ellipsoid, "6378137 %.17g", 1 - std::sqrt(1 - 0.00669438));
    const double points[][3] = {{0, 0, 0},      {45, 90, 0},     {-33.9, 18.4, 1500}, {51.5, -0.12, 35},
                                {89.9, 170, 0}, {-89.5, -45, 0}, {12.3, 179.9, -20}};
    std::ostringstream input;
    input.precision(17);
    for (const auto& p : points)
        input << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    // The coordinates hold no percent sign or quote, so printf can take them as its format inside
    // single quotes.
    std::string out = testsupport::commandOutput("printf '" + input.str() + "' | CartConvert -p 9 -e " + ellipsoid);
    std::istringstream lines(out);
    for (const auto& p : points) {
        double x, y, z;
        ASSERT_TRUE(lines >> x >> y >> z) << out;
        // The model works in thousands of kilometres with the height in the same unit.
        ExpectNear(N3DUtilities::Default().GeodeticToXYZ(p[0], p[1], p[2] * 1e-6), x * 1e-6, y * 1e-6, -z * 1e-6);
    }
}

TEST(N3DLatLonGridBuilder, WorldGridHasTheRowsOfTheMap) {
    auto grid = N3DLatLonGridBuilder().Build("ignored", 0, 0, 0, 15, 2, 15, 2);
    ASSERT_EQ(grid->GetPointCount(), 3158);
    EXPECT_EQ(grid->GetName(), "Lat Lon Grid Model");
    std::map<int, int> perLatitude;
    const auto& v = grid->GetVertices();
    for (const N3DVertex& p : v) {
        N3DPoint g = N3DUtilities::Default().XYZToGeodetic(p.x, p.y, -p.z);
        // The recovered latitude carries rounding errors, so it is rounded to whole degrees before
        // it serves as a key.
        ++perLatitude[static_cast<int>(std::lround(g.x))];
    }
    // 89 is a multiple of neither 15 nor 2 and has no points, while the odd 75 and 45 have rows as
    // multiples of 15.
    const std::pair<int, int> rows[] = {{90, 1}, {89, 0}, {88, 24}, {75, 30}, {60, 60}, {45, 90},
                                        {30, 120}, {15, 180}, {0, 180}, {-15, 180}, {-88, 24}, {-90, 1}};
    // operator[] inserts a zero for a latitude that was not met, which is what the row for 89
    // compares with.
    for (auto [latitude, count] : rows)
        EXPECT_EQ(perLatitude[latitude], count) << latitude;
    EXPECT_NEAR(v.front().z, -kB, 1e-12);  // the north pole first
    EXPECT_NEAR(v.back().z, kB, 1e-12);    // the south pole last
}

TEST(N3DLatLonGridBuilder, ArgumentsThatGiveNoPointsOrDivideByZeroRaise19200) {
    const struct {
        // The members stand in the order in which Build takes them.
        int32_t major, growth, step, minor;
    } cases[] = {{90, 0, 15, 90}, {0, 2, 15, 2}, {15, 2, 15, 0}, {15, 2, 0, 2}};
    for (const auto& c : cases) {
        try {
            N3DLatLonGridBuilder().Build("", 0, 0, 0, c.major, c.growth, c.step, c.minor);
            // Reached when Build returns instead of throwing; the values tell which case it was.
            ADD_FAILURE() << c.major << " " << c.growth;
        } catch (const NX3DModel& e) {
            EXPECT_EQ(e.Code(), 19200);
            EXPECT_STREQ(e.Message(), "N3DModel: General model error.");
        }
    }
    // Growth 0 with the usual intervals: the minor rows still carry points.
    EXPECT_GT(N3DLatLonGridBuilder().Build("", 0, 0, 0, 15, 0, 15, 2)->GetPointCount(), 2);
}

}  // namespace
