// The two sky grids' pixel geometry, edges and snapping, on grids that are
// never shown.

#include "win/apps/trelvun/site/dialogs/obsgrid.h"

#include <algorithm>
#include <new>

#include <gtest/gtest.h>

#include "platform/ui/dc.h"
#include "platform/ui/testing/guitest.h"
#include "platform/ui/window.h"
#include "win/winext/msgboxr.h"

namespace {

// GoogleTest builds a new fixture for each test, so obstructions added to the list in one test do
// not reach the next.
class GridGeometry : public owl::uitest::GuiTest {
protected:
    owl::TWindow parent{nullptr};
    VObstructionListPtr list{new VObstructionDataManager()};
    // Takes the list in its initializer, so it must stay declared after it; members are
    // initialized in declaration order.
    VXCountedPointer<VObstructionStateMachine> machine{new VObstructionStateMachine(list, "Tower")};
};

TEST_F(GridGeometry, RectangularMapsAndRoundTrips) {
    VObstructionRectangularGrid g{&parent, list, machine};
    // One pixel per degree of azimuth and two per degree of elevation, with y growing downward:
    // {90, 45} lands at x = 30 + 90 and y = 240 - 90.
    g.Layout(420, 300);  // plot 360 x 180 from (30, 60)
    EXPECT_EQ(g.ToScreen({0, 90}), (VPixel{30, 60}));
    EXPECT_EQ(g.ToScreen({360, 0}), (VPixel{390, 240}));
    EXPECT_EQ(g.ToScreen({90, 45}), (VPixel{120, 150}));
    EXPECT_EQ(g.FromScreen({120, 150}), (VPoint{90, 45}));
    // One pixel left of the plot gives {-1, -1}, the value for no sky point; the edge pixels
    // themselves still count as inside.
    EXPECT_EQ(g.FromScreen({29, 150}), (VPoint{-1, -1}));
    EXPECT_EQ(g.FromScreen({391, 150}), (VPoint{-1, -1}));
    EXPECT_TRUE(g.IsInside({390, 240}));
}

TEST_F(GridGeometry, PolarMapsNorthUpAndClockwise) {
    VObstructionPolarGrid g{&parent, list, machine};
    g.Layout(400, 300);  // d = 50: plot from x 80 to 320, radius 120, centre (200, 150)
    EXPECT_EQ(g.Centre(), (VPixel{200, 150}));
    EXPECT_DOUBLE_EQ(g.Radius(), 120);
    // Elevation shrinks the distance from the centre linearly: at 45 degrees it is 120 * (90 - 45)
    // / 90 = 60, so azimuth 90 lands at x = 260.
    struct Case {
        VPoint p;
        VPixel pixel;
    } cases[] = {{{0, 0}, {200, 30}}, {{90, 0}, {320, 150}}, {{180, 0}, {200, 270}}, {{270, 0}, {80, 150}},
                 {{90, 45}, {260, 150}}};
    for (const Case& c : cases) {
        EXPECT_EQ(g.ToScreen(c.p), c.pixel) << c.p.x << "/" << c.p.y;
        EXPECT_EQ(g.FromScreen(c.pixel), c.p) << c.p.x << "/" << c.p.y;
    }
    // At the zenith every azimuth shares one pixel, so the way back has to settle on one; here it
    // is 180.
    EXPECT_EQ(g.FromScreen({200, 150}), (VPoint{180, 90})) << "the centre";
    EXPECT_EQ(g.FromScreen({200, 29}), (VPoint{-1, -1}));
    // A stored edge from azimuth 350 to 10 goes the long way round, through 180.
    std::vector<VPixel> arc = g.Segment({350, 0}, {10, 0});
    // Points come every 5 degrees with both ends included: 340 / 5 + 1 = 69, and 180 / 5 + 1 = 37
    // for the half circle below.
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
    // The steps are 15 degrees of azimuth and 5 of elevation: 22 is 7 from 15 but 8 from 30, so it
    // goes down, while 23 goes up.
    struct Case {
        VPoint under, snapped;
    } cases[] = {{{22, 7}, {15, 5}}, {{23, 8}, {30, 10}}, {{345, 90}, {345, 90}}, {{7, 2}, {0, 0}}};
    for (const Case& c : cases) {
        const VPixel pixel = g.ToScreen(c.under);
        // Makes sure the pixel reads back as the exact degree pair; otherwise a rounding loss
        // could pass for a snapping error.
        ASSERT_EQ(g.FromScreen(pixel), c.under);
        EXPECT_EQ(g.PointAt(pixel, true), c.snapped) << c.under.x << "/" << c.under.y;
        EXPECT_EQ(g.PointAt(pixel, false), c.under);
    }
    // Outside the plot the {-1, -1} marker must come through unsnapped, since rounding it to a
    // multiple would turn it into the real point {0, 0}.
    EXPECT_EQ(g.PointAt({0, 0}, true), (VPoint{-1, -1}));
}

}  // namespace

namespace {

// A rectangular grid without memory for the outline of the obstruction
// named "Shed".
class ShedStarvedRectangularGrid : public VObstructionRectangularGrid {
public:
    using VObstructionRectangularGrid::VObstructionRectangularGrid;

protected:
    // Throws before the base class yields any points, which simulates the allocation failure for
    // one obstruction only.
    std::vector<VPixel> Outline(const VObstructionData& o) const override {
        if (o.GetName() == "Shed")
            throw std::bad_alloc();
        return VObstructionRectangularGrid::Outline(o);
    }
};

// Returns a box from the horizon up to elevation 20, closed by repeating its first vertex.
VObstructionData* GridTestBox(const char* name, int a0, int a1) {
    auto* o = new VObstructionData(name);
    for (VPoint p : {VPoint{a0, 0}, VPoint{a0, 20}, VPoint{a1, 20}, VPoint{a1, 0}, VPoint{a0, 0}})
        o->AddVertex(p);
    return o;
}

// Pixels other than white in the plot between two azimuths.
int InkBetweenAzimuths(owl::TMemoryDC& dc, const VObstructionGridAbstract& g, int a0, int a1) {
    // The low corner has the larger y. The 4 pixel margin takes in marks centred on the box's
    // border: azimuths 150 to 170 scan x 176 to 204 and y 196 to 244, clear of the neighbouring
    // boxes.
    const VPixel low = g.ToScreen({a0, 0}), high = g.ToScreen({a1, 20});
    int ink = 0;
    for (int x = low.x - 4; x <= high.x + 4; ++x)
        for (int y = high.y - 4; y <= low.y + 4; ++y)
            ink += dc.GetPixel(x, y) == owl::TColor(255, 255, 255) ? 0 : 1;
    return ink;
}

// Without memory to draw one obstruction the grid says so and leaves that
// one out whole; the obstructions before and after it are drawn.
TEST_F(GridGeometry, NoMemoryToDrawAnObstructionIsSaidAndOnlyItIsLeftOut) {
    VRecordingMessageBoxPresenter boxes;
    // The presenter is global and boxes is local, so the previous one goes back before the first
    // ASSERT, which could leave the test early.
    VMessageBoxPresenter* previous = vSetMessageBoxPresenter(&boxes);
    list->Add(GridTestBox("Tower", 40, 60));
    list->Add(GridTestBox("Shed", 150, 170));
    list->Add(GridTestBox("Mast", 260, 280));
    ShedStarvedRectangularGrid g{&parent, list, machine};
    g.Layout(420, 300);
    owl::TMemoryDC dc(420, 300);
    g.DrawObstructions(dc);
    vSetMessageBoxPresenter(previous);

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Memory problem.  Cannot start a new obstruction.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Orbelle");
    EXPECT_NE(boxes.Boxes()[0].style & os::MB_ICONEXCLAMATION, 0u);
    EXPECT_EQ(InkBetweenAzimuths(dc, g, 150, 170), 0) << "the starved obstruction is not drawn at all";
    // One vertex from the box before the failure and one from the box after it, at pixels (70,
    // 200) and (310, 240).
    for (VPoint drawnVertex : {VPoint{40, 20}, VPoint{280, 0}}) {
        const VPixel v = g.ToScreen(drawnVertex);
        EXPECT_EQ(dc.GetPixel(v.x, v.y), owl::TColor(255, 0, 0)) << "vertex at azimuth " << drawnVertex.x;
    }
    EXPECT_GT(InkBetweenAzimuths(dc, g, 40, 60), 0);
    EXPECT_GT(InkBetweenAzimuths(dc, g, 260, 280), 0);
    EXPECT_EQ(list->GetCount(), 3) << "the list itself is untouched";
}

}  // namespace
