// Models, groups, views and scenes drawn on an in-memory raster.
#include "classlib/graphics/3d/n3dmodel.h"

#include <gtest/gtest.h>

#include "classlib/graphics/3d/n3dexcept.h"
#include "classlib/graphics/3d/n3dutil.h"
#include "classlib/graphics/3d/n3dview.h"

namespace {

const NColor kWhite{255, 255, 255};

// Remembers the texts it is asked to draw.
struct TextLog : NTextRenderer {
    struct Entry {
        int32_t x, y;
        std::string text;
    };
    std::vector<Entry> entries;
    // Leaves the raster untouched, so labels cannot disturb the pixels that tests probe.
    void Draw(NRaster&, int32_t x, int32_t y, const std::string& text, NColor, const NFontDesc&) override {
        entries.push_back({x, y, text});
    }
};

// A window of a fixed size that counts what it is shown.
struct Window : NSurfaceTarget {
    // The same size as the fixture's viewport, so view and surface share pixel coordinates.
    NPoint size{200, 200};
    int presented = 0;
    NPoint GetClientSize() const override { return size; }
    void Present(const NRaster&) override { ++presented; }
};

// Joins a window, a surface, a text log and a view, so a test can draw and then ask for pixels.
// With this view, model (x, y) lands on pixel (100 + x, 100 - y): (50, 0) on (150, 100) and (0,
// 50) on (100, 50).
class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        surface.Attach(&window);
        surface.CreateBackBuffer(0, 0);
        surface.SetTextRenderer(texts);
        // Must precede any Transform, because the view's cosines and sines start as zeros and
        // would put every point on the centre.
        view.UpdateRotation();
    }
    // Parallel view, zoom 1, centre (100, 100), eye on the negative z axis.
    N3DView view{{0, 0, -100}, {}, 0, 1, 0, 1, {{}, {0, 0, 200, 200}}};
    // Declared before the surface that is given its address, so it is destroyed after it.
    Window window;
    NGraphSys surface;
    std::shared_ptr<TextLog> texts = std::make_shared<TextLog>();
    // Detects ink only by its difference from white; anything drawn in white goes unnoticed.
    bool Inked(int32_t x, int32_t y) const { return surface.GetPixel(x, y) != kWhite; }
};

// Opens the inherited vertices so a test can hide one by index.
struct OpenModel : N3DModel {
    using N3DModel::N3DModel;
    void Hide(size_t i) { vertices[i].visible = 0; }
};

TEST(N3DModel, CapacityIsFixedAndAddingAfterAClearWorks) {
    N3DModel none(0, 0, 0, "none");
    EXPECT_EQ(none.AddVertex(1, 2, 3, 0, 0), 0);
    N3DModel three(3, 1, 1, "three");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three.AddVertex(i, 0, 0, 0, 0), 1);
    // The constructor's first number is the capacity: the fourth vertex is refused with 0, and
    // ClearVertices makes room again.
    EXPECT_EQ(three.AddVertex(9, 0, 0, 0, 0), 0);
    three.ClearVertices();
    EXPECT_EQ(three.AddVertex(1, 1, 1, 0, 0), 1);
    EXPECT_EQ(three.GetPointCount(), 1);
    // A line may join a vertex to itself; the second is refused because the model has room for
    // one.
    EXPECT_EQ(three.AddLine(0, 0), 1);
    EXPECT_EQ(three.AddLine(0, 0), 0);
    // Names are cut to 31 characters.
    EXPECT_EQ(N3DModel(1, 0, 0, std::string(80, 'n')).GetName().size(), 31u);
}

TEST(N3DModel, ColoursAndFlagsReachFacesAndChildGroups) {
    N3DModel parent(3, 0, 1, "parent");
    parent.AddFace(0, 1, 2, {1, 2, 3});
    auto group = std::make_unique<N3DModelGroup>("children");
    group->AddModel(std::make_unique<N3DModel>(1, 0, 0, "child"));
    // Fetched before the group is moved into the parent; the model itself stays where it is, so
    // the pointer remains good.
    N3DModel* child = group->GetFirst();
    parent.AddGroup(std::move(group));
    parent.SetPointColor({9, 9, 9});
    // SetPointColor reaches the child model but leaves the face colour alone, whereas SetColor
    // below changes both.
    EXPECT_EQ(parent.GetFaces()[0].colour, NColor(1, 2, 3));
    EXPECT_EQ(child->GetPointColor(), NColor(9, 9, 9));
    parent.SetColor({7, 7, 7});
    EXPECT_EQ(parent.GetFaces()[0].colour, NColor(7, 7, 7));
    EXPECT_EQ(child->GetLineColor(), NColor(7, 7, 7));
    parent.ShowBoundingModel(1);
    // No bounding model has been built yet, so the request to show it has no effect.
    EXPECT_EQ(parent.GetBoundingModelShown(), 0);
    EXPECT_EQ(parent.FindGroup("children")->GetName(), "children");
    EXPECT_EQ(parent.FindGroup("Children"), nullptr);
}

TEST(N3DModel, BoundingModelOfAnEmptyModel) {
    N3DModel empty(0, 0, 0, "Coastlines of Europe");
    empty.BuildBoundingModel(nullptr, true);
    const N3DModel* box = empty.GetBoundingModel();
    ASSERT_NE(box, nullptr);
    // The prefix takes 20 characters, leaving 11 of the 31 for "Coastlines " with its trailing
    // space.
    EXPECT_EQ(box->GetName(), "Bounding Model for: Coastlines ");
    ASSERT_EQ(box->GetPointCount(), 8);
    for (const N3DVertex& v : box->GetVertices())
        EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0);
    // Now that a box exists, the flag is kept.
    empty.ShowBoundingModel(1);
    EXPECT_EQ(empty.GetBoundingModelShown(), 1);
}

TEST_F(Canvas, LabelsCountDownAndRunsCloseOnRaster) {
    OpenModel m(6, 0, 0, "runs");
    // Points 0 to 2 form the triangle, point 3 is hidden and ends that run, and points 4 and 5
    // make the second run.
    const double pts[][2] = {{0, 0}, {50, 0}, {0, 50}, {30, 30}, {-50, -50}, {-50, -20}};
    for (const auto& p : pts)
        m.AddVertex(p[0], p[1], 0, 1, 0);
    m.Hide(3);
    m.Transform(view);
    m.DrawRuns(surface);
    // The triangle (100,100) (150,100) (100,50), closed back to its first corner.
    EXPECT_TRUE(Inked(125, 100));
    // (125, 75) is the middle of the slanted edge from (150, 100) to (100, 50); (100, 75) lies on
    // the edge that closes the triangle.
    EXPECT_TRUE(Inked(125, 75));
    EXPECT_TRUE(Inked(100, 75));
    EXPECT_FALSE(Inked(130, 70));  // the hidden vertex is not joined
    // The second run: a line there and back from (50,150) to (50,120).
    EXPECT_TRUE(Inked(50, 135));
    // Halfway between (100, 100) and (50, 150), so ink here would mean that the two runs were
    // joined.
    EXPECT_FALSE(Inked(75, 125));

    m.ShowLabels(1);
    // With the vertices switched off, the labels must still be drawn.
    m.ShowVertices(0);
    m.Draw(surface, view);
    ASSERT_EQ(texts->entries.size(), 5u);  // the hidden vertex has no label
    // Six vertices number from 5 down to 0. The hidden one still uses up its number, so five
    // labels begin with 5 and end with 0.
    EXPECT_EQ(texts->entries[0].text, "5");
    EXPECT_EQ(texts->entries[4].text, "0");
    // Draw must leave the surface's fill style solid for whatever is drawn next.
    EXPECT_EQ(surface.GetFillStyle(), NGraphSys::kSolid);
}

TEST_F(Canvas, SphereCullsTheFarSideAndShades) {
    N3DOriginSphereModel sphere(3, 0, 0, "sphere");
    sphere.AddVertex(0, 0, -6.3, 0, 0);     // facing the eye
    sphere.AddVertex(6.378137, 0, 0, 1, 0);  // on the rim: angle pi/2
    sphere.AddVertex(0, 0, 6.3, 1, 0);      // behind
    sphere.Transform(view);
    EXPECT_EQ(sphere.GetVertices()[0].visible, 1);
    EXPECT_DOUBLE_EQ(sphere.GetAngle(1), M_PI / 2);
    // The rim itself counts as hidden: an angle of exactly pi/2 is already culled.
    EXPECT_EQ(sphere.GetVertices()[1].visible, 0);
    EXPECT_EQ(sphere.GetVertices()[2].visible, 0);
    // No bounding model was built for this sphere, and without one it counts as in view.
    EXPECT_TRUE(sphere.IsInView());
    sphere.SetPointColor({200, 100, 50});
    sphere.DrawVertices(surface, view);
    EXPECT_EQ(surface.GetPixel(100, 100), NColor(200, 100, 50));  // angle 0: full colour
    // The colour is scaled by the cosine of the angle; cos(pi/3) is 0.5, which halves each
    // channel.
    EXPECT_EQ(N3DOriginSphereModel::Shade({200, 100, 50}, M_PI / 3), NColor(100, 50, 25));

    // A model whose bounding box lies left of the window is out of view.
    N3DOriginSphereModel left(2, 0, 0, "left");
    left.AddVertex(-200, 0, -6, 0, 0);
    left.AddVertex(-150, 5, -6, 0, 0);
    // Built from both vertices before the transform: x from -200 to -150 lands on pixels -100 to
    // -50, left of the window.
    left.BuildBoundingModel(nullptr, false);
    left.Transform(view);
    EXPECT_FALSE(left.IsInView());
}

TEST_F(Canvas, ShadedLineRunsFromColourToColourAndIsClippedToTheSurface) {
    N3DOriginSphereModel m(1, 0, 0, "m");
    // Equal end points draw nothing, not even a single pixel.
    m.DrawShadedLine(surface, 10, 10, 10, 10, {0, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(Inked(10, 10));
    m.DrawShadedLine(surface, 10, 20, 14, 20, {0, 0, 0}, {200, 100, 0});
    EXPECT_EQ(surface.GetPixel(10, 20), NColor(0, 0, 0));
    // Pixel 12 is halfway from 10 to 14, so each channel is halfway too: 200 becomes 100 and 100
    // becomes 50.
    EXPECT_EQ(surface.GetPixel(12, 20), NColor(100, 50, 0));
    EXPECT_EQ(surface.GetPixel(14, 20), NColor(200, 100, 0));
    EXPECT_FALSE(Inked(15, 20));
    // A line far longer than the surface, starting outside it.
    m.DrawShadedLine(surface, -70000, 30, 70000, 30, {10, 10, 10}, {10, 10, 10});
    // Both border columns are inked, so clipping keeps the whole visible part of the line.
    EXPECT_TRUE(Inked(0, 30));
    EXPECT_TRUE(Inked(199, 30));
}

TEST_F(Canvas, SymbolsAndTheirLabels) {
    N3DOSPtSeriesModel sites(2, "sites");
    sites.AddPoint(0, 0, -6.3, "Site with a name longer than thirty-one");
    sites.AddPoint(0, 0, -6.3, "Other");
    EXPECT_EQ(sites.GetLabel(0).size(), 31u);
    sites.SetPointColor({255, 0, 0});
    sites.ShowLabels(1);
    // Both sites share one position, which lands on (100, 100), so the two symbols overlap.
    sites.Transform(view);
    sites.DrawVertices(surface, view);
    EXPECT_EQ(surface.GetPixel(100, 100), NColor(255, 0, 0));  // filled circle
    EXPECT_EQ(surface.GetPixel(103, 100), NColor(255, 0, 0));
    ASSERT_EQ(texts->entries.size(), 2u);
    // The label starts 7 pixels right of the point and 5 above it.
    EXPECT_EQ(texts->entries[0].x, 107);
    EXPECT_EQ(texts->entries[0].y, 95);

    // A fresh surface, so the filled circle drawn earlier cannot colour the pixels probed here.
    NGraphSys plain;
    plain.Attach(&window);
    plain.SetTextRenderer(texts);
    sites.SetSymbol(5);
    sites.DrawVertices(plain, view);
    EXPECT_EQ(plain.GetPixel(95, 95), NColor(255, 0, 0));  // square corner
    // Symbol 5 is an outline: its corner is coloured, but its centre is not.
    EXPECT_NE(plain.GetPixel(100, 100), NColor(255, 0, 0));
    NGraphSys none;
    none.Attach(&window);
    texts->entries.clear();
    // With labels still on and no text renderer attached, drawing must get through, and symbol 9
    // leaves the centre white.
    sites.SetSymbol(9);
    sites.DrawVertices(none, view);
    EXPECT_EQ(none.GetPixel(100, 100), kWhite);
}

TEST_F(Canvas, FlatCircleFillsTheViewWhenLargerThanIt) {
    N3DFlatCircle disc(0, 0, 0, 0, "earth");
    disc.SetAreaColor({0, 0, 128});
    view.SetZoom(10);  // radius 64 within the 200 x 200 view
    disc.Transform(view);
    disc.Draw(surface, view);
    EXPECT_EQ(disc.GetRadius(), 64);
    EXPECT_EQ(surface.GetPixel(100, 100), NColor(0, 0, 128));
    // (5, 5) is about 134 pixels from the centre: outside the radius of 64, inside the 256 used
    // below.
    EXPECT_EQ(surface.GetPixel(5, 5), kWhite);
    view.SetZoom(40);  // radius 256: more than twice the centre
    disc.Transform(view);
    disc.Draw(surface, view);
    EXPECT_EQ(surface.GetPixel(5, 5), NColor(0, 0, 128));
}

TEST(N3DView, ViewportZoomAndReset) {
    N3DView v({0, 0, -100}, {}, 0, 1, 0, 12, {{}, {0, 0, 301, 200}});
    EXPECT_EQ(v.GetCenterX(), 150);
    EXPECT_EQ(v.GetCenterY(), 100);
    EXPECT_EQ(v.GetWidth(), 301);
    // 12 - 100 is -88, which is raised to 1; below, 1.2 - 0.5 is 0.7 and is raised as well.
    v.ChangeZoom(-100);
    EXPECT_EQ(v.GetZoom(), 1.0);
    v.SetZoom(1.2);
    v.ChangeZoom(-0.5);
    EXPECT_EQ(v.GetZoom(), 1.0);
    v.ChangeZoom(0.5);
    EXPECT_EQ(v.GetZoom(), 1.5);
    v.SetOrientation({0.1, 0.2, 0.3});
    v.Rotate(1, 1, 1);
    v.Reset();
    EXPECT_EQ(v.GetOrientation(), N3DPoint(0.1, 0.2, 0.3));
    // Reset sets 10, not the 12 given to the constructor.
    EXPECT_EQ(v.GetZoom(), 10.0);
    v.AddView(std::make_unique<N3DView>(N3DPoint(), N3DPoint(), 0, 1, 0, 1, N3DViewport{}));
    // The second view goes behind the first one, whose own link is still empty, so nothing is
    // thrown.
    EXPECT_NO_THROW(v.AddView(std::make_unique<N3DView>(N3DPoint(), N3DPoint(), 0, 1, 0, 1, N3DViewport{})));
}

TEST(N3DView, TransformBeforeRotationAndPerspectiveAtTheEye) {
    N3DModel m(2, 0, 0, "m");
    m.AddVertex(3, 4, 5, 0, 0);
    m.AddVertex(1, 1, -10, 0, 0);
    N3DView parallel({0, 0, -10}, {}, 0, 1, 0, 5, {{}, {0, 0, 200, 100}});
    m.Transform(parallel);  // no UpdateRotation yet: every vertex lands on the centre
    EXPECT_EQ(m.GetScreenPoints()[0].x, 100);
    EXPECT_EQ(m.GetScreenPoints()[0].y, 50);
    N3DView perspective({0, 0, -10}, {}, 1, 100, 0, 1, {{}, {0, 0, 200, 100}});
    perspective.UpdateRotation();
    m.Transform(perspective);
    // Focal factor 100 times the offset -3, divided by the depth -10 - 5 = -15, is 20, so x is
    // 120.
    EXPECT_NEAR(m.GetScreenPoints()[0].x, 100 + 100.0 * (0 - 3) / -15, 1e-9);
    // This vertex has z -10 like the eye, so the perspective divisor would be 0.
    EXPECT_EQ(m.GetScreenPoints()[1].x, 100);  // at the eye's depth: the centre, not infinity
    EXPECT_EQ(m.GetScreenPoints()[1].y, 50);
}

TEST(N3DScene, GroupsDefaultGroupAndOneFlushPerDraw) {
    N3DScene scene("map");
    scene.AddModel(std::make_unique<N3DModel>(1, 0, 0, "a"));
    scene.AddModel(std::make_unique<N3DModel>(1, 0, 0, "b"));
    EXPECT_EQ(scene.GetCount(), 1);
    EXPECT_NE(scene.FindGroup("Default Model Group"), nullptr);
    EXPECT_EQ(scene.FindGroup("default model group"), nullptr);
    // Both models went into the one default group, made when the first was added.
    EXPECT_EQ(scene.GetCurrent()->GetCount(), 2);

    auto hidden = std::make_unique<N3DModelGroup>("hidden");
    auto* dot = new N3DModel(1, 0, 0, "dot");
    dot->AddVertex(0, 0, 0, 0, 0);
    dot->SetPointColor({1, 2, 3});
    hidden->AddModel(std::unique_ptr<N3DModel>(dot));
    hidden->SetVisible(0);
    // Kept for switching visibility and for the removal below, since the move empties hidden.
    N3DModelGroup* hiddenRaw = hidden.get();
    scene.AddGroup(std::move(hidden));
    Window window;
    NGraphSys surface;
    surface.Attach(&window);
    surface.CreateBackBuffer(0, 0);
    N3DView view({0, 0, -100}, {}, 0, 1, 0, 1, {{}, {0, 0, 200, 200}});
    view.UpdateRotation();
    scene.Draw(&surface, &view);
    EXPECT_EQ(window.presented, 1);
    // The dot at the origin would land on (100, 100); its group is hidden, yet the frame is still
    // presented once.
    EXPECT_NE(surface.GetWindowImage()->GetPixel(100, 100), NColor(1, 2, 3));
    hiddenRaw->SetVisible(1);
    scene.Draw(&surface, &view);
    EXPECT_EQ(window.presented, 2);
    EXPECT_EQ(surface.GetWindowImage()->GetPixel(100, 100), NColor(1, 2, 3));

    auto removed = scene.RemoveGroup(hiddenRaw);
    EXPECT_EQ(removed.get(), hiddenRaw);
    EXPECT_EQ(scene.GetCount(), 1);
    // removed keeps the group alive, so the pointer is still valid here; the scene just no longer
    // finds it.
    EXPECT_EQ(scene.RemoveGroup(hiddenRaw), nullptr);
}

TEST(N3DScene, DrawFlagsNeedAModelInTheFirstGroup) {
    N3DScene scene("s");
    scene.AddGroup(std::make_unique<N3DModelGroup>("empty"));
    auto second = std::make_unique<N3DModelGroup>("second");
    second->AddModel(std::make_unique<N3DModel>(1, 0, 0, "m"));
    N3DModel* m = second->GetFirst();
    scene.AddGroup(std::move(second));
    // The first group is empty, so this call returns without touching the model in the second.
    scene.SetDrawFlags(0, 1, 1);
    m->Transform(N3DView({}, {}, 0, 1, 0, 1, {}));
    // Counts vertices added, not the capacity of 1.
    EXPECT_EQ(m->GetVertices().size(), 0u);
    N3DModelGroup group("g");
    auto* first = new N3DModel(0, 0, 0, "first");
    group.AddModel(std::unique_ptr<N3DModel>(first));
    N3DModel stranger(0, 0, 0, "stranger");
    // Removing a model the group does not hold returns null and leaves the count alone.
    EXPECT_EQ(group.RemoveModel(&stranger), nullptr);
    EXPECT_EQ(group.GetCount(), 1);
    group.Clear();
    EXPECT_EQ(group.GetCount(), 0);
    // A cleared group must accept models again, with the new one as its first.
    group.AddModel(std::make_unique<N3DModel>(0, 0, 0, "again"));
    EXPECT_EQ(group.GetFirst()->GetName(), "again");
}

}  // namespace
