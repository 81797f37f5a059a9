#pragma once
// Sky obstructions of a site: polygons of whole-degree (azimuth, elevation)
// vertices, tested by the even-odd rule, and their memo text.
//
// Region rule (as polygon regions on a pixel grid): the cell at integer
// (x, y) belongs to a polygon when its centre (x + 0.5, y + 0.5) lies inside
// as bSkyPolygonHolds says, in the plain azimuth/elevation plane; so a box
// from (40, 0) to (50, 10) holds azimuths 40 to 49 and elevations 0 to 9, and
// one from (10, 0) to (350, 20) holds azimuths 10 to 349.

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "win/apps/trelvun/epoch/obstructions.h"

struct VPoint {
    int32_t x = 0;  // azimuth, degrees clockwise from north
    int32_t y = 0;  // elevation, degrees above the horizon
    bool operator==(const VPoint&) const = default;
};

inline constexpr int kMaxObstructions = 20;
inline constexpr int kMaxObstructionVertices = 50;
inline constexpr int kMaxObstructionName = 30;

// A view over a vertex chain.
class VPolygon {
public:
    VPolygon(const VPoint* vertices, uint16_t count);
    bool IsSelfIntersecting() const;
    static int Orientation(const VPoint& p0, const VPoint& p1, const VPoint& p2);

private:
    const VPoint* v_;
    uint16_t n_;
};

class VObstructionData {
public:
    explicit VObstructionData(std::string name) : name_(std::move(name)) {}
    VObstructionData(const VObstructionData& other);
    VObstructionData& operator=(const VObstructionData&) = delete;
    virtual ~VObstructionData() = default;

    const std::string& GetName() const { return name_; }
    int GetPointCount() const { return static_cast<int>(vertices_.size()); }
    const VPoint& GetVertex(int index) const;
    VPoint& GetVertex(int index);
    const VPoint* GetVertices() const { return vertices_.data(); }
    bool IsSelected() const { return selected_; }
    void SetSelected(bool on) { selected_ = on; }

    // False when the 50 vertices are taken.
    bool AddVertex(const VPoint& p);
    bool Contains(const VPoint& p) const;
    bool Overlaps(const VObstructionData& other) const;
    bool IsValid() const;
    // Identity: an obstruction equals only itself.
    bool operator==(const VObstructionData& other) const { return this == &other; }

private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive cells; empty when x1 < x0
    };
    static bool CellInside(const VSkyOutline& outline, int x, int y);
    // One elevation row of cells: the outline's crossings found once and
    // turned into runs of whole cells, so a cell costs a look at a few runs
    // instead of a pass over every edge.
    class Row {
    public:
        Row(const VSkyOutline& outline, int y);
        bool Holds(int x) const;  // as CellInside(outline, x, y)
        // The first and last cells of x0 .. x1 - 1 the row holds; first > last when none.
        std::pair<int, int> Span(int x0, int x1) const;
        // Sets the cells of x0 .. x1 - 1 the row holds.
        void Fill(std::vector<bool>::iterator cells, int x0, int x1) const;

    private:
        struct Run {
            int64_t first, end;  // cells first .. end - 1 of the outline as drawn
        };
        std::vector<Run> runs_;
    };
    VSkyOutline Outline() const;
    Box VertexBox() const;
    // The vertices' box widened to every azimuth of the sky.
    Box SearchBox() const;
    bool HoldsAnyCell() const;
    // Cells of the azimuth 0…360 × elevation 0…90 sky, built on first use.
    const std::vector<bool>& SkyCells() const;

    std::vector<VPoint> vertices_;
    bool selected_ = false;
    std::string name_;
    mutable std::vector<bool> sky_;
};

// An obstruction as the user drew it, each edge across north when that is
// shorter (SkyEdgeSweep), as stored obstructions that hold the same sky by
// the region rule: itself when it stays within azimuths 0 to 360, else its
// parts cut at north and moved into that range, each closed and carrying its
// name (elevations where an edge meets north rounded to whole degrees).
// Empty when a part would need more than the vertex limit.
std::vector<std::unique_ptr<VObstructionData>> SplitAtNorth(const VObstructionData& drawn);

class VObstructionDataManager {
public:
    explicit VObstructionDataManager(bool readOnly = false) : readOnly_(readOnly) {}
    VObstructionDataManager(const VObstructionDataManager& other);
    VObstructionDataManager& operator=(const VObstructionDataManager& other);
    virtual ~VObstructionDataManager() = default;
    bool operator==(const VObstructionDataManager& other) const;

    int GetCount() const { return static_cast<int>(list_.size()); }
    // Takes ownership; a null pointer is an assertion failure.
    bool Add(VObstructionData* obstruction);
    void Remove(int index);
    void RemoveAll();
    const VObstructionData& GetAt(int index) const;
    VObstructionData& GetAt(int index);
    int FindObstruction(const VPoint& p) const;
    void Select(int index);
    int UnselectAll();
    bool AreAllValid() const;
    // The flag given at construction, or obstructions named after more than
    // one site (a list merged from several sites).
    bool IsReadOnly() const;
    bool IsReadOnlyFlag() const { return readOnly_; }
    bool IsUsed() const { return used_; }
    bool SetUsed(bool used) {
        bool was = used_;
        used_ = used;
        return was;
    }

private:
    std::vector<std::unique_ptr<VObstructionData>> list_;
    bool used_ = false;
    bool readOnly_ = false;
};

// The memo text. Writing refuses what the reader would refuse (more than 20
// obstructions, names over 30 bytes, more than 50 vertices, coordinates
// outside 0…65535): it throws VXDatabase before writing anything. Reading
// throws VXDatabase "Invalid Obstruction data" on a bad count or a text
// that ends early anywhere, vertex fields included; the obstructions read
// before stay in the list.
std::ostream& operator<<(std::ostream& out, const VObstructionDataManager& list);
std::istream& operator>>(std::istream& in, VObstructionDataManager& list);
std::string strObstructionMemo(const VObstructionDataManager& list);
void vReadObstructionMemo(const std::string& memo, VObstructionDataManager& list);

// The site's obstructions as the epoch computation sees them.
class VSiteObstructionList : public VObstructionListAbstract {
public:
    explicit VSiteObstructionList(const VObstructionDataManager& list) : list_(list) {}
    int GetCount() const override { return list_.GetCount(); }
    int FindObstruction(int azimuth, int elevation) const override {
        return list_.FindObstruction({azimuth, elevation});
    }
    std::unique_ptr<VObstructionListAbstract> Clone() const override {
        return std::make_unique<VSiteObstructionList>(list_);
    }
    VSkyPolygon GetPolygon(int index) const override;
    // Same count and the same polygons in order.
    bool Equals(const VObstructionListAbstract& other) const override;
    const VObstructionDataManager& List() const { return list_; }

private:
    VObstructionDataManager list_;
};
