// Earth-centred <-> geodetic conversions against GeographicLib's CartConvert,
// and normal-section azimuths of short lines against GeodSolve's geodesic
// azimuths, run as separate processes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "indep/math/geostruc.h"
#include "testsupport/realdata.h"

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180;

// Kept in degrees because the tools read and print degrees; each call to our functions multiplies
// by kRadPerDeg.
struct Degrees {
    double latitude, longitude, height;
};

// Chosen for the places where formulas break: both signs of 180 degrees and points just beside
// them, the poles and points just off them, heights below the ellipsoid, and one point 20200 km
// up.
const Degrees kPoints[] = {
    {0, 0, 0},           {0, 90, 0},           {0, 180, 0},           {0, -180, 0},
    {0, 179.9999999, 5}, {0, -179.9999999, 5}, {90, 0, 0},            {-90, 0, 100},
    {90, 123, -2000},    {89.9999999, 45, 10}, {-89.99999, -135, 0},  {45, -120, 1000},
    {-33.5, 151.2, 50},  {10, 20, 20200000},   {30, 60, -1000},       {1e-9, 180, 0},
};

// Runs a GeographicLib tool on one line per input and returns its output lines.
std::vector<std::string> runTool(const std::string& tool, const std::string& arguments,
                                 const std::vector<std::string>& lines) {
    testsupport::TempDir dir;
    {
        // The inner block closes the file, so all lines are on disk before the tool starts.
        std::ofstream input(dir / "in.txt");
        for (const std::string& line : lines)
            input << line << "\n";
    }
    std::string command = tool + " " + arguments + " --input-file " + (dir / "in.txt").string() +
                          " --output-file " + (dir / "out.txt").string();
    // ASSERT cannot be used in a function that returns a value. After a failure the output has too
    // few lines, and the size check in the calling test stops it.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream output(dir / "out.txt");
    std::vector<std::string> result;
    for (std::string line; std::getline(output, line);)
        result.push_back(line);
    return result;
}

// Twelve decimals of a degree are about 2e-14 rad, far below the tolerances used here.
std::string fixed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12f", v);
    return text;
}

// The ellipsoid our constants describe, spelled for the -e option.
std::string ellipsoidOption() {
    // The option takes the equatorial radius and the flattening (a - b) / a. Twenty significant
    // digits carry the flattening without loss, so both sides compute on the same ellipsoid.
    char text[96];
    std::snprintf(text, sizeof text, "-e %.3f %.20g", kWGS84A, (kWGS84A - kWGS84B) / kWGS84A);
    return text;
}

class GeographicLibTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, and a failure or skip here keeps the test body from
    // running. A developer without the tools gets a skip, while the CI run fails so that these
    // comparisons cannot drop out unnoticed.
    void SetUp() override {
        if (std::system("command -v CartConvert >/dev/null 2>&1") != 0) {
            if (testsupport::runningUnderCi())
                FAIL() << "CartConvert missing: install geographiclib-tools";
            GTEST_SKIP() << "CartConvert not installed (geographiclib-tools)";
        }
    }
};

TEST_F(GeographicLibTest, GeodeticToEarthCentredAgreesWithCartConvert) {
    std::vector<std::string> lines;
    for (const Degrees& p : kPoints)
        lines.push_back(fixed(p.latitude) + " " + fixed(p.longitude) + " " + fixed(p.height));
    std::vector<std::string> out = runTool("CartConvert", "-p 9 " + ellipsoidOption(), lines);
    // Results are matched to inputs by index, so a missing line would compare different points, or
    // read past the end in the loop below.
    ASSERT_EQ(out.size(), lines.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::istringstream fields(out[i]);
        double x, y, z;
        fields >> x >> y >> z;
        XYZPOINT ours;
        vPLHToXYZ(PLHPOINT{kPoints[i].latitude * kRadPerDeg, kPoints[i].longitude * kRadPerDeg, kPoints[i].height},
                  &ours, kWGS84A, kWGS84B);
        SCOPED_TRACE(lines[i]);
        // A tenth of a millimetre, in metres.
        EXPECT_NEAR(ours.x, x, 1e-4);
        EXPECT_NEAR(ours.y, y, 1e-4);
        EXPECT_NEAR(ours.z, z, 1e-4);
    }
}

// Both sides start from the same earth-centred coordinates, so an error in vPLHToXYZ would shift
// the test points but not cause a mismatch here.
TEST_F(GeographicLibTest, EarthCentredToGeodeticAgreesWithCartConvert) {
    std::vector<XYZPOINT> points;
    std::vector<std::string> lines;
    for (const Degrees& p : kPoints) {
        XYZPOINT xyz;
        vPLHToXYZ(PLHPOINT{p.latitude * kRadPerDeg, p.longitude * kRadPerDeg, p.height}, &xyz, kWGS84A, kWGS84B);
        points.push_back(xyz);
        lines.push_back(fixed(xyz.x) + " " + fixed(xyz.y) + " " + fixed(xyz.z));
    }
    // The earth's centre and points just off the polar axis.
    for (XYZPOINT extra : {XYZPOINT{0, 0, 0}, XYZPOINT{1e-3, -1e-3, 6356752.3142}, XYZPOINT{0, 0, -6400000}}) {
        // The centre and the point on the axis take the branch of vXYZToPLH that does not iterate;
        // the point a millimetre or so off the axis goes through the loop.
        points.push_back(extra);
        lines.push_back(fixed(extra.x) + " " + fixed(extra.y) + " " + fixed(extra.z));
    }
    // -r reverses the tool's direction, so it reads x y z and prints latitude, longitude and
    // height.
    std::vector<std::string> out = runTool("CartConvert", "-r -p 9 " + ellipsoidOption(), lines);
    ASSERT_EQ(out.size(), lines.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::istringstream fields(out[i]);
        double latitude, longitude, height;
        fields >> latitude >> longitude >> height;
        PLHPOINT ours;
        vXYZToPLH(points[i], &ours, kWGS84A, kWGS84B);
        SCOPED_TRACE(lines[i] + " -> " + out[i]);
        // 1e-11 rad is about 0.06 mm on the ground, in line with the height tolerance.
        EXPECT_NEAR(ours.latitude, latitude * kRadPerDeg, 1e-11);
        if (std::fabs(latitude) < 90) {  // the longitude of a pole is any
            // The remainder drops whole turns, so pi on one side and -180 degrees on the other
            // count as equal.
            EXPECT_NEAR(std::remainder(ours.longitude - longitude * kRadPerDeg, 2 * std::numbers::pi), 0, 1e-11);
        }
        EXPECT_NEAR(ours.height, height, 1e-4);
    }
}

// The first four lines leave one point into each of the four quadrants, so a wrong sign of east or
// north shows. The others cross the 180 degree meridian, follow the equator and a meridian, and
// pass close to both poles.
TEST_F(GeographicLibTest, ShortLineAzimuthsAgreeWithGeodesics) {
    // Over tens of kilometres the normal section and the geodesic leave a point
    // in the same direction to well below a microradian.
    struct Line {
        double lat1, lon1, lat2, lon2;
    } const lines[] = {
        {30, 10, 30.3, 10.4},  {30, 10, 29.7, 10.4},     {30, 10, 29.7, 9.6},  {30, 10, 30.3, 9.6},
        {-45, 179.9, -45.1, -179.8}, {0, 0, 0, 0.5},     {0, 0, -0.5, 0},      {89.5, 0, 89.6, 170},
        {-89.5, 30, -89.4, -150}, {60, 0, 59.999, 0.8},
    };
    std::vector<std::string> input;
    for (const Line& l : lines)
        input.push_back(fixed(l.lat1) + " " + fixed(l.lon1) + " " + fixed(l.lat2) + " " + fixed(l.lon2));
    // -i asks for the inverse problem: two points in, with the azimuth at the first point as the
    // first number of the output line.
    std::vector<std::string> out = runTool("GeodSolve", "-i -p 9 " + ellipsoidOption(), input);
    ASSERT_EQ(out.size(), input.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::istringstream fields(out[i]);
        double azimuth1;
        fields >> azimuth1;
        double ours = dNormalSectionAzimuth(PLHPOINT{lines[i].lat1 * kRadPerDeg, lines[i].lon1 * kRadPerDeg, 0},
                                            PLHPOINT{lines[i].lat2 * kRadPerDeg, lines[i].lon2 * kRadPerDeg, 0},
                                            kWGS84A, kWGS84B);
        SCOPED_TRACE(input[i] + " -> " + out[i]);
        // The tool prints azimuths from -180 to 180 degrees and ours run from 0 to 2 pi, so -45
        // and 315 degrees must compare equal.
        EXPECT_NEAR(std::remainder(ours - azimuth1 * kRadPerDeg, 2 * std::numbers::pi), 0, 1e-6);
    }
}

}  // namespace
