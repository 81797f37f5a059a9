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
