// What a world data file's flags make of its models: filled polyline runs,
// vertex numbers, the symbols of point series and the label layer's text,
// over a small generated file.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/worldmap/worldmap.h"
#include "indep/worldmap/worldmodel.h"
#include "indep/worldmap/worldscene.h"
#include "testsupport/realdata.h"

namespace worldmap {
namespace {

N3DViewport StyleViewport(int w, int h) { return {{0, 0, w, h}, {0, 0, w, h}}; }

GobPoint At(double lat, double lon, bool starts) {
    double x, y, z;
    GeodeticToWorld(lat, lon, 0, x, y, z);
    return {float(x), float(y), float(z), uint8_t(starts ? 0 : 1), 0};
}

// Records the polygons and texts a model draws.
class Recorder : public NBitmap {
public:
    Recorder() : NBitmap(400, 400) {}
    struct Text {
        std::string text;
        NColor colour;
    };
    void Polygon(const NPoint* points, int32_t last) override {
        polygons.emplace_back(points, points + last + 1);
        fills.push_back(fillColor);
    }
    void TextOut(int32_t, int32_t, const std::string& text) override { texts.push_back({text, textColor}); }
    std::vector<std::vector<NPoint>> polygons;
    std::vector<NColor> fills;
    std::vector<Text> texts;
};

constexpr NColor kWhite{255, 255, 255}, kLightRed{255, 0, 0};

TEST(WorldStyle, FacesAndVertexNumbersOfAFilesPolylines) {
    testsupport::TempDir dir;
    GobModel land;
    land.name = "Land";
    land.flags = kDrawFaces | kDrawLabels | kPolylineMode;
    land.faceColour = 0x00306090;  // COLORREF: red 0x90, green 0x60, blue 0x30
    // Run 0-3 faces the home view (0N 90W) but for vertex 3 on the far side;
    // run 4-6 lies wholly on the far side; run 7-8 has too few points.
    land.points = {At(0, -90, true),  At(10, -90, false), At(10, -80, false), At(20, 100, false),
                   At(0, 80, true),   At(10, 80, false),  At(10, 90, false),  At(-5, -95, true),
                   At(-5, -100, false)};
    GobModel cities;
    cities.typeCode = 2;
    cities.name = "Cities";
    cities.points = {At(0, -90, true)};
    cities.labels = {"Alpha"};
    GobWriter w;
    w.Add(kRoughCoastlines, "Land", land);
    w.Add(kRoughMajorCities, "Cities", cities);
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));

    N3DGobFile file;
    ASSERT_EQ(file.Open(dir / "DATA.GOB"), kGobOk);
    std::vector<GobModel> records;
    ASSERT_EQ(file.LoadType(kRoughMajorCities, records), kGobOk);
    N3DModelGroup group("g");
    vAddWorldModels(group, records);
    auto* series = dynamic_cast<N3DOSPtSeriesModel*>(group.GetFirst());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->GetSymbol(), 8) << "a file's point series is drawn with symbol 8";

    records.clear();
    ASSERT_EQ(file.LoadType(kRoughCoastlines, records), kGobOk);
    group.Clear();
    vAddWorldModels(group, records);
    N3DModel& model = *group.GetFirst();
    N3DView view(N3DPoint(0, 0, -75), N3DPoint(0, 0, 0), 0, 75.0, 1.0, 12.0, StyleViewport(400, 400));
    view.SetOrientation({-M_PI / 2, 0, 0});
    view.UpdateRotation();
    model.Transform(view);
    Recorder surface;
    model.Draw(surface, view);

    ASSERT_EQ(surface.polygons.size(), 1u) << "only the run seen somewhere, with more than two points";
    EXPECT_EQ(surface.fills[0], (NColor{0x90, 0x60, 0x30}));
    const std::vector<NPoint>& run = surface.polygons[0];
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run[0].x, 200);
    EXPECT_EQ(run[0].y, 200);
    const double radius = 6.378137 * 12.0;
    EXPECT_GT(std::hypot(run[3].x - 200, run[3].y - 200), radius) << "the far vertex is pushed off the disc";

    std::vector<std::pair<std::string, bool>> numbers;
    for (const auto& t : surface.texts) {
        ASSERT_TRUE(t.colour == kWhite || t.colour == kLightRed) << t.text;
        numbers.emplace_back(t.text, t.colour == kLightRed);
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {"0", true}, {"1", false}, {"2", false}, {"7", true}, {"8", false}, {"0", true}, {"7", true}};
    EXPECT_EQ(numbers, expected) << "visible vertices from 0, starts in light red and again on top";
}

// A tile's label layer, loaded when the zoom passes its threshold, is written
// in bold 12-point text without symbols.
TEST(WorldStyle, TheLabelLayerIsBoldTwelvePointText) {
    testsupport::TempDir dir;
    GobModel labels;
    labels.typeCode = 2;
    labels.name = "N0W90";
    labels.flags = kDrawPoints;
    labels.points = {At(5, -85, true)};
    labels.labels = {"Ocean"};
    GobModel tile;
    tile.typeCode = 1;
    tile.name = "N0W90";
    tile.children.push_back({TypeName(kTiledLabels), {labels}});
    GobWriter w;
    w.Add(kTiledLabels, "N0W90", tile);
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));

    NWorldMap map(StyleViewport(400, 400), dir / "DATA.GOB");
    map.SetZoomLevel(4000);
    map.GetView().SetZoom(4000);
    Recorder surface;
    map.Draw(surface);
    N3DModelGroup* layer = map.GetScene().FindGroup(kTiledLayer2Group);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetFirst(), nullptr);
    N3DModelGroup* group = layer->GetFirst()->FindGroup(TypeName(kTiledLabels));
    ASSERT_NE(group, nullptr);
    auto* series = dynamic_cast<N3DOSPtSeriesModel*>(group->GetFirst());
    ASSERT_NE(series, nullptr) << "the labels were loaded";
    EXPECT_TRUE(series->IsLabelBold());
    EXPECT_EQ(series->GetLabelFontSize(), 12);
    EXPECT_EQ(series->GetSymbol(), -1);
}

// A tile's boundaries of type code 1 load as plain sphere models, kept whole,
// while other polylines stay world models; each loaded model has its box.
TEST(WorldStyle, TileBoundariesAreNotDecimated) {
    testsupport::TempDir dir;
    GobModel line;
    line.name = "N0W90";
    line.flags = kDrawLines | kPolylineMode;
    line.points = {At(5, -85, true), At(6, -84, false), At(7, -85, false)};
    GobWriter w;
    for (int type : {kTiledCoastlines, kTiledPolitical, kTiledAdministrative}) {
        GobModel tile;
        tile.typeCode = 1;
        tile.name = "N0W90";
        GobModel typed = line, zero = line;
        typed.typeCode = 1;
        tile.children.push_back({TypeName(type), {typed, zero}});
        w.Add(type, "N0W90", tile);
    }
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));

    NWorldMap map(StyleViewport(400, 400), dir / "DATA.GOB");
    map.SetZoomLevel(4000);
    map.GetView().SetZoom(4000);
    Recorder surface;
    map.Draw(surface);
    N3DModelGroup* layer = map.GetScene().FindGroup(kTiledLayer1Group);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetFirst(), nullptr);
    for (int type : {kTiledCoastlines, kTiledPolitical, kTiledAdministrative}) {
        N3DModelGroup* group = layer->GetFirst()->FindGroup(TypeName(type));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetCount(), 2) << TypeName(type);
        N3DModel* typed = group->GetFirst();
        N3DModel* zero = typed->GetNext();
        const bool boundary = type != kTiledCoastlines;
        EXPECT_NE(dynamic_cast<N3DOriginSphereModel*>(typed), nullptr);
        EXPECT_EQ(dynamic_cast<N3DWorldModel*>(typed) == nullptr, boundary) << TypeName(type);
        EXPECT_NE(dynamic_cast<N3DWorldModel*>(zero), nullptr) << TypeName(type);
        EXPECT_NE(typed->GetBoundingModel(), nullptr) << TypeName(type);
        EXPECT_NE(zero->GetBoundingModel(), nullptr) << TypeName(type);
    }
}

// Records the pen's moves and lines.
class StylePenRecorder : public NBitmap {
public:
    StylePenRecorder() : NBitmap(400, 400) {}
    void MoveTo(int32_t x, int32_t y) override { ops.push_back({'M', {x, y}}); }
    void LineTo(int32_t x, int32_t y) override { ops.push_back({'L', {x, y}}); }
    std::string Kinds() const {
        std::string k;
        for (const auto& op : ops) k += op.first;
        return k;
    }
    std::vector<std::pair<char, NPoint>> ops;
};

// A polyline whose middle vertex lies on the far side is drawn as two runs;
// with the closed flag each run goes back to its own first vertex.
TEST(WorldStyle, AFarSideBreakMakesTwoRunsEachClosedToItsOwnStart) {
    N3DView view(N3DPoint(0, 0, -75), N3DPoint(0, 0, 0), 0, 75.0, 1.0, 12.0, StyleViewport(400, 400));
    view.SetOrientation({-M_PI / 2, 0, 0});
    view.UpdateRotation();
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        N3DWorldModel m(8, 0, 0, "coast");
        for (const GobPoint& p : {At(0, -90, true), At(10, -90, false), At(10, 100, false), At(-10, -80, false),
                                  At(-20, -80, false)})
            m.AddVertex(p.x, p.y, p.z, p.connect, p.kind);
        m.SetPolylineMode(1);
        m.SetClosed(closed ? 1 : 0);
        m.Transform(view);
        StylePenRecorder pen;
        m.DrawLines(pen, view);
        if (!closed) {
            EXPECT_EQ(pen.Kinds(), "MLML");
            continue;
        }
        ASSERT_EQ(pen.Kinds(), "MLLMLL");
        auto at = [&](size_t i) { return std::pair{pen.ops[i].second.x, pen.ops[i].second.y}; };
        EXPECT_EQ(at(2), at(0)) << "the first run closed to its start";
        EXPECT_EQ(at(5), at(3)) << "the second run closed to its own start";
        EXPECT_NE(at(3), at(0));
    }
}

// A world data file's tile container holding one model for each given type.
GobModel StyleTile(const std::string& name, std::initializer_list<std::pair<int, GobModel>> typed) {
    GobModel tile;
    tile.typeCode = 1;
    tile.name = name;
    for (const auto& [type, model] : typed) tile.children.push_back({TypeName(type), {model}});
    return tile;
}

// How many models a tile of a layer holds in its group of a type; -1 without that tile.
int StyleTileLoad(NWorldMap& map, const char* layer, const std::string& tile, int type) {
    for (N3DModel* m = map.GetScene().FindGroup(layer)->GetFirst(); m; m = m->GetNext())
        if (m->GetName() == tile) {
            N3DModelGroup* group = m->FindGroup(TypeName(type));
            return group ? group->GetCount() : -1;
        }
    return -1;
}

// A tile's detail is read while the tile is on screen and the zoom passes its
// type's threshold, and dropped when either stops: the labels (above 3000)
// come at 3500 and go at 2500 again; the boundaries (above 100) of a tile
// some 40 degrees off the centre, on screen at zoom 120, go at once when zoom
// 1000 puts its box wholly outside the view, while the centre's tile keeps them.
TEST(WorldStyle, TileDetailFollowsTheZoomAndTheScreen) {
    testsupport::TempDir dir;
    GobModel line;
    line.flags = kDrawLines | kPolylineMode;
    GobModel centre = line, off = line;
    centre.points = {At(5, -85, true), At(6, -84, false)};
    off.points = {At(40, -140, true), At(41, -139, false)};
    GobModel labels;
    labels.typeCode = 2;
    labels.flags = kDrawPoints;
    labels.points = {At(5, -85, true)};
    labels.labels = {"Ocean"};
    GobWriter w;
    w.Add(kTiledPolitical, "N0W90", StyleTile("N0W90", {{kTiledPolitical, centre}}));
    w.Add(kTiledPolitical, "N30W150", StyleTile("N30W150", {{kTiledPolitical, off}}));
    w.Add(kTiledLabels, "N0W90", StyleTile("N0W90", {{kTiledLabels, labels}}));
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));

    NWorldMap map(StyleViewport(1600, 1600), dir / "DATA.GOB");
    NBitmap surface(1600, 1600);
    auto drawAt = [&](double zoom) {
        map.SetZoomLevel(zoom);
        map.GetView().SetZoom(zoom);
        map.Draw(surface);
    };
    drawAt(120);
    EXPECT_EQ(StyleTileLoad(map, kTiledLayer1Group, "N0W90", kTiledPolitical), 1);
    EXPECT_EQ(StyleTileLoad(map, kTiledLayer1Group, "N30W150", kTiledPolitical), 1);
    EXPECT_EQ(StyleTileLoad(map, kTiledLayer2Group, "N0W90", kTiledLabels), 0);
    drawAt(1000);
    EXPECT_EQ(StyleTileLoad(map, kTiledLayer1Group, "N0W90", kTiledPolitical), 1);
    EXPECT_EQ(StyleTileLoad(map, kTiledLayer1Group, "N30W150", kTiledPolitical), 0) << "off screen: dropped";
    const struct {
        double zoom;
        int labels;
    } steps[] = {{2500, 0}, {3500, 1}, {2500, 0}};
    for (const auto& step : steps) {
        drawAt(step.zoom);
        EXPECT_EQ(StyleTileLoad(map, kTiledLayer2Group, "N0W90", kTiledLabels), step.labels) << step.zoom;
    }
}

// The tiles start at latitudes -90 to 60: the one at 60 reaches the pole, and
// an entry for a tile at 90 makes none.
TEST(WorldStyle, TheNorthernmostTilesReachThePole) {
    testsupport::TempDir dir;
    GobModel line;
    line.flags = kDrawLines | kPolylineMode;
    line.points = {At(70, 160, true), At(71, 161, false)};
    GobWriter w;
    w.Add(kTiledCoastlines, "N60E150", StyleTile("N60E150", {{kTiledCoastlines, line}}));
    w.Add(kTiledCoastlines, "N90E150", StyleTile("N90E150", {{kTiledCoastlines, line}}));
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));
    N3DWorldScene scene("world", dir / "DATA.GOB");
    ASSERT_EQ(scene.TileCount(1), 1);
    const N3DModel* tile = scene.FindGroup(kTiledLayer1Group)->GetFirst();
    EXPECT_EQ(tile->GetName(), "N60E150");
    ASSERT_NE(tile->GetBoundingModel(), nullptr);
    double north = 0;
    for (const N3DVertex& v : tile->GetBoundingModel()->GetVertices()) north = std::min(north, v.z);
    EXPECT_NEAR(north, -6.378137 * std::sqrt(1 - 0.00669438), 1e-6) << "Z negated: the pole's world z";
}

// Rough data whose load ends part way (a model of an unknown type code, as
// a newer file may hold) still show the models read before it.
TEST(WorldStyle, RoughDataReadBeforeAFailedLoadAreShown) {
    testsupport::TempDir dir;
    GobModel coast;
    coast.name = "Coast";
    coast.flags = kDrawLines | kPolylineMode;
    coast.points = {At(5, -85, true), At(6, -84, false), At(7, -85, false)};
    GobModel strange = coast;
    strange.name = "Strange";
    strange.typeCode = 9;
    GobWriter w;
    w.Add(kRoughCoastlines, "Coast", coast);
    w.Add(kRoughCoastlines, "Strange", strange);
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));
    N3DGobFile reader;
    ASSERT_EQ(reader.Open(dir / "DATA.GOB"), kGobOk);
    N3DModelGroup group(kCoastlinesGroup);
    vLoadWorldType(reader, kRoughCoastlines, group, false);
    ASSERT_EQ(group.GetCount(), 1);
    EXPECT_EQ(group.GetFirst()->GetName(), "Coast");
    EXPECT_NE(group.GetFirst()->GetBoundingModel(), nullptr);
}

}  // namespace
}  // namespace worldmap
