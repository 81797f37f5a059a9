// The world scene over the generated world file: decimation, tiles, far-side
// culling and the level of detail as the zoom changes, drawn into a bitmap.

#include "indep/worldmap/worldmap.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "indep/worldmap/worldmodel.h"
#include "indep/worldmap/worldmessage.h"
#include "indep/worldmap/worldview.h"
#include "win/winext/msgboxr.h"

namespace worldmap {
namespace {

// The program shows the world map's messages in its message boxes; so do the tests.
void ShowSceneMessage(const std::string& text, const char* caption, unsigned style) {
    iMessageBox(nullptr, text.c_str(), caption, style, nullptr);
}

N3DViewport Viewport(int w, int h) { return {{0, 0, w, h}, {0, 0, w, h}}; }

TEST(WorldModel, DecimationKeepsEveryNthFromTheLastAndEveryStart) {
    N3DWorldModel m(100, 0, 0, "coast");
    for (int i = 0; i < 60; ++i)
        m.AddVertex(1, 0, 0, i == 0 || i == 30 ? 0 : 1, i == 7 ? 9 : 0);
    m.SetDecimation(NearDecimationStep(12));
    ASSERT_EQ(m.GetDecimation(), 28);
    std::vector<int> kept;
    for (int i = 0; i < 60; ++i)
        if (m.IsRetained(static_cast<size_t>(i)))
            kept.push_back(i);
    // 59, 31 and 3 count back from the last; 0 and 30 start polylines; 7 is kind 9.
    EXPECT_EQ(kept, (std::vector<int>{0, 3, 7, 30, 31, 59}));
}

TEST(WorldModel, TheFarSideIsHidden) {
    N3DView view(N3DPoint(0, 0, -75), N3DPoint(0, 0, 0), 0, 75.0, 1.0, 12.0, Viewport(400, 400));
    view.SetOrientation({-M_PI / 2, 0, 0});
    view.UpdateRotation();
    N3DWorldModel m(4, 0, 0, "two");
    double x, y, z;
    for (auto [lat, lon] : {std::pair{0.0, -90.0}, {0.0, 90.0}}) {
        GeodeticToWorld(lat, lon, 0, x, y, z);
        m.AddVertex(x, y, z, 0, 0);
    }
    m.Transform(view);
    EXPECT_EQ(m.GetVertices()[0].visible, 1) << "the home view looks at 0N 90W";
    EXPECT_EQ(m.GetVertices()[1].visible, 0) << "its antipode faces away";
}

class WorldMap : public ::testing::Test {
protected:
    NWorldMap map{Viewport(400, 400), ORBELLE_WORLD_FILE};
};

TEST_F(WorldMap, TilesAreBuiltFromTheFilesIndex) {
    EXPECT_GT(map.GetScene().TileCount(1), 20);
    EXPECT_LE(map.GetScene().TileCount(1), 72);
    EXPECT_GT(map.GetScene().FindGroup(kCoastlinesGroup)->GetFirst()->GetPointCount(), 1000);
}

TEST_F(WorldMap, LevelOfDetailFollowsTheZoom) {
    N3DModelGroup* coast = map.GetScene().FindGroup(kCoastlinesGroup);
    const int rough = coast->GetCount();
    EXPECT_FALSE(map.IsDetailed());
    map.GetView().SetZoom(400);
    map.ZoomStep(true);  // 800: the tiles take over
    EXPECT_TRUE(map.IsDetailed());
    EXPECT_EQ(coast->GetCount(), 0);
    EXPECT_FALSE(coast->IsVisible());
    map.ZoomStep(false);  // 400 again
    EXPECT_FALSE(map.IsDetailed());
    EXPECT_EQ(coast->GetCount(), rough) << "loaded again, once";
    EXPECT_TRUE(coast->IsVisible());
}

TEST_F(WorldMap, ScreenAndEarthRoundTripAndCentring) {
    double lat = 0, lon = 0;
    ASSERT_TRUE(map.ScreenToGeodetic(200, 200, lat, lon));
    EXPECT_NEAR(lat, 0, 1e-6);
    EXPECT_NEAR(lon, -90, 1e-6);
    // Where a point is drawn, picking finds it again.
    N3DWorldModel probe(1, 0, 0, "probe");
    double x, y, z;
    GeodeticToWorld(35, -70, 0, x, y, z);
    probe.AddVertex(x, y, z, 0, 0);
    map.GetView().UpdateRotation();
    probe.Transform(map.GetView());
    ASSERT_EQ(probe.GetVertices()[0].visible, 1);
    const N3DScreenPoint s = probe.GetScreenPoints()[0];
    ASSERT_TRUE(map.ScreenToGeodetic(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)), lat, lon));
    EXPECT_NEAR(lat, 35, 1.0);
    EXPECT_NEAR(lon, -70, 1.0);
    const int r = N3DWorldScene::GetGlobeRadius(map.GetView());
    EXPECT_EQ(r, 76);
    N3DPoint p;
    EXPECT_TRUE(map.ScreenToWorld(200 + r, 200, p, true));
    EXPECT_FALSE(map.ScreenToWorld(200 + r + 1, 200, p, true));
    // A point right of and above the centre moves to the centre.
    double wantLat, wantLon;
    ASSERT_TRUE(map.ScreenToGeodetic(230, 170, wantLat, wantLon));
    EXPECT_GT(wantLat, 10);
    EXPECT_GT(wantLon, -80);
    map.CentreOn(230, 170);
    ASSERT_TRUE(map.ScreenToGeodetic(200, 200, lat, lon));
    EXPECT_NEAR(lat, wantLat, 0.5);
    EXPECT_NEAR(lon, wantLon, 0.5);
}

// The screen arithmetic without a map follows the drawing, also for a view
// turned about all three axes: a point is drawn where WorldToScreen puts it,
// on the side it says, and the pixel leads back to the point.
TEST(WorldView, ScreenPlacesAreWhereTheModelsAreDrawn) {
    N3DView view(N3DPoint(0, 0, -75), N3DPoint(0, 0, 0), 0, 75.0, 1.0, 40.0, Viewport(600, 600));
    const ViewAngles angles{-M_PI / 2 + 0.4, 0.3, 0.9};
    view.SetOrientation({angles.a0, angles.a1, angles.a2});
    view.UpdateRotation();
    N3DWorldModel probe(64, 0, 0, "probe");
    std::vector<std::array<double, 3>> points;
    for (double lat = -75; lat <= 75; lat += 30)
        for (double lon = -180; lon < 180; lon += 45) {
            std::array<double, 3> w;
            GeodeticToWorld(lat, lon, 0, w[0], w[1], w[2]);
            probe.AddVertex(w[0], w[1], w[2], 0, 0);
            points.push_back(w);
        }
    probe.Transform(view);
    int front = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        double sx = 0, sy = 0;
        const bool facing = WorldToScreen(points[i].data(), angles, view.GetCenterX(), view.GetCenterY(),
                                          view.GetZoom(), sx, sy);
        EXPECT_EQ(facing, probe.GetVertices()[i].visible == 1);
        EXPECT_NEAR(sx, probe.GetScreenPoints()[i].x, 1e-6);
        EXPECT_NEAR(sy, probe.GetScreenPoints()[i].y, 1e-6);
        if (!facing) continue;
        ++front;
        double back[3], lat = 0, lon = 0, wantLat = 0, wantLon = 0;
        const int radius = N3DWorldScene::GetGlobeRadius(view);
        ASSERT_TRUE(ScreenToWorld(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                                  view.GetCenterX(), view.GetCenterY(), radius, &angles, back));
        WorldToGeodetic(back, lat, lon);
        WorldToGeodetic(points[i].data(), wantLat, wantLon);
        EXPECT_NEAR(lat, wantLat, 1.5);
        EXPECT_NEAR(std::remainder(lon - wantLon, 360.0), 0, 1.5 / std::cos(wantLat * M_PI / 180));
    }
    EXPECT_GT(front, 10);
}

// The scene's groups in drawing order, the points last on top, with the
// ocean disc and the point grid in theirs; without a world file no tiles.
TEST(WorldScene, GroupsInDrawingOrderWithTheirFixedModels) {
    N3DWorldScene scene("3D World Scene", "/nonexistent/DATA.GOB");
    std::vector<std::string> names;
    for (N3DModelGroup* g = scene.GetFirst(); g; g = g->GetNext()) names.push_back(g->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Ocean Circle Group", "Coastlines Group", "Lakes Group",
                                               "Tiled Data Layer 1 Group", "Tiled Data Layer 2 Group",
                                               "Latitude Longitude Point Sphere Group", "Major Cities Group",
                                               "Sites Group", "Global Sites Group"}));
    ASSERT_NE(scene.FindGroup(kOceanGroup)->GetFirst(), nullptr);
    EXPECT_EQ(scene.FindGroup(kOceanGroup)->GetFirst()->GetName(), "Ocean Flat Circle");
    ASSERT_NE(scene.FindGroup(kGridGroup)->GetFirst(), nullptr);
    EXPECT_EQ(scene.FindGroup(kGridGroup)->GetFirst()->GetName(), "Lat Lon Grid Model") << "the builder's own name";
    EXPECT_EQ(scene.FindGroup(kGridGroup)->GetFirst()->GetPointColor(), (NColor{0xD0, 0xD0, 0xD0}));
    EXPECT_EQ(scene.TileCount(1) + scene.TileCount(2), 0);
}

TEST_F(WorldMap, DrawingMasksOutsideTheGlobeAndShowsWaterAndCoast) {
    NBitmap bitmap(400, 400);
    map.Draw(bitmap);
    const NRaster& image = *bitmap.GetTargetRaster();
    EXPECT_EQ(image.GetPixel(5, 5), (NColor{0, 0, 0}));
    EXPECT_EQ(image.GetPixel(200 - 78, 200), (NColor{0, 0, 0}));
    int water = 0, land = 0;
    for (uint32_t p : image.Pixels()) {
        const NColor c{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
        water += c.blue > 100 && c.red < 60;
        land += c.green > 150 && c.red < 60 && c.blue < 60;
    }
    EXPECT_GT(water, 5000);
    EXPECT_GT(land, 100);
}

}  // namespace
// What the plan view shows when a part of the map cannot be made: a class
// library exception whose message is its code's text.
TEST(WorldMapError, IsAClassLibraryExceptionWithTheTextOfItsCode) {
    const std::pair<int, const char*> cases[] = {
        {19500, "NWorldMap: Error creating a new world map scene."},
        {19501, "NWorldMap: Error creating a new N3DView object."},
        {19502, "NWorldMap: Error creating a new N3DModel."},
    };
    for (const auto& [code, text] : cases) {
        try {
            NC_THROW(NXWorldMap, code);
        } catch (const NCException& e) {
            EXPECT_EQ(e.Code(), code);
            EXPECT_STREQ(e.Message(), text);
        }
    }
    EXPECT_EQ(NXWorldMap::Text(19503), nullptr);
}

// A point grid the builder refuses shows the exception box, and the scene
// goes on with an empty grid group.
TEST(WorldMapError, AGridThatCannotBeBuiltShowsTheExceptionBox) {
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* const previous = vSetMessageBoxPresenter(&boxes);
    vSetWorldMapMessageBox(ShowSceneMessage);
    N3DModelGroup refused(kGridGroup), built(kGridGroup);
    EXPECT_NO_THROW(vAddPointGrid(refused, 0, 2, 15, 2));
    vAddPointGrid(built, 15, 2, 15, 2);
    vSetMessageBoxPresenter(previous);
    EXPECT_EQ(refused.GetCount(), 0);
    EXPECT_EQ(built.GetCount(), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Error Message:\tN3DModel: General model error.\nException Code:\t19200");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Program Exception:");
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.Boxes()[0].style & os::MB_ICONMASK, os::MB_ICONERROR);
}

}  // namespace worldmap
