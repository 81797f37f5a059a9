/*
 * Declares models that keep their data in index-matched lists and own everything hung on them. A
 * model owns its successor in a chain, its bounding box and its child groups, and a group owns its
 * first model and the next group, so destroying one end releases the rest. Subclasses change the
 * picture by overriding Transform and single drawing steps, which the base Draw calls according to
 * the display flags. Raw pointers handed out by the getters own nothing and die with the object.
 */
#pragma once
// Wire and point models of the 3-D library: vertices, lines and faces with
// colours and display flags, child groups and a bounding box model; named
// lists of models; the earth's disc, points and polylines on the globe with
// back-side culling and shading, and labelled point symbols.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/graphics/3d/n3dpoint.h"
#include "classlib/graphics/inc/ngraphowl.h"

class N3DView;
class N3DModelGroup;

// The base class leaves visible at 1; the sphere's Transform rewrites it for each view. With
// penDown set a line is drawn to this vertex from the previous one, otherwise the pen only moves
// here.
struct N3DVertex {
    double x = 0, y = 0, z = 0;
    uint8_t visible = 1;
    uint8_t penDown = 0;
    uint8_t attribute = 0;
};

// Kept as floating point, so that symbols can add their offsets before the fraction is cut.
struct N3DScreenPoint {
    double x = 0, y = 0;
};

// Zero-based indices into the vertex list of the same model. They are checked when drawn, not when
// added.
struct N3DLine {
    int32_t a = 0, b = 0;
};

struct N3DFace {
    int32_t a = 0, b = 0, c = 0;
    NColor colour;
    N3DPoint normal;
};

// Names and labels keep at most this many characters.
constexpr size_t kN3DNameLength = 31;

class N3DModel {
public:
    enum : int32_t { kKindBase = 0, kKindSphere = 1, kKindWorld = 2, kKindFlatCircle = 3, kKindPointSeries = 4 };

    N3DModel(int32_t vertexCapacity, int32_t lineCapacity, int32_t faceCapacity, const std::string& name);
    // Has to be defined where N3DModelGroup is complete, because destroying the groups pointer
    // needs the full type.
    virtual ~N3DModel();
    N3DModel(const N3DModel&) = delete;
    N3DModel& operator=(const N3DModel&) = delete;

    // 1 when stored, 0 when the list is full.
    virtual int AddVertex(double x, double y, double z, uint8_t penDown, uint8_t attribute);
    // Goes through the virtual overload, so a point series called through a base reference still
    // stores its matching empty label.
    int AddVertex(const N3DPoint& p) { return AddVertex(p.x, p.y, p.z, 0, 0); }
    virtual int AddLine(int32_t a, int32_t b);
    virtual int AddFace(int32_t a, int32_t b, int32_t c, NColor colour);
    virtual void ClearVertices();
    virtual void ClearLines();
    virtual void ClearFaces();
    virtual void ClearGroups();
    virtual void ClearGroupModels();
    virtual void Transform(const N3DView& view);
    virtual N3DPoint RotateVertex(const N3DVertex& v, const N3DPoint& cosines, const N3DPoint& sines) const;
    virtual void Project(const N3DPoint& r, N3DScreenPoint& s, int mode, const N3DPoint& eye, int32_t focal,
                         int32_t cx, int32_t cy, double zoom) const;
    virtual N3DModel* CreateBoundingModel(const std::string& name);
    virtual void BuildBoundingModel(const std::string* name, bool includeGroups);
    // Afterwards GetExtent measures the vertices again, and the sphere's Transform works without
    // its early box test.
    virtual void DeleteBoundingModel() { boundingModel.reset(); showBoundingModel = 0; }
    virtual void GetExtent(N3DPoint& max, N3DPoint& min, bool& found) const;
    virtual void DrawVertices(NGraphSys& s, const N3DView& view);
    virtual void DrawLines(NGraphSys& s, const N3DView& view);
    virtual void DrawRuns(NGraphSys& s);
    virtual void DrawFaces(NGraphSys& s, const N3DView& view);
    virtual void DrawLabels(NGraphSys& s);
    virtual void Draw(NGraphSys& s, const N3DView& view);

    void SetColor(NColor c);
    void SetColorRGB(uint8_t r, uint8_t g, uint8_t b) { SetColor({r, g, b}); }
    void SetPointColor(NColor c);
    void SetLineColor(NColor c);
    void SetAreaColor(NColor c);
    void SetDrawFlags(uint8_t vertices, uint8_t lines, uint8_t faces);
    void ShowVertices(uint8_t on);
    void ShowLines(uint8_t on);
    void ShowFaces(uint8_t on);
    void ShowLabels(uint8_t on);
    void SetPolylineMode(uint8_t on);
    void ShowBoundingModel(uint8_t on);
    void SetClosed(uint8_t on) { closedRuns = on; }
    // Applies to this model only, yet its child groups vanish with it, because Draw returns before
    // reaching them.
    void SetShown(uint8_t on) { shown = on; }
    void SetType(int32_t t) { type = t; }
    void SetReferencePoint(const N3DPoint& p) { reference = p; }
    int32_t GetKind() const { return kind; }
    int32_t GetType() const { return type; }
    int32_t GetPointCount() const { return static_cast<int32_t>(vertices.size()); }
    bool IsShown() const { return shown != 0; }
    bool IsInView() const { return inView != 0; }
    const std::string& GetName() const { return name; }
    N3DModel* GetNext() const { return next.get(); }
    // Takes the rest of the chain; returns the model that followed before.
    std::unique_ptr<N3DModel> SetNext(std::unique_ptr<N3DModel> model);
    void AddGroup(std::unique_ptr<N3DModelGroup> group);
    N3DModelGroup* FindGroup(const std::string& name) const;
    const N3DModel* GetBoundingModel() const { return boundingModel.get(); }
    const std::vector<N3DVertex>& GetVertices() const { return vertices; }
    // Holds the result of the last Transform; vertices added since then have default positions.
    const std::vector<N3DScreenPoint>& GetScreenPoints() const { return screen; }
    const std::vector<N3DFace>& GetFaces() const { return faces; }
    uint8_t GetBoundingModelShown() const { return showBoundingModel; }
    NColor GetPointColor() const { return pointColor; }
    NColor GetLineColor() const { return lineColor; }

protected:
    template <class F>
    void ForEachGroupModel(F f);
    NPoint ScreenAt(size_t i) const;

    // Fixed limits set by the constructor. The Add methods return 0 once a list has reached its
    // limit.
    int32_t vertexCapacity, lineCapacity, faceCapacity;
    std::vector<N3DVertex> vertices;
    std::vector<N3DScreenPoint> screen;
    uint8_t showVertices = 1;
    std::vector<N3DLine> lines;
    uint8_t showLines = 0;
    std::vector<N3DFace> faces;
    uint8_t showFaces = 0;
    // Subtracted from each vertex before rotation, which makes it the point the model turns about.
    N3DPoint reference;
    N3DPoint secondPoint;
    std::string name;
    std::unique_ptr<N3DModel> next;
    NColor pointColor{64, 128, 255};
    NColor lineColor{64, 255, 128};
    NColor areaColor{0, 0, 0};
    uint8_t showLabels = 0;
    // Stays 1 in the base class; the sphere's Transform decides it anew on each call.
    uint8_t inView = 1;
    uint8_t shown = 1;
    // When 1, lines follow the vertices and their penDown values; when 0, the line list is used.
    uint8_t polylineMode = 1;
    std::unique_ptr<N3DModel> boundingModel;
    uint8_t showBoundingModel = 0;
    int32_t type = 0;
    int32_t kind = kKindBase;
    uint8_t closedRuns = 1;
    std::unique_ptr<N3DModelGroup> groups;
    int32_t groupCount = 0;
};

class N3DModelGroup {
public:
    explicit N3DModelGroup(const std::string& name);
    ~N3DModelGroup();
    N3DModelGroup(const N3DModelGroup&) = delete;
    N3DModelGroup& operator=(const N3DModelGroup&) = delete;

    void AddModel(std::unique_ptr<N3DModel> model);
    // Unlinks without destroying; null when the model is not in the group.
    std::unique_ptr<N3DModel> RemoveModel(N3DModel* model);
    // The returned pointer is dropped at once, which destroys the model. A model that is not in
    // the group is left alone.
    void DeleteModel(N3DModel* model) { RemoveModel(model); }
    void Clear();
    void Draw(NGraphSys& s, const N3DView& view);
    void GetExtent(N3DPoint& max, N3DPoint& min, bool& found) const;
    void BuildBoundingModels(bool includeGroups);
    // The successor is read after f returns, so f must not remove or destroy the model it is
    // given.
    template <class F>
    void ForEachModel(F f) {
        for (N3DModel* m = first.get(); m; m = m->GetNext())
            f(*m);
    }

    const std::string& GetName() const { return name; }
    N3DModelGroup* GetNext() const { return next.get(); }
    void AppendGroup(std::unique_ptr<N3DModelGroup> group);
    // Leaves next empty, which lets an owner free a long chain one group at a time instead of
    // recursively.
    std::unique_ptr<N3DModelGroup> TakeNext() { return std::move(next); }
    // Destroys the groups that followed before; AppendGroup keeps them and adds at the end.
    void SetNext(std::unique_ptr<N3DModelGroup> group) { next = std::move(group); }
    bool IsVisible() const { return visible != 0; }
    void SetVisible(uint8_t on) { visible = on; }
    int32_t GetCount() const { return count; }
    N3DModel* GetFirst() const { return first.get(); }
    N3DModel* GetCurrent() const { return current; }

private:
    std::unique_ptr<N3DModel> first;
    // Neither current nor last owns its model. AddModel, RemoveModel and Clear must keep both in
    // step with the chain under first.
    N3DModel* current = nullptr;
    N3DModel* last = nullptr;
    int32_t count = 0;
    uint8_t visible = 1;
    std::string name;
    std::unique_ptr<N3DModelGroup> next;
};

// Stands after N3DModelGroup because the body uses its members. It visits the models directly in
// this model's groups; deeper levels are reached only if f itself descends.
template <class F>
void N3DModel::ForEachGroupModel(F f) {
    for (N3DModelGroup* g = groups.get(); g; g = g->GetNext())
        g->ForEachModel(f);
}

// The earth's disc as the viewer sees it.
class N3DFlatCircle : public N3DModel {
public:
    // The two unnamed arguments are ignored; x and y become the reference point.
    N3DFlatCircle(int32_t, int32_t, int32_t x, int32_t y, const std::string& name);
    void Transform(const N3DView& view) override;
    void Draw(NGraphSys& s, const N3DView& view) override;
    void DrawVertices(NGraphSys&, const N3DView&) override {}
    void DrawLines(NGraphSys&, const N3DView&) override {}
    void DrawFaces(NGraphSys&, const N3DView&) override {}
    void SetCentre(const N3DPoint& p) { reference = p; }
    int32_t GetRadius() const { return radius; }

private:
    // Worked out in Draw, so it is 0 until the disc has first been drawn.
    int32_t radius = 0;
};

// Points and polylines on a sphere around the origin; the far side is culled
// and the near side shaded by the viewing angle.
class N3DOriginSphereModel : public N3DModel {
public:
    N3DOriginSphereModel(int32_t vertexCapacity, int32_t lineCapacity, int32_t faceCapacity, const std::string& name);
    void Transform(const N3DView& view) override;
    N3DModel* CreateBoundingModel(const std::string& name) override;
    void DrawVertices(NGraphSys& s, const N3DView& view) override;
    void DrawLines(NGraphSys& s, const N3DView& view) override;
    // Per-pixel colour from start to end; clipped to the surface.
    virtual void DrawShadedLine(NGraphSys& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, NColor start,
                                NColor end);
    void ComputeScreenRadius(const N3DView& view);
    double GetScreenRadius() const { return screenRadius; }
    void SetShading(uint8_t on) { shading = on; }
    // In radians, from the last full Transform. An index without an angle throws
    // std::out_of_range.
    double GetAngle(size_t i) const { return angles.at(i); }
    static NColor Shade(NColor c, double angle);

protected:
    double screenRadius = 0;
    uint8_t shading = 1;
    // Sized by Transform to match the vertices; the drawing methods check the index, since
    // vertices may have been added since.
    std::vector<double> angles;
};

// Labelled symbols on the globe (sites).
class N3DOSPtSeriesModel : public N3DOriginSphereModel {
public:
    N3DOSPtSeriesModel(int32_t vertexCapacity, const std::string& name);
    // Drops penDown and attribute. This declaration also hides the overload taking an N3DPoint
    // when the call is made on this type.
    int AddVertex(double x, double y, double z, uint8_t penDown, uint8_t attribute) override;
    virtual int AddPoint(double x, double y, double z, const std::string& label);
    void DrawVertices(NGraphSys& s, const N3DView& view) override;
    // DrawVertices writes the labels beside the symbols, so they need both showVertices and
    // showLabels. The empty body stops the base class from adding vertex numbers.
    void DrawLabels(NGraphSys&) override {}
    void ClearVertices() override;
    void SetSymbol(int32_t kind) { symbolKind = kind; }
    void SetSymbolSize(int32_t pixels) { symbolSize = pixels; }
    void SetLabelBold(uint8_t on) { labelBold = on; }
    void SetLabelFontSize(int32_t height) { labelHeight = height; }
    int32_t GetSymbol() const { return symbolKind; }
    bool IsLabelBold() const { return labelBold != 0; }
    int32_t GetLabelFontSize() const { return labelHeight; }
    const std::string& GetLabel(size_t i) const { return labels.at(i); }

private:
    int32_t symbolSize = 10;
    int32_t symbolKind = 0;
    // One entry for each vertex, in the same order; AddPoint and ClearVertices keep the two lists
    // level.
    std::vector<std::string> labels;
    uint8_t labelBold = 0;
    int32_t labelHeight = 8;
};
