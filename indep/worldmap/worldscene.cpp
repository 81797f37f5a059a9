/*
 * Creates the globe's groups and draws them through a view, then blackens what lies outside the
 * disc. The constructor adds the ocean, the grid and tile containers that are still without data;
 * the rough data are added later through vLoadWorldType. Tiles fill themselves while they are
 * being transformed. Draw applies the mask after the last group, because filled faces that reach
 * over the globe's edge are pushed beyond the disc and have to be covered.
 */
#include "indep/worldmap/worldscene.h"

#include <memory>

#include <cmath>
#include "classlib/graphics/3d/n3dutil.h"
#include "indep/worldmap/worldmodel.h"
#include "indep/worldmap/worldview.h"
#include "indep/worldmap/worldmessage.h"
#include "platform/os/winuser.h"

namespace worldmap {

namespace {

const NColor kBlack{0, 0, 0};

}  // namespace

void vLoadWorldType(N3DGobFile& reader, int type, N3DModelGroup& group, bool boundsWithChildren) {
    // A load that fails part way keeps what it read before.
    std::vector<GobModel> records;
    reader.LoadType(type, records);
    vAddWorldModels(group, records);
    // Comes after the models are added, since the boxes are built from what the group holds.
    group.BuildBoundingModels(boundsWithChildren);
}

N3DWorldScene::N3DWorldScene(const std::string& name, const std::filesystem::path& worldFile)
    : N3DScene(name), path_(worldFile) {
    for (const char* g : {kOceanGroup, kCoastlinesGroup, kLakesGroup, kTiledLayer1Group, kTiledLayer2Group, kGridGroup,
                          kMajorCitiesGroup, kSitesGroup, kGlobalSitesGroup})
        AddGroup(std::make_unique<N3DModelGroup>(g));
    auto ocean = std::make_unique<N3DFlatCircle>(0, 0, 0, 0, "Ocean Flat Circle");
    // A starting colour only: SetZoomLevel replaces it with the level's water colour and reaches
    // the circle as the first model of its group.
    ocean->SetAreaColor({0x00, 0x40, 0x90});
    FindGroup(kOceanGroup)->AddModel(std::move(ocean));
    vAddPointGrid(*FindGroup(kGridGroup), 15, 2, 15, 2);
    AddTileBounds();
}

void vShowExceptionBox(const NCException& e) {
    constexpr unsigned kStyle = os::MB_OK | os::MB_ICONERROR;
    // An empty message leaves just the code in the text. The first character is read directly, so
    // Message() must not be null.
    if (e.Message()[0] != '\0')
        vWorldMapMessage(std::string("Error Message:\t") + e.Message() + "\nException Code:\t" + std::to_string(e.Code()),
                         "Program Exception:", kStyle);
    else
        vWorldMapMessage("Exception Code:\t" + std::to_string(e.Code()), "Program Exception:", kStyle);
}

void vAddPointGrid(N3DModelGroup& group, int32_t majorInterval, int32_t growth, int32_t minorStep,
                   int32_t minorInterval) {
    std::unique_ptr<N3DOriginSphereModel> grid;
    try {
        grid = N3DLatLonGridBuilder().Build("Lat Lon Point Grid", 0, 0, 0, majorInterval, growth, minorStep,
                                            minorInterval);
    } catch (const NCException& e) {
        vShowExceptionBox(e);  // the globe is drawn without its grid
        return;
    }
    grid->SetColor({0xD0, 0xD0, 0xD0});
    grid->SetShading(0);
    group.AddModel(std::move(grid));
}

// Creates a container for each 30° tile that has an entry in the file, with one empty group per
// data type found. Nothing but the index is consulted here, through a reader that lives only for
// this call; the data follow from LoadTileData.
void N3DWorldScene::AddTileBounds() {
    N3DModelGroup* layers[2] = {FindGroup(kTiledLayer1Group), FindGroup(kTiledLayer2Group)};
    N3DGobFile index;
    if (index.Open(path_) != kGobOk)
        return;  // without a file there are no tiles
    // Latitudes -90 to 60 and longitudes -180 to 150 name the lower corners, 6 x 12 = 72 possible
    // tiles.
    for (int lat = -90; lat < 90; lat += 30) {
        for (int lon = -180; lon < 180; lon += 30) {
            const std::string tile = TileName(lat, lon);
            N3DWorldModel* models[2] = {nullptr, nullptr};
            for (int type = kTiledCoastlines; type < kDataTypeCount; ++type) {
                if (!index.HasEntry(type, tile))
                    continue;
                // Types up to kTiledAdministrative go to layer 1 and the later ones to layer 2, so
                // one tile can have a container in each. A container is made at its first data
                // type, and a tile without entries gets none.
                const int layer = type <= kTiledAdministrative ? 0 : 1;
                if (!models[layer]) {
                    auto model = std::make_unique<N3DWorldModel>(8, 0, 0, tile);
                    // Stays valid after the move, because only the ownership passes to the layer.
                    models[layer] = model.get();
                    layers[layer]->AddModel(std::move(model));
                }
                // The name is what LoadTileData later turns back into the data type.
                models[layer]->AddGroup(std::make_unique<N3DModelGroup>(TypeName(type)));
            }
            for (N3DWorldModel* m : models) {
                if (!m)
                    continue;
                // The corners in order around the tile: for (30, 0) they are (30, 0), (30, 30),
                // (60, 30) and (60, 0).
                for (auto [la, lo] : {std::pair{lat, lon}, {lat, lon + 30}, {lat + 30, lon + 30}, {lat + 30, lon}}) {
                    double x, y, z;
                    GeodeticToWorld(la, lo, 0, x, y, z);
                    m->AddVertex(x, y, z, 0, 0);
                }
                // The box has to be built while the corners are there. They are then cleared, so
                // the container is culled by its box but has no vertices to draw, and type 1 makes
                // Transform load its data.
                m->BuildBoundingModel(nullptr, false);
                m->ClearVertices();
                m->SetType(1);
                m->SetDrawFlags(0, 0, 0);
            }
        }
    }
}

int N3DWorldScene::TileCount(int layer) const {
    const N3DModelGroup* g = FindGroup(layer == 1 ? kTiledLayer1Group : kTiledLayer2Group);
    return g ? g->GetCount() : 0;
}

// Cut to whole pixels; the mask and NWorldMap::ScreenToWorld both use this value, so the drawn
// edge and the mouse's edge agree.
int N3DWorldScene::GetGlobeRadius(const N3DView& view) { return static_cast<int>(kEarthRadius * view.GetZoom()); }

void N3DWorldScene::SetDecimation(const char* group, int32_t step) {
    if (N3DModelGroup* g = FindGroup(group))
        g->ForEachModel([&](N3DModel& m) {
            if (auto* w = dynamic_cast<N3DWorldModel*>(&m))
                w->SetDecimation(step);
        });
}

void N3DWorldScene::UnloadNearData() {
    for (const char* name : {kCoastlinesGroup, kLakesGroup})
        if (N3DModelGroup* g = FindGroup(name)) {
            g->Clear();
            g->SetVisible(0);
        }
}

// Adds to the groups, so it relies on UnloadNearData having emptied them. The step of 20 holds
// only until SetZoomLevel sets the level's own.
void N3DWorldScene::LoadNearData(N3DGobFile& reader) {
    if (N3DModelGroup* g = FindGroup(kCoastlinesGroup)) {
        vLoadWorldType(reader, kRoughCoastlines, *g, false);
        SetCoastlineDecimation(20);
        g->SetVisible(1);
    }
    if (N3DModelGroup* g = FindGroup(kLakesGroup)) {
        vLoadWorldType(reader, kRoughLakes, *g, false);
        g->SetVisible(1);
    }
}

void N3DWorldScene::Draw(NGraphSys* surface, const N3DView* view) {
    if (!surface || !view || !GetFirst())
        return;
    // Done before the groups are drawn, so that they all use the same current rotation.
    const_cast<N3DView*>(view)->UpdateRotation();
    surface->SetFillColor(kBlack);
    surface->FillViewport(view->GetViewport());
    for (N3DModelGroup* g = GetFirst(); g; g = g->GetNext())
        if (g->IsVisible())
            g->Draw(*surface, *view);
    MaskOutsideGlobe(*surface, *view);
    surface->Flush();
}

void N3DWorldScene::MaskOutsideGlobe(NGraphSys& s, const N3DView& view) const {
    const int width = view.GetWidth(), height = view.GetHeight();
    const int diagonal = static_cast<int>(std::sqrt(double(width) * width + double(height) * height) / 2);
    const int r = GetGlobeRadius(view), cx = view.GetCenterX(), cy = view.GetCenterY();
    // When half the diagonal is shorter than the radius, the disc covers the whole viewport. For
    // 300 x 300 half the diagonal is 212, so from radius 213 on there is nothing to mask.
    if (diagonal < r)
        return;
    const NColor pen = s.GetPenColor(), fill = s.GetFillColor();
    s.SetPenColor(kBlack);
    s.SetFillColor(kBlack);
    auto fillRect = [&](int l, int t, int rr, int b) { s.FillViewport({{}, {l, t, rr, b}}); };
    // With centre (150, 150), radius 100 and a 300 x 300 viewport, the bands are rows 0 to 50 and
    // 250 to 300 at full width, then columns 0 to 50 and 250 to 300 between them. What remains is
    // the square around the disc.
    if (r < cy) {
        fillRect(0, 0, width, cy - r);
        fillRect(0, cy + r, width, height);
    }
    if (r < cx) {
        fillRect(0, cy - r, cx - r, cy + r);
        fillRect(cx + r, cy - r, width, cy + r);
    }
    // The corners between the disc and its square, row by row (midpoint circle).
    auto outward = [&](int x, int y) {
        s.Line(cx + x, y, cx + r, y);
        s.Line(cx - x, y, cx - r - 1, y);
    };
    // Walks one eighth of the circle, from the top to the diagonal, and mirrors it into four rows
    // per step. The sign of d tells whether y stays or drops by one: radius 100 starts at d =
    // -197, so the first step keeps y at 100 and makes d -191. Both updates need x and y from
    // before they change.
    int x = 0, y = r, d = 3 - 2 * r;
    while (y >= x) {
        outward(x, cy + y);
        outward(x, cy - y);
        outward(y, cy + x);
        outward(y, cy - x);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    // Gives the surface back the pen and fill colours it had before the mask.
    s.SetPenColor(pen);
    s.SetFillColor(fill);
}

}  // namespace worldmap
