#pragma once
// The world scene: the ocean disc, rough coastlines and lakes, two layers of
// 30° x 30° tiles with detail data, the latitude/longitude point grid, major
// cities and the project's points, drawn in that order on black with
// everything outside the globe's disc masked.

#include <filesystem>
#include <string>

#include "classlib/base/ncexception.h"
#include "classlib/graphics/3d/n3dview.h"
#include "indep/worldmap/gobfile.h"

namespace worldmap {

inline constexpr const char* kOceanGroup = "Ocean Circle Group";
inline constexpr const char* kCoastlinesGroup = "Coastlines Group";
inline constexpr const char* kLakesGroup = "Lakes Group";
inline constexpr const char* kTiledLayer1Group = "Tiled Data Layer 1 Group";
inline constexpr const char* kTiledLayer2Group = "Tiled Data Layer 2 Group";
inline constexpr const char* kGridGroup = "Latitude Longitude Point Sphere Group";
inline constexpr const char* kMajorCitiesGroup = "Major Cities Group";
inline constexpr const char* kSitesGroup = "Sites Group";
inline constexpr const char* kGlobalSitesGroup = "Global Sites Group";

class N3DWorldScene : public N3DScene {
public:
    // Builds the groups, the ocean disc, the point grid and the tile
    // containers of the data the file's index holds.
    N3DWorldScene(const std::string& name, const std::filesystem::path& worldFile);

    void Draw(NGraphSys* surface, const N3DView* view) override;
    static int GetGlobeRadius(const N3DView& view);
    void SetCoastlineDecimation(int32_t step) { SetDecimation(kCoastlinesGroup, step); }
    void SetTiledDecimation(int32_t step) { SetDecimation(kTiledLayer1Group, step); }
    void UnloadNearData();
    void LoadNearData(N3DGobFile& reader);
    // The tiles of a layer (1 or 2) that have a model.
    int TileCount(int layer) const;

private:
    void SetDecimation(const char* group, int32_t step);
    void AddTileBounds();
    void MaskOutsideGlobe(NGraphSys& s, const N3DView& view) const;

    std::filesystem::path path_;
};

// A class library exception as an error box without owner: its message and code.
void vShowExceptionBox(const NCException& e);

// The latitude/longitude point grid added to the group; when it cannot be
// built the exception box is shown and the group stays without it.
void vAddPointGrid(N3DModelGroup& group, int32_t majorInterval, int32_t growth, int32_t minorStep,
                   int32_t minorInterval);

// Loads a data type into a group, each model with its bounding model.
void vLoadWorldType(N3DGobFile& reader, int type, N3DModelGroup& group, bool boundsWithChildren);

}  // namespace worldmap
