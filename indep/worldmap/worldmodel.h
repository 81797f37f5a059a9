#pragma once
// The world's polylines as 3-D models: only every n-th vertex (counted back
// from the last) is drawn, with polyline starts and kind-9 vertices always
// kept; the far side of the globe is hidden; a 30° x 30° tile container
// loads its detail data from the world data file while it is on screen and
// the zoom passes each data type's threshold, and drops them otherwise.

#include <memory>
#include <string>

#include "classlib/graphics/3d/n3dmodel.h"
#include "indep/worldmap/gobfile.h"

namespace worldmap {

class N3DWorldModel : public N3DOriginSphereModel {
public:
    N3DWorldModel(int32_t points, int32_t edges, int32_t faces, const std::string& name);

    // Also on every model of the child group "Tiled Coastlines", recursively.
    void SetDecimation(int32_t step);
    int32_t GetDecimation() const { return step_; }
    bool IsRetained(size_t index) const;

    void Transform(const N3DView& view) override;
    void DrawVertices(NGraphSys& s, const N3DView& view) override;
    void DrawLines(NGraphSys& s, const N3DView& view) override;
    // Each polyline run as a filled polygon; the far side's vertices are
    // pushed out beyond the globe's disc so the fill stops at its edge.
    void DrawFaces(NGraphSys& s, const N3DView& view) override;
    // The 0-based numbers of the visible retained vertices.
    void DrawLabels(NGraphSys& s) override;

    // The reader tiles load their data from (not owned; null: none).
    static void SetTileSource(N3DGobFile* reader);

private:
    void DropTileData();
    void LoadTileData(double zoom);

    int32_t step_ = 1;
};

// A COLORREF (0x00BBGGRR) of the world data file as a colour.
NColor Colour(uint32_t colorRef);

// A model of the world data file as a 3-D model: point series for type code
// 2, world models otherwise, with their colours, flags and child groups.
// With plainPolylines type code 1 gives a plain sphere model (never decimated).
std::unique_ptr<N3DModel> MakeWorldModel(const GobModel& record, bool plainPolylines = false);

// The models of a data type's records appended to a group.
void vAddWorldModels(N3DModelGroup& group, const std::vector<GobModel>& records);

}  // namespace worldmap
