#pragma once
// The world data file DATA.GOB: an index of named entries per data type and
// model records (polylines and named point series) in world coordinates.
// The reader checks every count and offset against the file's length and
// reads names only up to their field's size, so a damaged file gives an
// error result, never a wild read.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace worldmap {

// Data types of the file.
enum DataType : int32_t {
    kRoughCoastlines = 0,
    kRoughLakes = 1,
    kRoughMajorCities = 2,
    kTiledCoastlines = 3,
    kTiledPolitical = 4,
    kTiledAdministrative = 5,
    kTiledLabels = 6,
    kTiledTowns = 7,
    kTiledMinorCities = 8,
    kTiledMajorCities = 9,
    kDataTypeCount = 10,
};

// The child-group name that holds type t inside a tile container.
const char* TypeName(int type);

// Display flags of a model.
enum : uint32_t {
    kDrawPoints = 1u << 0,
    kDrawLines = 1u << 1,
    kDrawFaces = 1u << 2,
    kDrawLabels = 1u << 3,
    kDrawSubModel = 1u << 4,
    kPolylineMode = 1u << 5,
    kClosedPolylines = 1u << 6,
};

struct GobPoint {
    float x = 0, y = 0, z = 0;
    uint8_t connect = 0;  // 0: starts a new polyline
    uint8_t kind = 0;     // 9: always kept by decimation
};

struct GobGroup;

struct GobModel {
    int32_t typeCode = 0;  // 0 polylines, 1 polylines or a tile container, 2 point series
    std::string name;      // at most 31 characters
    int32_t edges = 0, faces = 0;
    uint32_t pointColour = 0, lineColour = 0, faceColour = 0;
    uint32_t flags = 0;
    std::vector<GobPoint> points;
    std::vector<std::string> labels;  // type code 2: one per point, at most 31 characters
    std::vector<GobGroup> children;
};

struct GobGroup {
    std::string name;  // at most 59 characters
    std::vector<GobModel> models;
};

// Errors of the reader (the 3-D library's codes).
enum GobError {
    kGobOk = 0,
    kGobMissing = 19407,
    kGobBadSeek = 19410,
    kGobBadModel = 19401,
    kGobBadFile = 19600,
};

// "%c%d%c%d": N/S and the southern edge, E/W and the western edge.
std::string TileName(int southLatitude, int westLongitude);

// World coordinates (10^6 m, Z negated) of a geodetic position in degrees on
// the world ellipsoid.
void GeodeticToWorld(double latDeg, double lonDeg, double height, double& x, double& y, double& z);

class N3DGobFile {
public:
    N3DGobFile() = default;
    // kGobOk, kGobMissing or kGobBadFile (header or index not readable).
    GobError Open(const std::filesystem::path& path);
    bool IsOpen() const { return in_.is_open(); }
    // False when the header's tag was not ours (the index then starts at 0).
    bool HadTag() const { return hadTag_; }

    int32_t TypeCount() const { return static_cast<int32_t>(counts_.size()); }
    bool HasEntry(int type, const std::string& name) const;
    // The models of every entry of the type, child groups included; entries
    // with a negative offset or no model magic are skipped; kGobBadModel when
    // a model or a child model of an unknown type code cannot be made (the
    // models read before it stay in models).
    GobError LoadType(int type, std::vector<GobModel>& models);
    // The models of the tile's child group for the type; nullopt when the
    // type has no such tile; kGobBadFile when the tile holds another group.
    GobError LoadTileType(int type, const std::string& tile, std::optional<std::vector<GobModel>>& models);

private:
    struct Entry {
        std::string name;
        int32_t offset = -1;
    };
    GobError ReadModelAt(int64_t offset, GobModel& model, int32_t& childGroups);
    GobError ReadModel(GobModel& model, int32_t& childGroups);
    // With reportUnknownType a model of an unknown type code shows an error box first.
    GobError ReadGroups(int32_t count, std::vector<GobGroup>& groups, bool reportUnknownType);
    const std::vector<Entry>& Entries(int type) const;

    std::ifstream in_;
    int64_t size_ = 0;
    bool hadTag_ = false;
    std::vector<std::vector<Entry>> counts_;
};

// Writes a world data file: entries per data type, in order.
class GobWriter {
public:
    void Add(int type, const std::string& name, GobModel model);
    // Atomic; false with a sentence in error on failure.
    bool Write(const std::filesystem::path& path, std::string* error = nullptr) const;
    std::string Bytes() const;

private:
    std::vector<std::vector<std::pair<std::string, GobModel>>> entries_;
};

}  // namespace worldmap
