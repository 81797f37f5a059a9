#pragma once
// Every formula type of the engine with the PROJ definition that takes the
// same parameters, and the region where the two are compared: shared by the
// agreement tests and the speed comparison.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "indep/project/projerr.h"
#include "indep/project/tests/projtest_util.h"

namespace projcases {

using projtest::kDeg;

constexpr double kWgsA = 6378137.0, kWgsB = 6356752.314245179;
constexpr double kClarke66A = 6378206.4, kClarke66B = 6356583.8;
constexpr double kBesselA = 6377397.155, kBesselB = 6356078.962818189;
constexpr double kIntlA = 6378388.0, kIntlB = 6356911.946127947;
constexpr double kGrs67A = 6378160.0, kGrs67B = 6356774.516090714;

struct FormulaCase {
    const char* name;
    int16_t type;
    double a, b;
    double params[14];
    std::string proj;  // ellipsoid appended by the test unless it holds +R or +a
    double lonMin, lonMax, latMin, latMax;  // grid, degrees
    double tolerance;                      // metres
    bool swapAxes;                         // PROJ gives (y, x) of ours, negated
    bool sameOrigin = true;                // false: compare offsets from the first grid point
};

inline std::string withEllipsoid(const FormulaCase& c) {
    if (c.proj.find("+R=") != std::string::npos || c.proj.find("+a=") != std::string::npos) return c.proj;
    char buf[128];
    std::snprintf(buf, sizeof buf, " +a=%.10g +b=%.12g", c.a, c.b);
    return c.proj + buf;
}

inline std::vector<FormulaCase> cases() {
    const double d = kDeg;
    return {
        {"TransverseMercator", 9, kWgsA, kWgsB, {-75 * d, 10 * d, 500000, 200000, 0, 0, 0, 0.9996},
         "+proj=tmerc +approx +lat_0=10 +lon_0=-75 +k_0=0.9996 +x_0=500000 +y_0=200000", -78, -72, -60, 70, 1e-3,
         false},
        {"UtmGivenZoneSouth", 53, kWgsA, kWgsB, {0, 0, 0, 0, 0, 0, -33, 0.9996},
         "+proj=utm +zone=33 +south +approx", 12, 18, -60, -1, 1e-3, false},
        {"UtmZoneFromLongitude", 52, kIntlA, kIntlB, {9 * d, 1, 0, 0, 0, 0, 0, 0.9996},
         "+proj=utm +zone=32 +approx", 6.5, 11.5, 1, 70, 1e-3, false},
        {"UtmAutomaticZone", 1, kWgsA, kWgsB, {0, 0, 0, 0, 0, 0, 0, 0.9996}, "+proj=utm +zone=32 +approx", 6.5,
         11.5, 1, 70, 1e-3, false},
        {"Geographic", kProjTypeGeographic, kWgsA, kWgsB, {}, "+proj=longlat", -180, 180, -90, 90, 0, false},
        {"Mercator", 5, kWgsA, kWgsB, {10 * d, 20 * d, 1000, 2000},
         "+proj=merc +lon_0=10 +lat_ts=20 +x_0=1000 +y_0=2000", -170, 170, -80, 80, 1e-3, false},
        {"Polyconic", 7, kClarke66A, kClarke66B, {-96 * d, 30 * d, 100, 200},
         "+proj=poly +lon_0=-96 +lat_0=30 +x_0=100 +y_0=200", -110, -82, 10, 60, 1e-3, false},
        {"LambertTwoParallels", 4, kClarke66A, kClarke66B, {-96 * d, 23 * d, 1000, 2000, 33 * d, 45 * d},
         "+proj=lcc +lon_0=-96 +lat_0=23 +lat_1=33 +lat_2=45 +x_0=1000 +y_0=2000", -130, -60, 15, 60, 1e-3, false},
        {"LambertSouthCone", 4, kWgsA, kWgsB, {135 * d, -32 * d, 0, 0, -18 * d, -36 * d},
         "+proj=lcc +lon_0=135 +lat_0=-32 +lat_1=-18 +lat_2=-36", 110, 155, -45, -10, 1e-3, false},
        {"LambertOneParallelScale", 61, kWgsA, kWgsB, {3 * d, 46.5 * d, 700000, 6600000, 0, 0, 0, 0.99987742},
         "+proj=lcc +lon_0=3 +lat_0=46.5 +lat_1=46.5 +k_0=0.99987742 +x_0=700000 +y_0=6600000", -5, 10, 41, 52,
         1e-3, false},
        {"EquidistantConic", 8, kWgsA, kWgsB, {-96 * d, 23 * d, 0, 0, 40 * d},
         "+proj=eqdc +lon_0=-96 +lat_0=23 +lat_1=40 +lat_2=40", -130, -60, 10, 70, 1e-3, false},
        {"PolarStereographicNorth", 6, kWgsA, kWgsB, {-45 * d, 70 * d, 0, 0, 0, 0, 0, 1},
         "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45", -180, 180, 50, 89, 1e-3, false},
        {"PolarStereographicSouthPole", 6, kWgsA, kWgsB, {0, -90 * d, 2000000, 2000000, 0, 0, 0, 0.994},
         "+proj=stere +lat_0=-90 +lat_ts=-90 +k_0=0.994 +lon_0=0 +x_0=2000000 +y_0=2000000", -180, 180, -89, -60,
         1e-3, false},
        {"Stereographic", 10, kWgsA, kWgsB, {10 * d, 45 * d, 100, 200},
         "+proj=stere +lat_0=45 +lon_0=10 +x_0=100 +y_0=200 +R=6378137", -30, 50, 0, 85, 1e-3, false},
        {"LambertAzimuthal", 11, kWgsA, kWgsB, {10 * d, 52 * d, 4321000, 3210000},
         "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +R=6378137", -40, 60, 20, 85, 1e-3, false},
        {"AzimuthalEquidistant", 12, kWgsA, kWgsB, {-100 * d, 40 * d, 0, 0},
         "+proj=aeqd +lat_0=40 +lon_0=-100 +R=6378137", -170, -30, -20, 85, 1e-3, false},
        {"HotineAzimuth", 51, kWgsA, kWgsB,
         {115 * d, 4 * d, 590476.87, 442857.65, 53.13010236 * d, 0, 0, 0.99984, 0, 0, 0, 0, 53.31582047 * d},
         "+proj=omerc +no_uoff +lat_0=4 +lonc=115 +alpha=53.31582047 +gamma=53.13010236 +k=0.99984 "
         "+x_0=590476.87 +y_0=442857.65",
         109, 120, 0, 8, 1e-3, false},
        {"HotineTwoPoints", 20, kClarke66A, kClarke66B,
         {0, 45 * d, 0, 0, 0, 0, 0, 0.9996, -90 * d, 40 * d, -80 * d, 50 * d},
         // PROJ 9.1 measures the two-point form from the projection centre
         // even with +no_uoff; ours is measured from the natural origin, so
         // the grids are compared up to that one translation.
         "+proj=omerc +no_uoff +lat_0=45 +lat_1=40 +lon_1=-90 +lat_2=50 +lon_2=-80 +k=0.9996", -95, -75, 35, 55,
         1e-3, false, false},
        // PROJ fixes e² = 0.00676866 for this projection; ours fixes the exact
        // Clarke 1866 value 0.006768657997291094. That 2e-9 moves points by up
        // to 2 mm, hence 3 mm.
        {"AlaskaConformal", 23, kClarke66A, kClarke66A * std::sqrt(1.0 - 0.006768657997291094),
         {0, 0, 0, 0},
         "+proj=alsk +a=6378206.4 +es=0.006768657997291094", -170, -135, 55, 70, 3e-3, false},
        {"DoubleStereographic", 55, kBesselA, kBesselB,
         {5.38763888888889 * d, 52.15616055555555 * d, 155000, 463000, 0, 0, 0, 0.9999079},
         "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000", 3,
         8, 50, 54, 1e-3, false},
        {"NewZealandMapGrid", 56, kIntlA, kIntlB, {-41 * d, 173 * d, 2510000, 6023150},
         "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150", 167, 178, -47, -35, 1e-3, false},
        {"SwissLV03", 57, kBesselA, kBesselB,
         {7.439583333333333 * d, 46.95240555555556 * d, 600000, 200000, 0, 0, 0, 1},
         "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000", 5.5,
         10.5, 45.5, 48, 1e-3, false},
        // PROJ 9.1 ignores +alpha and fixes the cone axis at 90° - 1.04216856380474
        // rad, 3e-8° from the published 30°17'17.3031"; the same value is given
        // here so that both work with one set of parameters.
        {"Krovak", 58, kBesselA, kBesselB,
         {24.83333333333333 * d, 49.5 * d, 0, 0, 78.5 * d, 0, 0, 0.9999, 0, 0, 0, 0, M_PI / 2 - 1.04216856380474},
         "+proj=krovak +lat_0=49.5 +lon_0=24.83333333333333 +alpha=30.28813972222222 +k=0.9999 +x_0=0 +y_0=0", 12,
         23, 47.5, 51.5, 1e-3, true},
        // EOV: the grid's constants are fixed to the published rounded values
        // (n, k, the sphere radius 6379743.001 m) and its inverse is a
        // third-order series; that puts it a few millimetres from PROJ's
        // rigorous oblique Mercator (1.3 mm forward, 5 mm inverse), hence 1 cm.
        {"HungarianEov", 59, kGrs67A, kGrs67B,
         {19.04857177777778 * d, 0, 650000, 200000, 0, 0, 0, 0.99993},
         "+proj=somerc +lat_0=47.14439372222222 +lon_0=19.04857177777778 +k_0=0.99993 +x_0=650000 +y_0=200000",
         16, 23, 45.7, 48.6, 1e-2, false},
    };
}

}  // namespace projcases
