// The one obstruction rule: which sky positions an outline holds, and the
// outline the sky plots draw.
#include <gtest/gtest.h>

#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"
#include "win/apps/trelvun/epoch/obstructions.h"

namespace {

// The form the obstruction editor stores for a band 340 degrees wide: edges
// are never wrapped at north, so this is not a 20-degree box across it.
const VSkyPolygon kBand{{10, 0}, {10, 20}, {350, 20}, {350, 0}};
const VSkyPolygon kBandReversed{{350, 0}, {10, 0}, {10, 20}, {350, 20}};
const VSkyPolygon kEndingAtNorth{{340, 0}, {360, 0}, {360, 20}, {340, 20}};
const VSkyPolygon kStartingAtNorth{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
const VSkyPolygon kTriangle{{330, 0}, {30, 0}, {0, 40}};
const VSkyPolygon kWholeTurn{{0, 0}, {360, 0}, {360, 10}, {0, 10}};
const VSkyPolygon kSouth{{100, 0}, {140, 0}, {140, 40}, {100, 40}};

TEST(SkyObstructionRule, OutlinesAreEvenOddPolygonsInThePlainPlane) {
    const struct {
        const char* what;
        const VSkyPolygon& outline;
        double azimuth, elevation;
        bool held;
    } cases[] = {
        {"band, south", kBand, 180, 10, true},
        {"band, just inside its east end", kBand, 10.5, 10, true},
        {"band, just inside its west end", kBand, 349.5, 10, true},
        {"band, west of north", kBand, 355, 10, false},
        {"band, east of north", kBand, 5, 10, false},
        {"band, above", kBand, 180, 25, false},
        {"band reversed, south", kBandReversed, 180, 10, true},
        {"band reversed, east of north", kBandReversed, 5, 10, false},
        {"ending at north, inside", kEndingAtNorth, 359.5, 10, true},
        {"ending at north, past it", kEndingAtNorth, 0.5, 10, false},
        {"starting at north, inside", kStartingAtNorth, 0.5, 10, true},
        {"starting at north, before it", kStartingAtNorth, 359.5, 10, false},
        {"triangle, south", kTriangle, 180, 5, true},
        {"triangle, east of north", kTriangle, 20, 5, false},
        {"whole turn, just east of north", kWholeTurn, 0.5, 5, true},
        {"whole turn, just west of north", kWholeTurn, 359.5, 5, true},
        {"whole turn, above", kWholeTurn, 180, 15, false},
        {"plain, inside", kSouth, 120, 20, true},
        {"plain, opposite", kSouth, 300, 20, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bSkyPolygonHolds(SkyOutline(c.outline), c.azimuth, c.elevation), c.held) << c.what;
        // The subdivided outline the polar plot draws holds the same points.
        EXPECT_EQ(bSkyPolygonHolds(SkyOutline(c.outline, 5), c.azimuth, c.elevation), c.held) << c.what << ", drawn";
    }
}

TEST(SkyObstructionRule, OutlineKeepsTheVerticesAndDividesEdgesForDrawing) {
    EXPECT_EQ(SkyOutline(kBand), (VSkyOutline{{10, 0}, {10, 20}, {350, 20}, {350, 0}}));
    // Every edge, the closing one too, gets a point every 5 degrees of azimuth.
    const VSkyOutline drawn = SkyOutline(VSkyPolygon{{350, 0}, {340, 0}, {340, 20}}, 5);
    EXPECT_EQ(drawn, (VSkyOutline{{350, 0}, {345, 0}, {340, 0}, {340, 20}, {345, 10}}));
    EXPECT_TRUE(SkyOutline(VSkyPolygon{}).empty());
    EXPECT_FALSE(bSkyPolygonHolds(SkyOutline(VSkyPolygon{{0, 0}, {10, 10}}), 5, 5)) << "two vertices hold nothing";
    // While the user draws, the editor takes an edge across north when that is shorter.
    EXPECT_EQ(SkyEdgeSweep(350, 10), 20);
    EXPECT_EQ(SkyEdgeSweep(10, 350), -20);
    EXPECT_EQ(SkyEdgeSweep(0, 360), 360);
}

// The epoch tests' stand-in for the site's obstructions follows the same rule.
TEST(SkyObstructionRule, TestDoubleAgrees) {
    epochdoubles::VPolygonObstructions list;
    list.Add({{10, 0}, {10, 20}, {350, 20}, {350, 0}});
    EXPECT_EQ(list.FindObstruction(355, 10), -1);
    EXPECT_EQ(list.FindObstruction(5, 10), -1);
    EXPECT_EQ(list.FindObstruction(180, 10), 0);
}

}  // namespace
