/*
 * Builds 3-D models from the data file's records and draws their polylines on the globe. Transform
 * works out each retained vertex's screen point and whether it faces the viewer, and the Draw
 * methods read those results, so it has to run before them. They all apply the same IsRetained
 * test, since Transform leaves skipped vertices with old values. For a model of type 1 with a
 * bounding model, Transform also loads the child groups' data through the shared g_tileSource, or
 * drops them once the model is out of view.
 */
#include "indep/worldmap/worldmodel.h"

#include <algorithm>
#include <cmath>

#include "classlib/graphics/3d/n3dview.h"
#include "indep/worldmap/worldview.h"

namespace worldmap {

namespace {

N3DGobFile* g_tileSource = nullptr;

// A tile's group of a data type: the zoom above which its data are loaded.
constexpr double kThreshold[kDataTypeCount] = {0, 0, 150, 500, 100, 300, 3000, 15000, 5000, 2000};

}  // namespace

// The lowest byte is red: 0xC76040 gives red 0x40, green 0x60 and blue 0xC7.
NColor Colour(uint32_t colorRef) {
    return {static_cast<uint8_t>(colorRef & 0xFF), static_cast<uint8_t>((colorRef >> 8) & 0xFF),
            static_cast<uint8_t>((colorRef >> 16) & 0xFF)};
}

namespace {

int TypeOfGroup(const std::string& name) {
    for (int t = 0; t < kDataTypeCount; ++t)
        if (name == TypeName(t))
            return t;
    // LoadTileData leaves a group with such a name alone.
    return -1;
}

void Style(N3DModel& model, const GobModel& record) {
    model.SetPointColor(Colour(record.pointColour));
    model.SetLineColor(Colour(record.lineColour));
    model.SetAreaColor(Colour(record.faceColour));
    model.SetDrawFlags(record.flags & kDrawPoints ? 1 : 0, record.flags & kDrawLines ? 1 : 0,
                       record.flags & kDrawFaces ? 1 : 0);
    model.ShowLabels(record.flags & kDrawLabels ? 1 : 0);
    // Kept only by a model that already has its box, which a model being read has not.
    model.ShowBoundingModel(record.flags & kDrawSubModel ? 1 : 0);
    model.SetPolylineMode(record.flags & kPolylineMode ? 1 : 0);
    model.SetClosed(record.flags & kClosedPolylines ? 1 : 0);
    // N3DWorldModel::Transform compares this type with 1 to decide whether a model loads and drops
    // tile data.
    model.SetType(record.typeCode);
}

}  // namespace

N3DWorldModel::N3DWorldModel(int32_t points, int32_t edges, int32_t faces, const std::string& name)
    : N3DOriginSphereModel(points, edges, faces, name) {
    kind = kKindWorld;
    shading = 0;  // world models are drawn flat
}

void N3DWorldModel::SetTileSource(N3DGobFile* reader) { g_tileSource = reader; }

void N3DWorldModel::SetDecimation(int32_t step) {
    // At least 1, because IsRetained divides by the step.
    step_ = std::max(step, 1);
    if (N3DModelGroup* coast = FindGroup(TypeName(kTiledCoastlines))) {
        coast->ForEachModel([&](N3DModel& m) {
            // Plain sphere models in the group fail the cast and keep all their vertices.
            if (auto* w = dynamic_cast<N3DWorldModel*>(&m))
                w->SetDecimation(step_);
        });
    }
}

// With 10 vertices and step 4 the indices 9, 5 and 1 stay, along with the run starts and kind-9
// vertices. Counting from the end keeps the last vertex at whatever step, and keeping the run
// starts stops two polylines from being joined. The index must be below the vertex count.
bool N3DWorldModel::IsRetained(size_t index) const {
    const N3DVertex& v = vertices[index];
    const size_t fromLast = vertices.size() - 1 - index;
    return fromLast % static_cast<size_t>(step_) == 0 || v.penDown == 0 || v.attribute == 9;
}

void N3DWorldModel::DropTileData() {
    // Only the contents go; the named groups stay, as LoadTileData needs them to know which types
    // the tile has.
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext())
        g->Clear();
}

// Brings each child group in line with the zoom: cleared at or below its threshold, loaded above
// it if still empty. Transform calls this each time the tile is on screen, so a group that already
// has models has to be passed over quickly.
void N3DWorldModel::LoadTileData(double zoom) {
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext()) {
        const int type = TypeOfGroup(g->GetName());
        if (type < 0)
            continue;
        // The threshold itself still counts as too far: a type with 500 is dropped at 500 and
        // loaded at 500.001, the same boundary that LevelFor uses.
        if (zoom <= kThreshold[type]) {
            g->Clear();
            continue;
        }
        // A group that stayed empty after a failed load is tried again at the next Transform.
        if (g->GetCount() > 0 || !g_tileSource)
            continue;
        std::optional<std::vector<GobModel>> records;
        if (g_tileSource->LoadTileType(type, name, records) != kGobOk || !records)
            continue;
        // Boundaries are drawn whole: their polylines are not decimated.
        const bool plain = type == kTiledPolitical || type == kTiledAdministrative;
        for (const GobModel& record : *records) {
            std::unique_ptr<N3DModel> model = MakeWorldModel(record, plain);
            // Gives the model the box that Transform uses for culling; it has to be built before
            // ownership moves to the group.
            model->BuildBoundingModel(nullptr, true);
            g->AddModel(std::move(model));
        }
        g->ForEachModel([&](N3DModel& m) {
            if (type == kTiledCoastlines) {
                // Models loaded later than the last SetDecimation call have missed it, so they get
                // their step from the current zoom here.
                if (auto* w = dynamic_cast<N3DWorldModel*>(&m))
                    w->SetDecimation(FarDecimationStep(zoom));
            } else if (type == kTiledLabels) {
                // Red 0, green 0x90 and blue 0x45, replacing the colours that Style took from the
                // record.
                m.SetColor(Colour(0x459000));
                if (auto* labels = dynamic_cast<N3DOSPtSeriesModel*>(&m)) {
                    labels->SetLabelBold(1);
                    labels->SetLabelFontSize(12);
                    labels->SetSymbol(-1);
                }
            }
        });
    }
}

// Culls by the bounding model first, then projects the retained vertices and marks those on the
// near side. A tile that fails either culling test drops its data at once, so memory holds detail
// only for tiles in view.
void N3DWorldModel::Transform(const N3DView& view) {
    inView = 0;
    const N3DPoint e = view.GetPosition() - reference;
    const double eLength = e.Length();
    const bool tile = type == 1;
    if (boundingModel) {
        boundingModel->Transform(view);
        if (!boundingModel->IsInView()) {
            if (tile)
                DropTileData();
            return;
        }
        // A tile container has no vertices of its own, so the loop below could not set this for
        // it.
        inView = 1;
        const auto& pts = boundingModel->GetScreenPoints();
        if (!pts.empty()) {
            auto [minX, maxX] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.x < b.x; });
            auto [minY, maxY] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.y < b.y; });
            // The box is off screen only when it lies wholly beyond one side; a box that just
            // touches the edge still counts as in view.
            if (maxX->x < 0 || minX->x > view.GetWidth() || maxY->y < 0 || minY->y > view.GetHeight()) {
                inView = 0;
                if (tile)
                    DropTileData();
                return;
            }
        }
        // Runs after both culling tests, so the file is not read for tiles off the screen.
        if (tile)
            LoadTileData(view.GetZoom());
    }
    angles.resize(vertices.size());
    screen.resize(vertices.size());
    const auto focal = static_cast<int32_t>(view.GetFocalFactor());
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsRetained(i))
            continue;
        const N3DPoint r = RotateVertex(vertices[i], view.GetCosines(), view.GetSines());
        const double denominator = r.Length() * eLength;
        // Rounding can push the cosine slightly beyond 1, for which acos gives NaN, hence the
        // clamp. A zero length counts as angle 0 and so as visible.
        const double angle = denominator == 0 ? 0 : std::acos(std::clamp(r.Dot(e) / denominator, -1.0, 1.0));
        angles[i] = angle;
        // A vertex exactly 90° from the viewing direction is already hidden.
        vertices[i].visible = angle < M_PI / 2 ? 1 : 0;
        if (vertices[i].visible)
            inView = 1;
        Project(r, screen[i], view.GetProjectionMode(), view.GetPosition(), focal, view.GetCenterX(),
                view.GetCenterY(), view.GetZoom());
    }
}

void N3DWorldModel::DrawVertices(NGraphSys& s, const N3DView&) {
    for (size_t i = 0; i < vertices.size(); ++i)
        if (IsRetained(i) && vertices[i].visible) {
            const NPoint p = ScreenAt(i);
            s.SetPixel(p.x, p.y, pointColor);
        }
}

void N3DWorldModel::DrawLines(NGraphSys& s, const N3DView& view) {
    if (!polylineMode) {
        N3DModel::DrawLines(s, view);
        return;
    }
    // An invisible vertex lifts the pen; with the closed flag each run goes
    // back to its own first vertex.
    s.SetPenColor(lineColor);
    bool penDown = false, anyRun = false;
    NPoint runStart;
    auto closeRun = [&] {
        if (closedRuns && anyRun)
            s.LineTo(runStart.x, runStart.y);
    };
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsRetained(i))
            continue;
        if (!vertices[i].visible) {
            // The next visible vertex then starts a new run even if it is marked as connected, so
            // no line crosses the hidden side. For visible, visible, hidden, visible the calls are
            // MoveTo, LineTo, MoveTo, with a LineTo back to the first vertex before the second
            // MoveTo when runs are closed.
            penDown = false;
            continue;
        }
        const NPoint p = ScreenAt(i);
        if (penDown && vertices[i].penDown) {
            s.LineTo(p.x, p.y);
            continue;
        }
        // Has to come before MoveTo and before runStart changes, as it draws from the old run's
        // end to its start. For the first run it does nothing.
        closeRun();
        s.MoveTo(p.x, p.y);
        runStart = p;
        penDown = anyRun = true;
    }
    closeRun();
}

void N3DWorldModel::DrawFaces(NGraphSys& s, const N3DView& view) {
    s.SetPenColor(areaColor);
    s.SetFillColor(areaColor);
    // Sets screenRadius, which is read on the next line.
    ComputeScreenRadius(view);
    const auto radius = static_cast<int32_t>(screenRadius);
    const int32_t cx = view.GetCenterX(), cy = view.GetCenterY();
    // Adds the radius to an offset on the side it already lies. With centre 150 and radius 100, a
    // hidden vertex at (130, 190) has offsets -20 and 40, which become -120 and 140, so it moves
    // to (30, 290), well outside the disc.
    auto away = [radius](int32_t d) { return d > 0 ? d + radius : d < 0 ? d - radius : 0; };
    std::vector<NPoint> run;
    bool runVisible = false;
    auto fill = [&] {
        // Runs that are wholly on the far side, or have fewer than three points, are not filled.
        if (runVisible && run.size() > 2)
            s.Polygon(run.data(), static_cast<int32_t>(run.size()) - 1);
        run.clear();
        runVisible = false;
    };
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsRetained(i))
            continue;
        // A run start first fills the run collected so far, then opens the new one with this
        // vertex; the last run is filled after the loop.
        if (vertices[i].penDown == 0)
            fill();
        NPoint p = ScreenAt(i);
        if (vertices[i].visible) {
            runVisible = true;
        } else {
            p.x = cx + away(p.x - cx);
            p.y = cy - away(cy - p.y);
        }
        run.push_back(p);
    }
    fill();
}

void N3DWorldModel::DrawLabels(NGraphSys& s) {
    constexpr NColor kWhite{255, 255, 255}, kLightRed{255, 0, 0};
    s.SetFillStyle(NGraphSys::kHollow);
    auto number = [&](size_t i, NColor colour) {
        const NPoint p = ScreenAt(i);
        s.SetTextColor(colour);
        s.TextOut(p.x, p.y, std::to_string(i));
    };
    for (size_t i = 0; i < vertices.size(); ++i)
        if (IsRetained(i) && vertices[i].visible)
            number(i, vertices[i].penDown ? kWhite : kLightRed);
    // Starts again on top, so a run's first number is never hidden by its neighbours'.
    for (size_t i = 0; i < vertices.size(); ++i)
        if (IsRetained(i) && vertices[i].visible && vertices[i].penDown == 0)
            number(i, kLightRed);
    // The fill style belongs to the surface, which other models draw on too, so it does not stay
    // hollow.
    s.SetFillStyle(NGraphSys::kSolid);
}

// Builds the model with its points, applies the record's style and then adds the child groups
// through vAddWorldModels, which calls back here for each child record. A record without points
// still gives a model, sized for one point.
std::unique_ptr<N3DModel> MakeWorldModel(const GobModel& record, bool plainPolylines) {
    const auto count = static_cast<int32_t>(record.points.size());
    std::unique_ptr<N3DModel> model;
    if (record.typeCode == 2) {
        auto series = std::make_unique<N3DOSPtSeriesModel>(std::max(count, 1), record.name);
        for (size_t i = 0; i < record.points.size(); ++i) {
            const GobPoint& p = record.points[i];
            // There may be fewer labels than points; the points left over get an empty text.
            series->AddPoint(p.x, p.y, p.z, i < record.labels.size() ? record.labels[i] : std::string());
        }
        series->SetSymbol(8);
        model = std::move(series);
    } else {
        std::unique_ptr<N3DOriginSphereModel> world;
        if (plainPolylines && record.typeCode == 1)
            world = std::make_unique<N3DOriginSphereModel>(std::max(count, 1), 0, 0, record.name);
        else
            world = std::make_unique<N3DWorldModel>(std::max(count, 1), 0, 0, record.name);
        for (const GobPoint& p : record.points)
            world->AddVertex(p.x, p.y, p.z, p.connect, p.kind);
        model = std::move(world);
    }
    Style(*model, record);
    for (const GobGroup& child : record.children) {
        auto group = std::make_unique<N3DModelGroup>(child.name);
        // plainPolylines is not handed down, so child records of type code 1 become world models
        // that can be decimated.
        vAddWorldModels(*group, child.models);
        model->AddGroup(std::move(group));
    }
    return model;
}

// Appends in record order and does not clear the group, so loading twice would double the models.
void vAddWorldModels(N3DModelGroup& group, const std::vector<GobModel>& records) {
    for (const GobModel& record : records)
        group.AddModel(MakeWorldModel(record));
}

}  // namespace worldmap
