/*
 * Stores points, lines and triangles, projects them onto the screen and paints them, alone or in
 * named groups. Data enters through the Add methods, Transform writes one screen position for each
 * vertex, and the Draw methods read those positions, so Transform has to run again before Draw
 * when the view or the vertices change. A group does both steps for its shown models, while Draw
 * on a single model leaves that model's own Transform to the caller. Bounding boxes are models
 * too, used for extents and for skipping globe models that are out of sight.
 */
#include "classlib/graphics/3d/n3dmodel.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <istream>

#include "classlib/graphics/3d/n3dexcept.h"
#include "classlib/graphics/3d/n3dutil.h"
#include "classlib/graphics/3d/n3dview.h"

std::ostream& operator<<(std::ostream& out, const N3DPoint& p) {
    return out << '[' << p.x << ',' << p.y << ',' << p.z << ']';
}

// Expects three numbers parted by white space, without the brackets and commas that the output
// operator writes.
std::istream& operator>>(std::istream& in, N3DPoint& p) { return in >> p.x >> p.y >> p.z; }

namespace {

std::string Bounded(const std::string& text) { return text.substr(0, kN3DNameLength); }

}  // namespace

N3DModel::N3DModel(int32_t vertexCapacity, int32_t lineCapacity, int32_t faceCapacity, const std::string& name)
    : vertexCapacity(std::max(0, vertexCapacity)), lineCapacity(std::max(0, lineCapacity)),
      faceCapacity(std::max(0, faceCapacity)), name(Bounded(name)) {
    // The members are meant here, not the parameters of the same name: a negative parameter would
    // turn into a huge size_t and make reserve throw.
    vertices.reserve(this->vertexCapacity);
    screen.reserve(this->vertexCapacity);
}

// Each follower loses its own next before it is destroyed, so its destructor finds nothing to do
// and a long chain causes no deep recursion.
N3DModel::~N3DModel() {
    // The chain after this model goes with it, unlinked one by one.
    while (next)
        next = std::move(next->next);
}

int N3DModel::AddVertex(double x, double y, double z, uint8_t penDown, uint8_t attribute) {
    if (static_cast<int32_t>(vertices.size()) >= vertexCapacity)
        return 0;
    vertices.push_back({x, y, z, 1, penDown, attribute});
    // Grows together with vertices, so that an index valid in one list is valid in the other.
    screen.emplace_back();
    return 1;
}

// The indices are stored unchecked, so a line may be added before its vertices; DrawLines skips it
// while an index is out of range.
int N3DModel::AddLine(int32_t a, int32_t b) {
    if (static_cast<int32_t>(lines.size()) >= lineCapacity)
        return 0;
    lines.push_back({a, b});
    return 1;
}

int N3DModel::AddFace(int32_t a, int32_t b, int32_t c, NColor colour) {
    if (static_cast<int32_t>(faces.size()) >= faceCapacity)
        return 0;
    faces.push_back({a, b, c, colour, {}});
    return 1;
}

void N3DModel::ClearVertices() {
    vertices.clear();
    screen.clear();
}
void N3DModel::ClearLines() { lines.clear(); }
void N3DModel::ClearFaces() { faces.clear(); }

void N3DModel::ClearGroups() {
    while (groups)
        groups = groups->TakeNext();
    groupCount = 0;
}

// Empties the groups but keeps them, so pointers from FindGroup stay valid while pointers to the
// models inside do not.
void N3DModel::ClearGroupModels() {
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext())
        g->Clear();
}

// After the swap the parameter holds the former followers, and returning it hands them to the
// caller. Ignoring the result destroys them.
std::unique_ptr<N3DModel> N3DModel::SetNext(std::unique_ptr<N3DModel> model) {
    std::swap(next, model);
    return model;
}

// A null group is ignored. A group that brings followers joins with its whole chain but adds only
// 1 to groupCount.
void N3DModel::AddGroup(std::unique_ptr<N3DModelGroup> group) {
    if (!group)
        return;
    if (groups)
        groups->AppendGroup(std::move(group));
    else
        groups = std::move(group);
    ++groupCount;
}

N3DModelGroup* N3DModel::FindGroup(const std::string& wanted) const {
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext())
        if (g->GetName() == wanted)
            return g;
    return nullptr;
}

// Turns the vertex about the reference point, first around z, then y, then x; c and s hold the
// cosine and sine for each axis. Each step uses the results of the one before, so the order
// matters. The reference is not added back. With the reference at 0, c.z = 0, s.z = 1 and no other
// turn, (1, 0, 0) becomes (0, 1, 0).
N3DPoint N3DModel::RotateVertex(const N3DVertex& v, const N3DPoint& c, const N3DPoint& s) const {
    double x = v.x - reference.x, y = v.y - reference.y, z = v.z - reference.z;
    double x1 = c.z * x - s.z * y, y1 = s.z * x + c.z * y;
    double x2 = c.y * x1 - s.y * z, z1 = s.y * x1 + c.y * z;
    double z2 = c.x * z1 - s.x * y1, y2 = s.x * z1 + c.x * y1;
    return {x2, y2, z2};
}

// Mode 0 is a parallel projection that only scales by zoom; any other mode is a perspective one
// that scales by focal over the depth d. For the point (1, 2, 0), the eye at (0, 0, 10), zoom 1
// and focal 100 the result is (cx - 10, cy + 20). A focal of -100 gives (cx + 10, cy - 20), on the
// same side as mode 0.
void N3DModel::Project(const N3DPoint& r, N3DScreenPoint& s, int mode, const N3DPoint& eye, int32_t focal,
                       int32_t cx, int32_t cy, double zoom) const {
    if (mode == 0) {
        s = {zoom * r.x + cx, cy - zoom * r.y};
        return;
    }
    double d = eye.z - r.z;
    if (d == 0) {
        // A point at the eye's depth has no image; it is put at the centre.
        s = {static_cast<double>(cx), static_cast<double>(cy)};
        return;
    }
    s = {cx + zoom * focal * (eye.x - r.x) / d, cy + zoom * focal * (r.y - eye.y) / d};
}

void N3DModel::Transform(const N3DView& view) {
    auto focal = static_cast<int32_t>(view.GetFocalFactor());
    for (size_t i = 0; i < vertices.size(); ++i)
        Project(RotateVertex(vertices[i], view.GetCosines(), view.GetSines()), screen[i], view.GetProjectionMode(),
                view.GetPosition(), focal, view.GetCenterX(), view.GetCenterY(), view.GetZoom());
    if (boundingModel)
        boundingModel->Transform(view);
}

// The casts cut towards zero: 3.9 becomes 3 and -0.9 becomes 0. The index is not checked, so
// callers must keep it in range.
NPoint N3DModel::ScreenAt(size_t i) const {
    return {static_cast<int32_t>(screen[i].x), static_cast<int32_t>(screen[i].y)};
}

// --- colours and flags ---

void N3DModel::SetColor(NColor c) {
    pointColor = lineColor = areaColor = c;
    // Faces carry their own colour, so they are overwritten too. Faces added later keep the colour
    // they are given.
    for (N3DFace& f : faces)
        f.colour = c;
    // Each child model repeats the call for its own groups, so nested groups are reached. The
    // bounding model is not among them and keeps its colour.
    ForEachGroupModel([c](N3DModel& m) { m.SetColor(c); });
}
void N3DModel::SetPointColor(NColor c) {
    pointColor = c;
    ForEachGroupModel([c](N3DModel& m) { m.SetPointColor(c); });
}
void N3DModel::SetLineColor(NColor c) {
    lineColor = c;
    ForEachGroupModel([c](N3DModel& m) { m.SetLineColor(c); });
}
void N3DModel::SetAreaColor(NColor c) {
    areaColor = c;
    ForEachGroupModel([c](N3DModel& m) { m.SetAreaColor(c); });
}
void N3DModel::SetDrawFlags(uint8_t v, uint8_t l, uint8_t f) {
    showVertices = v, showLines = l, showFaces = f;
    ForEachGroupModel([=](N3DModel& m) { m.SetDrawFlags(v, l, f); });
}
void N3DModel::ShowVertices(uint8_t on) {
    showVertices = on;
    ForEachGroupModel([on](N3DModel& m) { m.ShowVertices(on); });
}
void N3DModel::ShowLines(uint8_t on) {
    showLines = on;
    ForEachGroupModel([on](N3DModel& m) { m.ShowLines(on); });
}
void N3DModel::ShowFaces(uint8_t on) {
    showFaces = on;
    ForEachGroupModel([on](N3DModel& m) { m.ShowFaces(on); });
}
void N3DModel::ShowLabels(uint8_t on) {
    showLabels = on;
    ForEachGroupModel([on](N3DModel& m) { m.ShowLabels(on); });
}
void N3DModel::SetPolylineMode(uint8_t on) {
    polylineMode = on;
    ForEachGroupModel([on](N3DModel& m) { m.SetPolylineMode(on); });
}
void N3DModel::ShowBoundingModel(uint8_t on) {
    // Stays 0 without a box, so the box has to exist before this call. Child models get the
    // caller's value and decide by their own box.
    showBoundingModel = boundingModel ? on : 0;
    ForEachGroupModel([on](N3DModel& m) { m.ShowBoundingModel(on); });
}

// --- bounding model ---

N3DModel* N3DModel::CreateBoundingModel(const std::string& boundName) {
    boundingModel = std::make_unique<N3DModel>(8, 12, 12, boundName);
    return boundingModel.get();
}

// Once a box exists its corners answer for the model, so vertices added later do not count until
// the box is rebuilt or deleted. Without a box only the model's own vertices are measured, not its
// groups. If found comes back false, max and min are untouched.
void N3DModel::GetExtent(N3DPoint& max, N3DPoint& min, bool& found) const {
    if (boundingModel) {
        boundingModel->GetExtent(max, min, found);
        return;
    }
    found = false;
    for (const N3DVertex& v : vertices) {
        if (!found) {
            max = min = {v.x, v.y, v.z};
            found = true;
            continue;
        }
        max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
        min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
    }
}

// Groups are handled first, so that their models' extents come from fresh boxes. A null name means
// the model's own name; the fixed prefix takes 20 of the 31 characters, which leaves 11 for it.
void N3DModel::BuildBoundingModel(const std::string* givenName, bool includeGroups) {
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext())
        g->BuildBoundingModels(includeGroups);
    // The old box must go before GetExtent, which would otherwise return its corners instead of
    // measuring the vertices.
    boundingModel.reset();
    N3DPoint M, m;
    bool found = false;
    GetExtent(M, m, found);
    // The name may be longer than a model name: it keeps its first characters.
    N3DModel* b = CreateBoundingModel("Bounding Model for: " + (givenName ? *givenName : name));
    if (includeGroups) {
        N3DPoint gM, gm;
        for (N3DModelGroup* g = groups.get(); g; g = g->GetNext()) {
            // Starts false for each group, because the group's GetExtent widens the limits it is
            // given when the flag is already true.
            bool groupFound = false;
            g->GetExtent(gM, gm, groupFound);
            if (!groupFound)
                continue;
            if (found) {
                M = {std::max(M.x, gM.x), std::max(M.y, gM.y), std::max(M.z, gM.z)};
                m = {std::min(m.x, gm.x), std::min(m.y, gm.y), std::min(m.z, gm.z)};
            } else {
                M = gM, m = gm, found = true;
            }
        }
    }
    // The bits of i choose the corner, 4 for x, 2 for y and 1 for z, and a set bit takes the
    // maximum. Corner 5 is (M.x, m.y, M.z). Both tables below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        b->AddVertex((i & 4) ? M.x : m.x, (i & 2) ? M.y : m.y, (i & 1) ? M.z : m.z, 0, 0);
    // The two ends of an edge differ in exactly one bit: 7 and 3 differ in bit 4, so that edge
    // runs along x.
    const int32_t edges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {7, 3}, {7, 5}, {7, 6},
                                  {3, 2}, {3, 1}, {6, 2}, {6, 4}, {5, 4}, {5, 1}};
    for (const auto& e : edges)
        b->AddLine(e[0], e[1]);
    // Two successive rows cover one side of the box: 0, 1, 2 and 1, 2, 3 together fill the side at
    // minimum x.
    const struct {
        int32_t a, b, c;
        NColor colour;
    } faceList[12] = {
        {0, 1, 2, {0, 0, 0}},   {1, 2, 3, {16, 16, 16}}, {4, 5, 6, {0, 0, 128}},  {5, 6, 7, {0, 0, 160}},
        {0, 1, 4, {0, 128, 0}}, {4, 5, 1, {0, 160, 0}},  {0, 2, 4, {128, 128, 0}}, {4, 6, 2, {160, 160, 0}},
        {2, 3, 6, {0, 128, 0}}, {6, 7, 3, {0, 160, 0}},  {1, 3, 5, {0, 128, 0}},  {5, 7, 3, {0, 160, 0}},
    };
    for (const auto& f : faceList)
        b->AddFace(f.a, f.b, f.c, f.colour);
    b->SetDrawFlags(0, 1, 0);
    // The edges are in the line list. Polyline mode, on by default, would follow the vertices
    // instead, and their penDown of 0 would draw nothing.
    b->SetPolylineMode(0);
    b->SetColor({255, 255, 255});
}

// --- drawing ---

void N3DModel::Draw(NGraphSys& s, const N3DView& view) {
    // Leaving here skips the child groups and the box as well.
    if (!inView || !shown)
        return;
    NColor brush = s.GetFillColor(), pen = s.GetPenColor();
    // Later output covers earlier output, so the groups lie beneath this model's faces, lines,
    // points, labels and box, in that order.
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext())
        g->Draw(s, view);
    if (showFaces)
        DrawFaces(s, view);
    if (showLines)
        DrawLines(s, view);
    if (showVertices)
        DrawVertices(s, view);
    if (showLabels) {
        int32_t style = s.GetFillStyle();
        s.SetFillStyle(NGraphSys::kHollow);
        DrawLabels(s);
        // DrawLabels ends with the solid style, so the caller's style has to be set again here.
        s.SetFillStyle(style);
    }
    if (showBoundingModel && boundingModel)
        boundingModel->Draw(s, view);
    s.SetFillColor(brush);
    s.SetPenColor(pen);
}

void N3DModel::DrawVertices(NGraphSys& s, const N3DView&) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        NPoint p = ScreenAt(i);
        s.SetPixel(p.x, p.y, pointColor);
    }
}

void N3DModel::DrawLines(NGraphSys& s, const N3DView&) {
    s.SetPenColor(lineColor);
    if (polylineMode) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            NPoint p = ScreenAt(i);
            // With penDown set the line starts wherever the pen stands, so a polyline has to begin
            // with a vertex whose penDown is 0.
            if (vertices[i].penDown)
                s.LineTo(p.x, p.y);
            else
                s.MoveTo(p.x, p.y);
        }
        return;
    }
    for (const N3DLine& l : lines) {
        if (l.a < 0 || l.b < 0 || l.a >= GetPointCount() || l.b >= GetPointCount())
            continue;
        NPoint a = ScreenAt(l.a), b = ScreenAt(l.b);
        s.MoveTo(a.x, a.y);
        s.LineTo(b.x, b.y);
    }
}

// Splits the vertices into runs of visible points and, with closedRuns, joins the end of each run
// to its start. Five visible vertices with penDown 0, 1, 1, 0, 1 give: move to 0, line to 1, 2 and
// back to 0, move to 3, line to 4 and back to 3.
void N3DModel::DrawRuns(NGraphSys& s) {
    s.SetPenColor(lineColor);
    bool inRun = false, anyRun = false;
    NPoint runStart;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!vertices[i].visible) {
            inRun = false;
            continue;
        }
        NPoint p = ScreenAt(i);
        if (inRun && vertices[i].penDown) {
            s.LineTo(p.x, p.y);
            continue;
        }
        // The pen still stands on the last point of the previous run, so that run must be closed
        // before MoveTo starts the next.
        if (closedRuns && anyRun)
            s.LineTo(runStart.x, runStart.y);
        s.MoveTo(p.x, p.y);
        runStart = p;
        inRun = anyRun = true;
    }
    if (closedRuns && anyRun)
        s.LineTo(runStart.x, runStart.y);
}

void N3DModel::DrawFaces(NGraphSys& s, const N3DView&) {
    for (const N3DFace& f : faces) {
        if (std::max({f.a, f.b, f.c}) >= GetPointCount() || std::min({f.a, f.b, f.c}) < 0)
            continue;
        s.SetFillColor(f.colour);
        NPoint pts[3] = {ScreenAt(f.a), ScreenAt(f.b), ScreenAt(f.c)};
        // The number passed is one less than the points in the array: 2 for three here, as 3 goes
        // with four and 4 with five in the symbol drawing.
        s.Polygon(pts, 2);
    }
}

void N3DModel::DrawLabels(NGraphSys& s) {
    s.SetFillStyle(NGraphSys::kHollow);
    s.SetTextColor(pointColor);
    const size_t count = vertices.size();
    for (size_t i = 0; i < count; ++i) {
        if (!vertices[i].visible)
            continue;
        NPoint p = ScreenAt(i);
        // The numbers run backwards: of five vertices the first gets 4 and the last 0. Hidden
        // vertices still use up their number.
        s.TextOut(p.x, p.y, std::to_string(count - 1 - i));
    }
    s.SetFillStyle(NGraphSys::kSolid);
}

// --- group ---

N3DModelGroup::N3DModelGroup(const std::string& name) : name(name.substr(0, 255)) {}

N3DModelGroup::~N3DModelGroup() {
    first.reset();
    while (next)
        next = next->TakeNext();
}

// Appends through last without walking the chain. The model must come without followers of its
// own, because last would then not be the end of the chain and the next append would destroy them.
void N3DModelGroup::AddModel(std::unique_ptr<N3DModel> model) {
    if (!model)
        return;
    N3DModel* raw = model.get();
    if (first) {
        if (!last)
            NC_THROW(NX3DModelGroup, 19302);
        last->SetNext(std::move(model));
    } else {
        first = std::move(model);
    }
    last = current = raw;
    ++count;
}

// Cuts the link on both sides, so the returned model no longer owns what followed it. To remove B
// from A, B, C, B is detached with C behind it, then C is taken from B and hung onto A.
std::unique_ptr<N3DModel> N3DModelGroup::RemoveModel(N3DModel* model) {
    N3DModel* before = nullptr;
    for (N3DModel* m = first.get(); m; before = m, m = m->GetNext()) {
        if (m != model)
            continue;
        std::unique_ptr<N3DModel> taken;
        if (before) {
            taken = before->SetNext(nullptr);
            before->SetNext(taken->SetNext(nullptr));
        } else {
            taken = std::move(first);
            first = taken->SetNext(nullptr);
        }
        if (last == model)
            last = before;
        // Has to follow the update of last, or current could be left on the removed model. In an
        // emptied group both become null.
        if (current == model)
            current = last;
        --count;
        return taken;
    }
    return nullptr;
}

void N3DModelGroup::Clear() {
    first.reset();
    current = last = nullptr;
    count = 0;
}

void N3DModelGroup::Draw(NGraphSys& s, const N3DView& view) {
    if (!visible)
        return;
    ForEachModel([&](N3DModel& m) {
        if (m.IsShown()) {
            m.Transform(view);
            m.Draw(s, view);
        }
    });
}

// Widens the caller's limits when found is already true and starts from the first extent
// otherwise. Hidden models count too.
void N3DModelGroup::GetExtent(N3DPoint& max, N3DPoint& min, bool& found) const {
    for (N3DModel* m = first.get(); m; m = m->GetNext()) {
        N3DPoint M, mn;
        bool f = false;
        m->GetExtent(M, mn, f);
        if (!f)
            continue;
        if (!found) {
            max = M, min = mn, found = true;
            continue;
        }
        max = {std::max(max.x, M.x), std::max(max.y, M.y), std::max(max.z, M.z)};
        min = {std::min(min.x, mn.x), std::min(min.y, mn.y), std::min(min.z, mn.z)};
    }
}

void N3DModelGroup::BuildBoundingModels(bool includeGroups) {
    ForEachModel([&](N3DModel& m) { m.BuildBoundingModel(nullptr, includeGroups); });
}

void N3DModelGroup::AppendGroup(std::unique_ptr<N3DModelGroup> group) {
    N3DModelGroup* g = this;
    while (g->next)
        g = g->next.get();
    g->next = std::move(group);
}

// --- flat circle ---

N3DFlatCircle::N3DFlatCircle(int32_t, int32_t, int32_t x, int32_t y, const std::string& name)
    : N3DModel(1, 0, 0, name) {
    kind = kKindFlatCircle;
    // The single vertex uses the x that GeodeticToXYZ(0, 0, 0) yields. Its projected distance from
    // the view's centre becomes the radius in Draw.
    AddVertex(N3DUtilities::Default().GeodeticToXYZ(0, 0, 0).x, 0, 0, 0, 1);
    reference = {static_cast<double>(x), static_cast<double>(y), 0};
    SetDrawFlags(0, 0, 0);
}

// The vertex is projected without rotation, so turning the globe does not change the size of the
// disc.
void N3DFlatCircle::Transform(const N3DView& view) {
    if (vertices.empty())
        return;
    const N3DVertex& v = vertices[0];
    Project({v.x, v.y, v.z}, screen[0], view.GetProjectionMode(), view.GetPosition(),
            static_cast<int32_t>(view.GetFocalFactor()), view.GetCenterX(), view.GetCenterY(), view.GetZoom());
}

void N3DFlatCircle::Draw(NGraphSys& s, const N3DView& view) {
    if (!shown || screen.empty())
        return;
    int32_t cx = view.GetCenterX(), cy = view.GetCenterY();
    // Only the horizontal distance counts: a projected x of 350.7 with cx = 100 gives 250 + 1 =
    // 251.
    radius = std::abs(static_cast<int32_t>(screen[0].x - cx)) + 1;
    s.SetFillColor(areaColor);
    s.SetPenColor(areaColor);
    // If the centre is the middle of the viewport, no corner is farther away than about 1.42 times
    // the larger of cx and cy. A disc beyond twice that value covers everything, so a plain fill
    // replaces a huge ellipse.
    if (2 * std::max(cx, cy) >= radius)
        s.FillEllipse(cx - radius, cy - radius, cx + radius, cy + radius);
    else
        s.FillViewport({{}, {0, 0, view.GetWidth(), view.GetHeight()}});
}

// --- sphere ---

N3DOriginSphereModel::N3DOriginSphereModel(int32_t vertexCapacity, int32_t lineCapacity, int32_t faceCapacity,
                                           const std::string& name)
    : N3DModel(vertexCapacity, lineCapacity, faceCapacity, name) {
    kind = kKindSphere;
    angles.reserve(this->vertexCapacity);
}

N3DModel* N3DOriginSphereModel::CreateBoundingModel(const std::string& boundName) {
    boundingModel = std::make_unique<N3DOriginSphereModel>(8, 12, 12, boundName);
    return boundingModel.get();
}

// Scales the colour by a whole percentage cut from the cosine: at 60 degrees it is 50, and 255
// becomes 127. Transform marks only vertices below a right angle as visible, and the drawing
// methods shade only those, which keeps the percentage from 0 to 100.
NColor N3DOriginSphereModel::Shade(NColor c, double angle) {
    int s = static_cast<int>(std::cos(angle) * 100);
    return {static_cast<uint8_t>(c.red * s / 100), static_cast<uint8_t>(c.green * s / 100),
            static_cast<uint8_t>(c.blue * s / 100)};
}

// Measures the angle between each rotated vertex and the eye direction, and marks those below a
// right angle as visible. A bounding box, if present, is tested first. An early return leaves old
// angles and positions in place, which is harmless to Draw because inView is then 0.
void N3DOriginSphereModel::Transform(const N3DView& view) {
    inView = 0;
    N3DPoint e = view.GetPosition() - reference;
    double eLength = e.Length();
    if (boundingModel) {
        boundingModel->Transform(view);
        if (!boundingModel->IsInView())
            return;
        inView = 1;
        const auto& pts = boundingModel->GetScreenPoints();
        if (!pts.empty()) {
            auto [minX, maxX] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.x < b.x; });
            auto [minY, maxY] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.y < b.y; });
            const NRect& r = view.GetViewport().screen;
            if (static_cast<int32_t>(minX->x) > r.right || static_cast<int32_t>(maxX->x) < 0 ||
                static_cast<int32_t>(minY->y) > r.bottom || static_cast<int32_t>(maxY->y) < 0) {
                inView = 0;
                return;
            }
        }
    }
    angles.resize(vertices.size());
    auto focal = static_cast<int32_t>(view.GetFocalFactor());
    for (size_t i = 0; i < vertices.size(); ++i) {
        N3DPoint r = RotateVertex(vertices[i], view.GetCosines(), view.GetSines());
        double denominator = r.Length() * eLength;
        // Rounding can push the quotient just past 1, where acos yields NaN, so it is clamped. For
        // r = (0, 3, 4) and e = (0, 0, 10) it is 40 / 50 = 0.8, about 37 degrees, and the vertex
        // is visible. A zero length counts as angle 0.
        double angle = denominator == 0 ? 0 : std::acos(std::clamp(r.Dot(e) / denominator, -1.0, 1.0));
        angles[i] = angle;
        vertices[i].visible = angle < M_PI / 2 ? 1 : 0;
        if (vertices[i].visible)
            inView = 1;
        Project(r, screen[i], view.GetProjectionMode(), view.GetPosition(), focal, view.GetCenterX(),
                view.GetCenterY(), view.GetZoom());
    }
}

// Projects one surface point without the centre offsets, since only its distance is wanted.
// Transform does not call this, so it has to be repeated when the view changes.
void N3DOriginSphereModel::ComputeScreenRadius(const N3DView& view) {
    N3DPoint p = N3DUtilities::Default().GeodeticToXYZ(0, 0, 0);
    double k = view.GetZoom(), f = view.GetFocalFactor(), rx, ry;
    if (view.GetProjectionMode() != 0) {
        double d = view.GetPosition().z - p.z;
        rx = d == 0 ? 0 : -p.x * k * f / d;
        ry = d == 0 ? 0 : p.y * k * f / d;
    } else {
        rx = k * p.x;
        ry = -p.y * k;
    }
    screenRadius = std::sqrt(rx * rx + ry * ry);
}

void N3DOriginSphereModel::DrawVertices(NGraphSys& s, const N3DView&) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!vertices[i].visible)
            continue;
        NPoint p = ScreenAt(i);
        s.SetPixel(p.x, p.y, shading && i < angles.size() ? Shade(pointColor, angles[i]) : pointColor);
    }
}

void N3DOriginSphereModel::DrawLines(NGraphSys& s, const N3DView& view) {
    if (!polylineMode) {
        N3DModel::DrawLines(s, view);
        return;
    }
    s.SetPenColor(lineColor);
    bool inRun = false;
    NPoint previous;
    double previousAngle = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // A hidden vertex ends the run, so the next visible one starts afresh even if its penDown
        // is set.
        if (!vertices[i].visible) {
            inRun = false;
            continue;
        }
        NPoint p = ScreenAt(i);
        double angle = i < angles.size() ? angles[i] : 0;
        if (inRun && vertices[i].penDown) {
            if (shading)
                DrawShadedLine(s, previous.x, previous.y, p.x, p.y, Shade(lineColor, previousAngle),
                               Shade(lineColor, angle));
            else
                s.LineTo(p.x, p.y);
        } else if (!shading) {
            // DrawShadedLine is given both end points, so only plain lines need the pen moved.
            s.MoveTo(p.x, p.y);
        }
        previous = p;
        previousAngle = angle;
        inRun = true;
    }
}

void N3DOriginSphereModel::DrawShadedLine(NGraphSys& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, NColor start,
                                          NColor end) {
    // Without this return n would be 0 and the colour steps below would divide by it.
    if (x1 == x2 && y1 == y2)
        return;
    int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int64_t n = std::max(adx, ady);
    bool yMajor = ady >= adx;
    int64_t major = yMajor ? ady : adx, minor = yMajor ? adx : ady;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    double r = start.red, g = start.green, b = start.blue;
    // The colour moves in equal steps: red from 0 to 100 with n = 4 gives 0, 25, 50, 75, 100.
    double dr = (end.red - r) / n, dg = (end.green - g) / n, db = (end.blue - b) / n;
    int64_t x = x1, y = y1, error = 0;
    // Pixels outside the surface are skipped, so long lines cost only their visible part.
    const int64_t w = s.GetWidth(), h = s.GetHeight();
    for (int64_t i = 0; i <= n; ++i) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            s.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                       {static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
                        static_cast<uint8_t>(std::lround(b))});
        r += dr, g += dg, b += db;
        if (yMajor)
            y += sy;
        else
            x += sx;
        error += minor;
        // The longer axis moves at every pixel, the shorter one only when the collected error
        // passes major. Subtracting major carries the remainder on.
        if (error > major) {
            error -= major;
            if (yMajor)
                x += sx;
            else
                y += sy;
        }
    }
}

// --- point series ---

N3DOSPtSeriesModel::N3DOSPtSeriesModel(int32_t vertexCapacity, const std::string& name)
    : N3DOriginSphereModel(vertexCapacity, 0, 0, name) {
    kind = kKindPointSeries;
    type = 2;
}

int N3DOSPtSeriesModel::AddVertex(double x, double y, double z, uint8_t, uint8_t) { return AddPoint(x, y, z, ""); }

int N3DOSPtSeriesModel::AddPoint(double x, double y, double z, const std::string& label) {
    // The qualified call is needed: a plain AddVertex would reach this class's override, which
    // calls AddPoint again without end.
    if (!N3DModel::AddVertex(x, y, z, 0, 0))
        return 0;
    labels.push_back(Bounded(label));
    return 1;
}

void N3DOSPtSeriesModel::ClearVertices() {
    N3DModel::ClearVertices();
    // Labels match points by index, so any left behind would attach themselves to the next points
    // added.
    labels.clear();
}

void N3DOSPtSeriesModel::DrawVertices(NGraphSys& s, const N3DView&) {
    if (!inView || !shown)
        return;
    s.SetPenColor(pointColor);
    s.SetTextColor(pointColor);
    s.SetFillColor(pointColor);
    s.SetFontBold(labelBold != 0);
    int32_t savedHeight = s.GetFontHeight();
    s.SetFontHeight(labelHeight);
    s.SetFillStyle(NGraphSys::kHollow);
    // Integer division: sizes 10 and 11 both give 5.
    const int32_t h = symbolSize / 2;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!vertices[i].visible)
            continue;
        double fx = screen[i].x, fy = screen[i].y;
        // The offset is added before the cast, so the fraction of the position is cut only once
        // for each corner.
        auto at = [&](double ox, double oy) { return NPoint{static_cast<int32_t>(fx + ox), static_cast<int32_t>(fy + oy)}; };
        auto line = [&](NPoint a, NPoint b) { s.Line(a.x, a.y, b.x, b.y); };
        auto cross = [&](double g) {
            line(at(-g, -g), at(g, g));
            line(at(g, -g), at(-g, g));
        };
        auto circle = [&] {
            NPoint a = at(-h, -h), b = at(h, h);
            s.Ellipse(a.x, a.y, b.x, b.y);
        };
        auto square = [&] {
            NPoint pts[5] = {at(-h, -h), at(h, -h), at(h, h), at(-h, h), at(-h, -h)};
            s.Polyline(pts, 4);
        };
        switch (symbolKind) {
        case 0: {
            NPoint a = at(-h, -h), b = at(h, h);
            s.FillEllipse(a.x, a.y, b.x, b.y);
            break;
        }
        case 1: cross(h); break;
        case 2:
            cross(h);
            line(at(-h, 0), at(h, 0));
            line(at(0, -h), at(0, h));
            break;
        case 3: {
            NPoint pts[4] = {at(-h, h), at(0, -h), at(h, h), at(-h, h)};
            s.Polyline(pts, 3);
            break;
        }
        case 4: circle(); break;
        case 5: square(); break;
        case 6: {
            circle();
            // Corners of an equilateral triangle inside the circle, drawn in by one pixel at the
            // base. For h = 5, d is about 3.33 and c is 1.5.
            double d = h * 1.732050807569 * 0.5 - 1, c = h * 0.5 - 1;
            NPoint pts[4] = {at(0, -h), at(d, c), at(-d, c), at(0, -h)};
            s.Polyline(pts, 3);
            break;
        }
        case 7:
            square();
            circle();
            break;
        case 8:
            circle();
            // At 0.707 times h the diagonal ends would lie on the circle; one pixel less keeps
            // them inside it.
            cross(h * 0.707106781186595 - 1);
            break;
        // Any other kind draws no symbol, but its label is still written.
        default: break;
        }
        if (showLabels && i < labels.size()) {
            NPoint p = at(h + 2, -h);
            s.TextOut(p.x, p.y, labels[i]);
        }
    }
    s.SetFontHeight(savedHeight);
    s.SetFontBold(false);
    s.SetFillStyle(NGraphSys::kSolid);
}
