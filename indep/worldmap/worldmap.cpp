/*
 * Connects the view, the scene and the data file reader: mouse positions become points on the
 * globe or rotations of the view, and the zoom becomes a level of detail for the scene.
 * Construction opens the file, loads the rough data and then applies the level for the view's
 * starting zoom. Dragging and centring change only the view, while ZoomStep also runs
 * SetZoomLevel. detailed_ records which set of data is in use, so the rough data are swapped only
 * when the level crosses over. BeginDrag has to come before DragRotate, which measures from the
 * last stored position.
 */
#include "indep/worldmap/worldmap.h"

#include <cmath>
#include <new>
#include <utility>

#include "classlib/base/ncexception.h"
#include "classlib/graphics/3d/n3dutil.h"
#include "indep/worldmap/worldmodel.h"
#include "indep/worldmap/worldview.h"

NXWorldMap::NXWorldMap(int code, const char* source, int line, const char* date, const char* time)
    : NCException(code, source, line, date, time, Text(code)) {}

const char* NXWorldMap::Text(int code) {
    switch (code) {
    case 19500: return "NWorldMap: Error creating a new world map scene.";
    case 19501: return "NWorldMap: Error creating a new N3DView object.";
    case 19502: return "NWorldMap: Error creating a new N3DModel.";
    default: return nullptr;
    }
}

namespace worldmap {

namespace {

// A part of the map, or NXWorldMap `code` when there is no memory for it.
template <class T, class... Args>
std::unique_ptr<T> MakePart(int code, Args&&... args) {
    // Only a failed allocation is turned into the map's own exception; whatever else the part's
    // constructor throws passes through unchanged.
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        NC_THROW(NXWorldMap, code);
    }
}

}  // namespace

// The scene opens the same file by itself to find its tiles and stays silent when that fails; the
// reader's Open in the body is what reports an unreadable file.
NWorldMap::NWorldMap(const N3DViewport& viewport, const std::filesystem::path& worldFile)
    : view_(MakePart<N3DView>(19501, N3DPoint(0, 0, -75), N3DPoint(0, 0, 0), 0, 75.0, 1.0, 12.0, viewport)),
      scene_(MakePart<N3DWorldScene>(19500, "3D World Scene", worldFile)), reader_(std::make_unique<N3DGobFile>()) {
    view_->SetOrientation({-M_PI / 2, 0, 0});
    if (GobError e = reader_->Open(worldFile); e != kGobOk)
        throw NCException(e, __FILE__, __LINE__, __DATE__, __TIME__, "The world data file cannot be read.");
    LoadBaseData();
    // Comes after the load because it recolours the models that are there, and its level replaces
    // the coastline step of 20 set by LoadBaseData.
    SetZoomLevel(view_->GetZoom());
}

// The tile source is a single pointer shared by the world models. It is cleared before reader_ is
// destroyed, so no model is left with a dangling reader.
NWorldMap::~NWorldMap() { N3DWorldModel::SetTileSource(nullptr); }

void NWorldMap::LoadBaseData() {
    N3DWorldModel::SetTileSource(reader_.get());
    if (N3DModelGroup* g = scene_->FindGroup(kCoastlinesGroup)) {
        vLoadWorldType(*reader_, kRoughCoastlines, *g, true);
        scene_->SetCoastlineDecimation(20);
    }
    if (N3DModelGroup* g = scene_->FindGroup(kLakesGroup))
        vLoadWorldType(*reader_, kRoughLakes, *g, true);
    if (N3DModelGroup* g = scene_->FindGroup(kMajorCitiesGroup))
        vLoadWorldType(*reader_, kRoughMajorCities, *g, true);
}

void NWorldMap::Draw(NGraphSys& surface) { scene_->Draw(&surface, view_.get()); }

void NWorldMap::SetViewport(const N3DViewport& viewport) { view_->SetViewport(viewport); }

// Data are swapped first, then steps and colours are set, because LoadNearData creates new models
// that carry the colours of their records. Going from zoom 500 to 500.001 unloads the rough
// coastlines and lakes once; further zooming in changes only the tiled step.
void NWorldMap::SetZoomLevel(double zoom) {
    const LevelOfDetail level = LevelFor(zoom);
    if (level.detailed) {
        if (!detailed_) {
            scene_->UnloadNearData();
            detailed_ = true;
        }
        scene_->SetTiledDecimation(level.tiledStep);
    } else {
        if (detailed_) {
            scene_->LoadNearData(*reader_);
            detailed_ = false;
        }
        scene_->SetCoastlineDecimation(level.coastlineStep);
    }
    if (N3DModelGroup* ocean = scene_->FindGroup(kOceanGroup); ocean && ocean->GetFirst())
        ocean->GetFirst()->SetAreaColor(Colour(level.water));
    if (N3DModelGroup* lakes = scene_->FindGroup(kLakesGroup))
        lakes->ForEachModel([&](N3DModel& m) { m.SetColor(Colour(level.water)); });
    // At the detailed level UnloadNearData has emptied this group, so there is nothing to colour.
    if (!level.detailed)
        if (N3DModelGroup* coast = scene_->FindGroup(kCoastlinesGroup))
            coast->ForEachModel([&](N3DModel& m) { m.SetColor(Colour(level.coastline)); });
    if (N3DModelGroup* cities = scene_->FindGroup(kMajorCitiesGroup))
        cities->SetVisible(level.majorCities ? 1 : 0);
}

bool NWorldMap::ScreenToWorld(int x, int y, N3DPoint& world, bool applyRotation) const {
    const N3DPoint& o = view_->GetOrientation();
    // Without applyRotation a null pointer is passed on, and the point stays in the unrotated axes
    // of the view. `world` is left untouched when the position is off the disc.
    const ViewAngles angles{o.x, o.y, o.z};
    double w[3];
    if (!worldmap::ScreenToWorld(x, y, view_->GetCenterX(), view_->GetCenterY(),
                                 N3DWorldScene::GetGlobeRadius(*view_), applyRotation ? &angles : nullptr, w))
        return false;
    world = N3DPoint(w[0], w[1], w[2]);
    return true;
}

bool NWorldMap::ScreenToGeodetic(int x, int y, double& latDeg, double& lonDeg) const {
    N3DPoint p;
    if (!ScreenToWorld(x, y, p, true))
        return false;
    const double w[3] = {p.x, p.y, p.z};
    WorldToGeodetic(w, latDeg, lonDeg);
    return true;
}

void NWorldMap::BeginDrag(int x, int y) {
    lastX_ = x;
    lastY_ = y;
}

void NWorldMap::DragRotate(int x, int y) {
    double aboutX = 0, aboutZ = 0;
    DragIncrement(x - lastX_, y - lastY_, view_->GetZoom(), aboutX, aboutZ);
    view_->Rotate(aboutX, 0, aboutZ);
    // Makes this position the start of the next move, so each call turns by the latest movement
    // and not by the whole drag again.
    BeginDrag(x, y);
}

void NWorldMap::CentreOn(int x, int y) {
    double pLat, pLon, cLat, cLon;
    // Both points have to lie on the disc, otherwise the view stays as it is.
    if (!ScreenToGeodetic(x, y, pLat, pLon) ||
        !ScreenToGeodetic(view_->GetCenterX(), view_->GetCenterY(), cLat, cLon))
        return;
    // A click at 40° N, 40° E with the centre at 10° N, 10° E turns +30° about X and -30° about Z.
    // Across the date line, centre 170° and click -170° give 340°, which is the same turn as -20°.
    view_->Rotate(-(cLat - pLat) * M_PI / 180, 0, (cLon - pLon) * M_PI / 180);
}

void NWorldMap::ZoomStep(bool in) {
    view_->SetZoom(worldmap::ZoomStep(view_->GetZoom(), in));
    // Reads the zoom back from the view, so the level follows the value the view holds and not the
    // one requested.
    SetZoomLevel(view_->GetZoom());
}

}  // namespace worldmap
