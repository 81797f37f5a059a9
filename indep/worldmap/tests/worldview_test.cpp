// The world map's level of detail and its screen/world arithmetic.

#include <cmath>

#include <gtest/gtest.h>

#include "indep/worldmap/gobfile.h"
#include "indep/worldmap/worldview.h"

using namespace worldmap;

namespace {

TEST(WorldLevelOfDetail, StepsColoursAndCities) {
    EXPECT_EQ(LevelFor(12).coastlineStep, 28);
    EXPECT_EQ(LevelFor(500).coastlineStep, 2);
    EXPECT_FALSE(LevelFor(500).detailed);
    EXPECT_TRUE(LevelFor(500.001).detailed);
    EXPECT_EQ(LevelFor(500.001).tiledStep, 18);
    EXPECT_EQ(LevelFor(9000).tiledStep, 2);
    EXPECT_EQ(LevelFor(250).water, 0xC76040u);
    EXPECT_EQ(LevelFor(600).water, 0xFF8080u);
    EXPECT_EQ(LevelFor(0).coastline, 0x00AC00u);
    EXPECT_EQ(LevelFor(500).coastline, 0x40FF00u);
    EXPECT_FALSE(LevelFor(150).majorCities);
    EXPECT_TRUE(LevelFor(151).majorCities);
    EXPECT_FALSE(LevelFor(2000).majorCities);
    EXPECT_EQ(ZoomStep(40000, true), 60000);
    EXPECT_EQ(ZoomStep(1.5, false), 1.0);
    double ax = 0, az = 0;
    // A purely horizontal drag turns about Z alone; 10 pixels at zoom 12 give 0.208333, which is
    // 10 / 48.
    DragIncrement(10, 0, 12, ax, az);
    EXPECT_NEAR(az, 0.208333, 1e-6);
    EXPECT_EQ(ax, 0);
}

TEST(WorldView, DiscEdgeAndRoundTripAndFarSide) {
    double w[3];
    // Radius 100 pixels around (150, 150): the edge is on the globe, one
    // pixel further is not.
    EXPECT_TRUE(ScreenToWorld(250, 150, 150, 150, 100, nullptr, w));
    EXPECT_FALSE(ScreenToWorld(251, 150, 150, 150, 100, nullptr, w));
    const ViewAngles angles{-M_PI / 2 + 0.3, 0.1, 0.7};
    const double zoom = 12;
    // The radius is cut to whole pixels, so the way back has to use radius / kEarthRadius as its
    // scale. Passing zoom there would leave a difference far above the 1e-6 allowed.
    const int radius = static_cast<int>(kEarthRadius * zoom);
    for (int y = 80; y <= 220; y += 35)
        for (int x = 80; x <= 220; x += 35) {
            if (!ScreenToWorld(x, y, 150, 150, radius, &angles, w)) continue;
            double sx = 0, sy = 0;
            EXPECT_TRUE(WorldToScreen(w, angles, 150, 150, radius / kEarthRadius, sx, sy));
            EXPECT_NEAR(sx, x, 1e-6);
            EXPECT_NEAR(sy, y, 1e-6);
            // The antipode is culled.
            const double anti[3] = {-w[0], -w[1], -w[2]};
            // Only the returned false matters here, so the uncut zoom will do as the scale.
            EXPECT_FALSE(WorldToScreen(anti, angles, 150, 150, zoom, sx, sy));
        }
    // A geodetic point comes back as itself.
    double lat = 0, lon = 0;
    double g[3];
    GeodeticToWorld(45, 30, 0, g[0], g[1], g[2]);
    WorldToGeodetic(g, lat, lon);
    EXPECT_NEAR(lat, 45, 1e-9);
    EXPECT_NEAR(lon, 30, 1e-9);
}

}  // namespace
