// The two sky grids' pixel geometry, edges and snapping, on grids that are
// never shown.

#include "win/apps/trelvun/site/dialogs/obsgrid.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/ui/testing/guitest.h"
#include "platform/ui/window.h"

namespace {

class GridGeometry : public owl::uitest::GuiTest {
protected:
    owl::TWindow parent{nullptr};
    VObstructionListPtr list{new VObstructionDataManager()};
    VXCountedPointer<VObstructionStateMachine> machine{new VObstructionStateMachine(list, "Tower")};
};

TEST_F(GridGeometry, RectangularMapsAndRoundTrips) {
    VObstructionRectangularGrid g{&parent, list, machine};
    g.Layout(420, 300);  // plot 360 x 180 from (30, 60)
    EXPECT_EQ(g.ToScreen({0, 90}), (VPixel{30, 60}));
    EXPECT_EQ(g.ToScreen({360, 0}), (VPixel{390, 240}));
    EXPECT_EQ(g.ToScreen({90, 45}), (VPixel{120, 150}));
    EXPECT_EQ(g.FromScreen({120, 150}), (VPoint{90, 45}));
    EXPECT_EQ(g.FromScreen({29, 150}), (VPoint{-1, -1}));
    EXPECT_EQ(g.FromScreen({391, 150}), (VPoint{-1, -1}));
    EXPECT_TRUE(g.IsInside({390, 240}));
}

TEST_F(GridGeometry, PolarMapsNorthUpAndClockwise) {
    VObstructionPolarGrid g{&parent, list, machine};
    g.Layout(400, 300);  // d = 50: plot from x 80 to 320, radius 120, centre (200, 150)
    EXPECT_EQ(g.Centre(), (VPixel{200, 150}));
    EXPECT_DOUBLE_EQ(g.Radius(), 120);
    struct Case {
        VPoint p;
        VPixel pixel;
    } cases[] = {{{0, 0}, {200, 30}}, {{90, 0}, {320, 150}}, {{180, 0}, {200, 270}}, {{270, 0}, {80, 150}},
                 {{90, 45}, {260, 150}}};
    for (const Case& c : cases) {
        EXPECT_EQ(g.ToScreen(c.p), c.pixel) << c.p.x << "/" << c.p.y;
        EXPECT_EQ(g.FromScreen(c.pixel), c.p) << c.p.x << "/" << c.p.y;
    }
    EXPECT_EQ(g.FromScreen({200, 150}), (VPoint{180, 90})) << "the centre";
    EXPECT_EQ(g.FromScreen({200, 29}), (VPoint{-1, -1}));
    // A stored edge from azimuth 350 to 10 goes the long way round, through 180.
    std::vector<VPixel> arc = g.Segment({350, 0}, {10, 0});
    EXPECT_EQ(arc.size(), 69u);
    EXPECT_EQ(arc.front(), g.ToScreen({350, 0}));
    EXPECT_EQ(arc.back(), g.ToScreen({10, 0}));
    EXPECT_NE(std::find(arc.begin(), arc.end(), g.ToScreen({180, 0})), arc.end());
    EXPECT_EQ(g.Segment({0, 0}, {180, 0}).size(), 37u);
}

// On the rectangular grid a stored edge is straight between its vertices.
TEST_F(GridGeometry, RectangularEdgeIsStraight) {
    VObstructionRectangularGrid g{&parent, list, machine};
    g.Layout(420, 300);
    EXPECT_EQ(g.Segment({350, 10}, {10, 20}), (std::vector<VPixel>{g.ToScreen({350, 10}), g.ToScreen({10, 20})}));
}

TEST_F(GridGeometry, SnapGoesToTheNearerMultiple) {
    VObstructionRectangularGrid g{&parent, list, machine};
    g.Layout(420, 300);
    struct Case {
        VPoint under, snapped;
    } cases[] = {{{22, 7}, {15, 5}}, {{23, 8}, {30, 10}}, {{345, 90}, {345, 90}}, {{7, 2}, {0, 0}}};
    for (const Case& c : cases) {
        const VPixel pixel = g.ToScreen(c.under);
        ASSERT_EQ(g.FromScreen(pixel), c.under);
        EXPECT_EQ(g.PointAt(pixel, true), c.snapped) << c.under.x << "/" << c.under.y;
        EXPECT_EQ(g.PointAt(pixel, false), c.under);
    }
    EXPECT_EQ(g.PointAt({0, 0}, true), (VPoint{-1, -1}));
}

}  // namespace
