#pragma once
// The sky obstructions of a site as the epoch computation sees them: which
// obstruction, if any, hides a sky position, and whether two sets are the
// same. The site subsystem supplies the real polygons behind
// VObstructionListAbstract; the computation keeps deep copies.

#include <memory>
#include <utility>
#include <vector>

// An obstruction's outline: (azimuth, elevation) vertices in whole degrees.
using VSkyPolygon = std::vector<std::pair<int, int>>;

// An outline in degrees as it is tested and drawn.
using VSkyOutline = std::vector<std::pair<double, double>>;

// The one rule for the extent of an obstruction, shared by the site's cell
// test, the epoch computation and both sky plots: a polygon in the plain
// plane of azimuth and elevation, its edges never wrapped at north (an edge
// from 350 to 10 runs through 180). With `step` above 0 every edge, the
// closing one too, gets a point every `step` degrees of azimuth (the polar
// plot follows the curve of an edge).
VSkyOutline SkyOutline(const VSkyOutline& vertices, int step = 0);
VSkyOutline SkyOutline(const VSkyPolygon& polygon, int step = 0);
// How the obstruction editor takes an edge while the user draws it: across
// north when that is shorter (350 to 10 is 20 degrees wide), a whole turn
// or more as it is. The editor stores what was drawn split at north.
double SkyEdgeSweep(double from, double to);

// Whether the outline holds the sky position, by the even-odd rule.
bool bSkyPolygonHolds(const VSkyOutline& outline, double azimuth, double elevation);

class VObstructionListAbstract {
public:
    virtual ~VObstructionListAbstract() = default;
    virtual int GetCount() const = 0;
    // Index of the first obstruction whose polygon holds the position
    // (whole degrees), or -1.
    virtual int FindObstruction(int azimuth, int elevation) const = 0;
    virtual std::unique_ptr<VObstructionListAbstract> Clone() const = 0;
    // The outline of obstruction `index` (0 .. count - 1), for drawing.
    virtual VSkyPolygon GetPolygon(int index) const = 0;
    // Same count and every obstruction equal, in order.
    virtual bool Equals(const VObstructionListAbstract& other) const = 0;
};

// The obstructions of one site, possibly the lists of two sites one after the
// other (the midpoint of a project site and a control point).
class VSiteObstructions {
public:
    VSiteObstructions() = default;
    VSiteObstructions(const VSiteObstructions& other) { *this = other; }
    VSiteObstructions& operator=(const VSiteObstructions& other);
    VSiteObstructions(VSiteObstructions&&) = default;
    VSiteObstructions& operator=(VSiteObstructions&&) = default;

    void Append(const VObstructionListAbstract& list);
    void Append(const VSiteObstructions& other);

    int GetCount() const;
    int FindObstruction(int azimuth, int elevation) const;
    // Obstruction `index` of all the lists, counted as FindObstruction counts.
    VSkyPolygon GetPolygon(int index) const;
    bool operator==(const VSiteObstructions& other) const;

private:
    std::vector<std::unique_ptr<VObstructionListAbstract>> lists_;
};
