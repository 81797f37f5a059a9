// The one obstruction rule: which sky positions an outline holds, with edges
// that cross north, and the outline the sky plots draw.
#include <gtest/gtest.h>

#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"
#include "win/apps/trelvun/epoch/obstructions.h"

namespace {

const VSkyPolygon kAcrossNorth{{350, 0}, {10, 0}, {10, 20}, {350, 20}};
const VSkyPolygon kAcrossNorthReversed{{10, 0}, {350, 0}, {350, 20}, {10, 20}};
const VSkyPolygon kEndingAtNorth{{340, 0}, {0, 0}, {0, 20}, {340, 20}};
const VSkyPolygon kStartingAtNorth{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
const VSkyPolygon kTriangleOverNorth{{330, 0}, {30, 0}, {0, 40}};
const VSkyPolygon kHalfTurn{{0, 0}, {180, 0}, {180, 10}, {0, 10}};
const VSkyPolygon kWholeTurn{{0, 0}, {360, 0}, {360, 10}, {0, 10}};
const VSkyPolygon kSouth{{100, 0}, {140, 0}, {140, 40}, {100, 40}};

TEST(SkyObstructionRule, OutlinesCrossingNorthHoldPointsOnBothSides) {
    const struct {
        const char* what;
        const VSkyPolygon& outline;
        double azimuth, elevation;
        bool held;
    } cases[] = {
        {"west of north", kAcrossNorth, 355, 10, true},
        {"east of north", kAcrossNorth, 5, 10, true},
        {"at north", kAcrossNorth, 0, 10, true},
        {"at north, written 360", kAcrossNorth, 360, 10, true},
        {"south", kAcrossNorth, 180, 10, false},
        {"just west of the outline", kAcrossNorth, 349.5, 10, false},
        {"just east of the outline", kAcrossNorth, 10.5, 10, false},
        {"above", kAcrossNorth, 355, 25, false},
        {"reversed, west", kAcrossNorthReversed, 355, 10, true},
        {"reversed, east", kAcrossNorthReversed, 5, 10, true},
        {"reversed, south", kAcrossNorthReversed, 180, 10, false},
        {"ending at north, inside", kEndingAtNorth, 359.5, 10, true},
        {"ending at north, past it", kEndingAtNorth, 0.5, 10, false},
        {"starting at north, inside", kStartingAtNorth, 0.5, 10, true},
        {"starting at north, before it", kStartingAtNorth, 359.5, 10, false},
        {"triangle, west", kTriangleOverNorth, 340, 5, true},
        {"triangle, east", kTriangleOverNorth, 20, 5, true},
        {"triangle, under the apex", kTriangleOverNorth, 0, 35, true},
        {"triangle, beside the apex", kTriangleOverNorth, 20, 35, false},
        {"half turn stays as drawn", kHalfTurn, 90, 5, true},
        {"half turn, the other half", kHalfTurn, 270, 5, false},
        {"whole turn, just east of north", kWholeTurn, 0.5, 5, true},
        {"whole turn, just west of north", kWholeTurn, 359.5, 5, true},
        {"whole turn, south", kWholeTurn, 180, 5, true},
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

TEST(SkyObstructionRule, OutlineTakesEdgesAcrossNorthAndDividesThemForDrawing) {
    EXPECT_EQ(SkyOutline(kAcrossNorth), (VSkyOutline{{350, 0}, {370, 0}, {370, 20}, {350, 20}}));
    EXPECT_EQ(SkyOutline(kAcrossNorthReversed), (VSkyOutline{{10, 0}, {-10, 0}, {-10, 20}, {10, 20}}));
    EXPECT_EQ(SkyOutline(kWholeTurn), (VSkyOutline{{0, 0}, {360, 0}, {360, 10}, {0, 10}}));
    // Every edge, the closing one too, gets a point every 5 degrees of azimuth.
    const VSkyOutline drawn = SkyOutline(kAcrossNorth, 5);
    EXPECT_EQ(drawn, (VSkyOutline{{350, 0}, {355, 0}, {360, 0}, {365, 0}, {370, 0}, {370, 20}, {365, 20}, {360, 20},
                                  {355, 20}, {350, 20}}));
    EXPECT_TRUE(SkyOutline(VSkyPolygon{}).empty());
    EXPECT_FALSE(bSkyPolygonHolds(SkyOutline(VSkyPolygon{{0, 0}, {10, 10}}), 5, 5)) << "two vertices hold nothing";
}

// The epoch tests' stand-in for the site's obstructions follows the same rule.
TEST(SkyObstructionRule, TestDoubleAgrees) {
    epochdoubles::VPolygonObstructions list;
    list.Add({{350, 0}, {10, 0}, {10, 20}, {350, 20}});
    EXPECT_EQ(list.FindObstruction(355, 10), 0);
    EXPECT_EQ(list.FindObstruction(5, 10), 0);
    EXPECT_EQ(list.FindObstruction(180, 10), -1);
}

}  // namespace
