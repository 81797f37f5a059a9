/*
 * Keeps obstructions as outlines of whole-degree vertices and answers questions about them on a
 * grid of one-degree cells, where a cell belongs to an outline if its centre does. Row works out
 * the covered cells of one elevation; SkyCells, HoldsAnyCell and Overlaps are built on it, so hit
 * tests, validity and overlap agree. The cell cache sky_ is filled on first use and must be
 * cleared whenever a vertex may change. The manager owns the obstructions and is written to and
 * read from a compact memo, and SplitAtNorth cuts a drawn outline into pieces within 0 to 360.
 */
#include "win/apps/trelvun/site/obstruct.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "indep/except/vxbase.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"

namespace {

// Both ends are included: azimuth 0 to 360 and elevation 0 to 90. Cell (x, y) is stored at y * 361
// + x.
constexpr int kSkyWidth = 361;
constexpr int kSkyHeight = 91;
const char* const kInvalidMemo = "Invalid Obstruction data";

[[noreturn]] void vThrowInvalidMemo() { throw VXDatabase(kInvalidMemo); }

}  // namespace

VPolygon::VPolygon(const VPoint* vertices, uint16_t count) : v_(vertices), n_(count) {
    if (!vertices) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
}

// Gives 1 for a left turn from p0 over p1 to p2 and -1 for a right turn, with y upwards. On one
// line the answer tells where p2 lies: with p0 = (0, 0) and p1 = (10, 0), p2 = (-5, 0) gives -1,
// (15, 0) gives 1 and (5, 0), within the segment, gives 0. The differences are taken in double
// because they could overflow int.
int VPolygon::Orientation(const VPoint& p0, const VPoint& p1, const VPoint& p2) {
    const double dx1 = double(p1.x) - p0.x, dy1 = double(p1.y) - p0.y;
    const double dx2 = double(p2.x) - p0.x, dy2 = double(p2.y) - p0.y;
    if (dx1 * dy2 > dy1 * dx2) return 1;
    if (dx1 * dy2 < dy1 * dx2) return -1;
    if (dx1 * dx2 < 0 || dy1 * dy2 < 0) return -1;
    if (dx1 * dx1 + dy1 * dy1 < dx2 * dx2 + dy2 * dy2) return 1;
    return 0;
}

// Compares each edge with the later ones that are not its neighbours. It expects a closed outline,
// with the first vertex repeated at the end; no edge from the last vertex back to the first is
// added here.
bool VPolygon::IsSelfIntersecting() const {
    const int n = n_;
    if (n <= 2) return false;
    for (int i = 0; i < n - 2; ++i) {
        // Starting at i + 2 skips the next edge, which shares a vertex. For i = 0 the last edge is
        // left out too, as it ends in vertex 0: with 5 vertices edge 0 is compared with edge 2
        // alone.
        for (int j = i + 2; j < n - 1 - (i == 0 ? 1 : 0); ++j) {
            const VPoint &a = v_[i], &b = v_[i + 1], &c = v_[j], &d = v_[j + 1];
            // The ends of each edge must lie on different sides of the other. A product of 0 means
            // that an end touches the other edge, which counts as intersecting.
            if (Orientation(a, b, c) * Orientation(a, b, d) <= 0 && Orientation(c, d, a) * Orientation(c, d, b) <= 0)
                return true;
        }
    }
    return false;
}

// The cell cache is not copied; the copy builds its own when first asked.
VObstructionData::VObstructionData(const VObstructionData& other)
    : vertices_(other.vertices_), selected_(other.selected_), name_(other.name_) {}

const VPoint& VObstructionData::GetVertex(int index) const {
    vAssert(index >= 0 && index < GetPointCount());
    return vertices_[static_cast<size_t>(index)];
}

VPoint& VObstructionData::GetVertex(int index) {
    vAssert(index >= 0 && index < GetPointCount());
    // Clearing happens when the reference is handed out, not when it is written to. A caller that
    // keeps it across a call that fills the cells again would leave them stale after a later
    // write.
    sky_.clear();  // the caller may move the vertex
    return vertices_[static_cast<size_t>(index)];
}

bool VObstructionData::AddVertex(const VPoint& p) {
    // A full outline is left as it was, and the caller learns of it by the false.
    if (GetPointCount() >= kMaxObstructionVertices) return false;
    vertices_.push_back(p);
    sky_.clear();
    return true;
}

bool VObstructionData::CellInside(const VSkyOutline& outline, int x, int y) {
    return bSkyPolygonHolds(outline, x + 0.5, y + 0.5);
}

namespace {

// The first cell whose centre x + 0.5 is at or past c; the centres of cells
// first .. end - 1 are then exactly those in [c0, c1), as the even-odd count
// compares them.
int64_t FirstCellFrom(double c) {
    // For c = 10.5 this gives cell 10, whose centre is exactly at c; for c = 10.6 it gives 11.
    double x = std::ceil(c - 0.5);  // the subtraction may round: one step either way
    if ((x - 1) + 0.5 >= c) x -= 1;
    if (x + 0.5 < c) x += 1;
    return static_cast<int64_t>(x);
}

// Offsets at which the runs of a row are looked up. Span and Fill subtract what Holds adds, so the
// three must keep using the same table; with 0 alone each run counts just where it lies.
constexpr int64_t kShifts[] = {0};

}  // namespace

VObstructionData::Row::Row(const VSkyOutline& outline, int y) {
    // The crossings that bSkyPolygonHolds counts at the cell's elevation,
    // computed as it computes them, so each cell gets the same answer. A point
    // has an odd count beyond it between the 1st and 2nd crossing, the 3rd and
    // 4th and so on.
    if (outline.size() < 3) return;
    const double el = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const auto [xi, yi] = outline[i];
        const auto [xj, yj] = outline[j];
        // An edge counts when its ends are on different sides of el, so a horizontal edge is left
        // out and the division is never by zero.
        if ((yi > el) != (yj > el)) crossings.push_back(xi + (el - yi) * (xj - xi) / (yj - yi));
    }
    std::sort(crossings.begin(), crossings.end());
    // For crossings at 10 and 20 the run is 10 to 20 with the end excluded, that is cells 10 to
    // 19. Crossings at 10.6 and 11.4 enclose no cell centre: both give 11 and the empty run is
    // dropped.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const Run run{FirstCellFrom(crossings[k]), FirstCellFrom(crossings[k + 1])};
        if (run.first < run.end) runs_.push_back(run);
    }
}

// The first and last covered cell within x0 to x1 - 1, both included; cells between them may be
// uncovered when the row has several runs. A row without cells gives first > last, which callers
// test for.
std::pair<int, int> VObstructionData::Row::Span(int x0, int x1) const {
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (const int64_t shift : kShifts)
        for (const Run& r : runs_) {
            const int64_t lo = std::max<int64_t>(r.first - shift, x0), hi = std::min<int64_t>(r.end - shift, x1);
            if (lo >= hi) continue;
            first = std::min(first, lo);
            last = std::max(last, hi - 1);
        }
    if (first > last) return {INT_MAX, INT_MIN};
    return {static_cast<int>(first), static_cast<int>(last)};
}

// The iterator stands for cell x0. Cells are only ever set, so the caller must have cleared them.
void VObstructionData::Row::Fill(std::vector<bool>::iterator cells, int x0, int x1) const {
    for (const int64_t shift : kShifts)
        for (const Run& r : runs_) {
            const int64_t lo = std::max<int64_t>(r.first - shift, x0), hi = std::min<int64_t>(r.end - shift, x1);
            for (int64_t x = lo; x < hi; ++x) cells[x - x0] = true;
        }
}

bool VObstructionData::Row::Holds(int x) const {
    for (const int64_t shift : kShifts) {
        const int64_t cell = x + shift;
        // The runs are in order and apart: the first that ends past the cell.
        const auto r = std::upper_bound(runs_.begin(), runs_.end(), cell,
                                        [](int64_t c, const Run& run) { return c < run.end; });
        if (r != runs_.end() && r->first <= cell) return true;
    }
    return false;
}

VSkyOutline VObstructionData::Outline() const {
    VSkyOutline vertices;
    for (const VPoint& v : vertices_) vertices.emplace_back(v.x, v.y);
    return SkyOutline(vertices);
}

// An empty sky_ means not computed yet; once filled it has 361 * 91 = 32851 entries even if no
// cell is covered, so an obstruction without area is not computed again. The reference is good
// until a vertex is added or handed out for change.
const std::vector<bool>& VObstructionData::SkyCells() const {
    if (sky_.empty()) {
        sky_.assign(kSkyWidth * kSkyHeight, false);
        if (vertices_.size() >= 3) {
            const VSkyOutline outline = Outline();
            Box b = VertexBox();
            // Rows are limited to the vertices' elevations and to the grid, since an outline may
            // reach beyond the sky and the iterator must not.
            for (int y = std::max(b.y0, 0); y <= std::min(b.y1, kSkyHeight - 1); ++y)
                Row(outline, y).Fill(sky_.begin() + y * kSkyWidth, 0, kSkyWidth);
        }
    }
    return sky_;
}

bool VObstructionData::Contains(const VPoint& p) const {
    if (vertices_.size() < 3) return false;
    // Inside the grid the cached cell answers; a point outside it has no cell and is tested
    // against the outline directly. Point (20, 2) is entry 2 * 361 + 20 = 742.
    if (p.x >= 0 && p.x < kSkyWidth && p.y >= 0 && p.y < kSkyHeight)
        return SkyCells()[static_cast<size_t>(p.y * kSkyWidth + p.x)];
    return CellInside(Outline(), p.x, p.y);
}

// The corners are vertex coordinates, not cells: the cells of an outline up to elevation 30 end at
// row 29, so callers that loop over rows can stop before y1.
VObstructionData::Box VObstructionData::VertexBox() const {
    Box b;
    if (vertices_.empty()) return b;
    b.x0 = b.x1 = vertices_[0].x;
    b.y0 = b.y1 = vertices_[0].y;
    for (const auto& v : vertices_) {
        b.x0 = std::min(b.x0, v.x);
        b.x1 = std::max(b.x1, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.y1 = std::max(b.y1, v.y);
    }
    return b;
}

// Elevations stay those of the vertices, but azimuth is widened to at least the full grid, so that
// the searches see every column SkyCells fills.
VObstructionData::Box VObstructionData::SearchBox() const {
    Box b = VertexBox();
    b.x0 = std::min(b.x0, 0);
    b.x1 = std::max(b.x1, kSkyWidth);
    return b;
}

// Stops at the first row with a covered cell. An outline so thin that it misses all cell centres
// holds none, although it has an area.
bool VObstructionData::HoldsAnyCell() const {
    if (vertices_.size() < 3) return false;
    const Box b = SearchBox();
    const VSkyOutline outline = Outline();
    for (int y = b.y0; y < b.y1; ++y) {
        const auto [first, last] = Row(outline, y).Span(b.x0, b.x1);
        if (first <= last) return true;
    }
    return false;
}

// One cell held by both is enough. Neighbours that share an edge do not overlap: outlines from 10
// to 20 and from 20 to 30 hold cells 10 to 19 and 20 to 29. With fewer than three vertices the
// rows are empty and the answer is false.
bool VObstructionData::Overlaps(const VObstructionData& other) const {
    Box a = SearchBox(), b = other.SearchBox();
    const VSkyOutline mine = Outline(), theirs = other.Outline();
    for (int y = std::max(a.y0, b.y0); y < std::min(a.y1, b.y1); ++y) {
        const Row rowA(mine, y), rowB(theirs, y);
        for (int x = std::max(a.x0, b.x0); x < std::min(a.x1, b.x1); ++x)
            if (rowA.Holds(x) && rowB.Holds(x)) return true;
    }
    return false;
}

bool VObstructionData::IsValid() const {
    // A memo may hold an obstruction without vertices: it covers no sky.
    if (vertices_.empty()) return false;
    // The empty case has to be gone by here, since data() may be null for an empty vector and
    // VPolygon throws on null.
    if (VPolygon(vertices_.data(), static_cast<uint16_t>(vertices_.size())).IsSelfIntersecting()) return false;
    // At least one cell: a region's area in cells could pass int.
    return HoldsAnyCell();
}

// Copies the obstructions themselves, so editing the copy leaves the source alone. The computed
// IsReadOnly is stored: a copy of a list with mixed names stays read-only even after entries are
// removed.
VObstructionDataManager::VObstructionDataManager(const VObstructionDataManager& other)
    : used_(other.used_), readOnly_(other.IsReadOnly()) {
    for (const auto& o : other.list_) list_.push_back(std::make_unique<VObstructionData>(*o));
}

VObstructionDataManager& VObstructionDataManager::operator=(const VObstructionDataManager& other) {
    // Without this test the clear below would empty the source as well. The target keeps its own
    // readOnly_.
    if (this == &other) return *this;
    list_.clear();
    used_ = other.used_;
    for (const auto& o : other.list_) list_.push_back(std::make_unique<VObstructionData>(*o));
    return *this;
}

// Order counts, while used_ and readOnly_ do not.
bool VObstructionDataManager::operator==(const VObstructionDataManager& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (!(GetAt(i) == other.GetAt(i))) return false;
    return true;
}

// Takes ownership of the pointer. The limit kMaxObstructions is not checked here but by the
// callers and again on writing.
bool VObstructionDataManager::Add(VObstructionData* obstruction) {
    if (!obstruction) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    list_.emplace_back(obstruction);
    used_ = true;
    return true;
}

// Later entries move down by one, so indexes kept from before are no longer good.
void VObstructionDataManager::Remove(int index) {
    vAssert(index >= 0 && index < GetCount());
    used_ = true;
    list_.erase(list_.begin() + index);
}

void VObstructionDataManager::RemoveAll() {
    list_.clear();
    used_ = true;
}

const VObstructionData& VObstructionDataManager::GetAt(int index) const {
    vAssert(index >= 0 && index < GetCount());
    return *list_[static_cast<size_t>(index)];
}

VObstructionData& VObstructionDataManager::GetAt(int index) {
    vAssert(index >= 0 && index < GetCount());
    return *list_[static_cast<size_t>(index)];
}

// Where obstructions overlap, the one with the lowest index wins.
int VObstructionDataManager::FindObstruction(const VPoint& p) const {
    for (int i = 0; i < GetCount(); ++i)
        if (list_[static_cast<size_t>(i)]->Contains(p)) return i;
    return -1;
}

void VObstructionDataManager::Select(int index) { GetAt(index).SetSelected(true); }

// Returns the number of entries, not of those that had been selected.
int VObstructionDataManager::UnselectAll() {
    for (auto& o : list_) o->SetSelected(false);
    return GetCount();
}

bool VObstructionDataManager::AreAllValid() const {
    return std::all_of(list_.begin(), list_.end(), [](const auto& o) { return o->IsValid(); });
}

// Besides the stored flag, a list whose obstructions do not all carry the same name is read-only.
// Comparing with the first name is enough, and fewer than two entries cannot differ.
bool VObstructionDataManager::IsReadOnly() const {
    if (readOnly_) return true;
    if (list_.size() < 2) return false;
    for (size_t i = 1; i < list_.size(); ++i)
        if (list_[i]->GetName() != list_[0]->GetName()) return true;
    return false;
}

std::ostream& operator<<(std::ostream& out, const VObstructionDataManager& list) {
    // Checked first, so nothing unreadable is ever written.
    if (list.GetCount() > kMaxObstructions) throw VXDatabase(kInvalidMemo);
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto& o = list.GetAt(i);
        if (static_cast<int>(o.GetName().size()) > kMaxObstructionName || o.GetPointCount() > kMaxObstructionVertices)
            throw VXDatabase(kInvalidMemo);
        for (int k = 0; k < o.GetPointCount(); ++k) {
            const VPoint& v = o.GetVertex(k);
            if (v.x < 0 || v.x > 65535 || v.y < 0 || v.y > 65535) throw VXDatabase(kInvalidMemo);
        }
    }
    // Layout: a count byte, then for each obstruction a length byte, the name, a vertex count byte
    // and two 5-character fields per vertex. One obstruction "A" with the single vertex (10, 0)
    // takes 1 + 1 + 1 + 1 + 10 = 14 bytes, its fields being "   10" and "    0". The range check
    // above keeps each number within five digits.
    out.put(static_cast<char>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto& o = list.GetAt(i);
        out.put(static_cast<char>(o.GetName().size()));
        out.write(o.GetName().data(), static_cast<std::streamsize>(o.GetName().size()));
        out.put(static_cast<char>(o.GetPointCount()));
        for (int k = 0; k < o.GetPointCount(); ++k) {
            char field[16];
            const VPoint& v = o.GetVertex(k);
            std::snprintf(field, sizeof field, "%5u", static_cast<unsigned>(v.x & 0xFFFF));
            out.write(field, 5);
            std::snprintf(field, sizeof field, "%5u", static_cast<unsigned>(v.y & 0xFFFF));
            out.write(field, 5);
        }
    }
    return out;
}

namespace {

int GetCountByte(std::istream& in, int limit) {
    int c = in.get();
    // A stream at its end and a count above the limit both throw, so a damaged count cannot start
    // a long read.
    if (!in.good() || c == std::char_traits<char>::eof() || c > limit) vThrowInvalidMemo();
    return c;
}

// A 5-byte field as atol reads it: leading blanks, then digits.
int32_t ReadField(std::istream& in) {
    // The field has no terminator, hence the bound of 5 in each step. "   10" gives 10, reading
    // stops at the first character that is no digit, and a field without digits gives 0. Five
    // digits always fit int32_t.
    char f[5];
    if (!in.read(f, 5)) vThrowInvalidMemo();
    int i = 0;
    while (i < 5 && (f[i] == ' ' || f[i] == '\t')) ++i;
    bool negative = false;
    if (i < 5 && (f[i] == '-' || f[i] == '+')) negative = f[i++] == '-';
    int32_t v = 0;
    for (; i < 5 && f[i] >= '0' && f[i] <= '9'; ++i) v = v * 10 + (f[i] - '0');
    return negative ? -v : v;
}

}  // namespace

// Appends to the list without clearing it. If a later entry throws, those read before it stay in
// the list.
std::istream& operator>>(std::istream& in, VObstructionDataManager& list) {
    const int n = GetCountByte(in, kMaxObstructions);
    for (int i = 0; i < n; ++i) {
        const int length = GetCountByte(in, kMaxObstructionName);
        std::string name(static_cast<size_t>(length), '\0');
        if (length > 0 && !in.read(name.data(), length)) vThrowInvalidMemo();
        // The name ends at its first zero byte, although all its bytes have been read from the
        // stream. Without a zero byte find gives npos and min keeps the full size.
        name.resize(std::min(name.size(), name.find('\0')));
        auto obstruction = std::make_unique<VObstructionData>(name);
        const int vertices = GetCountByte(in, kMaxObstructionVertices);
        for (int k = 0; k < vertices; ++k) {
            VPoint p;
            p.x = ReadField(in);
            p.y = ReadField(in);
            obstruction->AddVertex(p);
        }
        list.Add(obstruction.release());
    }
    return in;
}

// The result holds binary count bytes, and an empty list gives a single zero byte, so it must be
// handled by its size and not as a C string.
std::string strObstructionMemo(const VObstructionDataManager& list) {
    std::ostringstream out;
    out << list;
    return out.str();
}

// A string of no bytes throws, as the count byte is missing. Bytes after the last obstruction are
// not looked at.
void vReadObstructionMemo(const std::string& memo, VObstructionDataManager& list) {
    std::istringstream in(memo);
    in >> list;
}

VSkyPolygon VSiteObstructionList::GetPolygon(int index) const {
    VSkyPolygon polygon;
    // An index out of range gives an empty polygon here, where GetAt would assert.
    if (index < 0 || index >= list_.GetCount()) return polygon;
    const VObstructionData& data = list_.GetAt(index);
    for (int i = 0; i < data.GetPointCount(); ++i) polygon.emplace_back(data.GetVertex(i).x, data.GetVertex(i).y);
    return polygon;
}

// Compares outlines vertex by vertex in list order; names and selection do not matter. The counts
// are compared first because std::equal takes the second range's length for granted.
bool VSiteObstructionList::Equals(const VObstructionListAbstract& other) const {
    const auto* o = dynamic_cast<const VSiteObstructionList*>(&other);
    if (!o || o->list_.GetCount() != list_.GetCount()) return false;
    for (int i = 0; i < list_.GetCount(); ++i) {
        const auto &a = list_.GetAt(i), &b = o->list_.GetAt(i);
        if (a.GetPointCount() != b.GetPointCount() ||
            !std::equal(a.GetVertices(), a.GetVertices() + a.GetPointCount(), b.GetVertices()))
            return false;
    }
    return true;
}

namespace {

// The part of a closed outline on one side of the vertical line at `edge`.
VSkyOutline ClipSide(const VSkyOutline& in, double edge, bool keepAbove) {
    const auto inside = [&](double x) { return keepAbove ? x >= edge : x <= edge; };
    const auto cross = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        // Called just for ends on different sides, so the azimuths differ and the division is
        // sound. From (350, 0) to (370, 20) with the edge at 360 the point is (360, 0 + 10 * 20 /
        // 20) = (360, 10).
        return std::pair{edge, a.second + (edge - a.first) * (b.second - a.second) / (b.first - a.first)};
    };
    VSkyOutline out;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto& from = in[(i + in.size() - 1) % in.size()];
        const auto& to = in[i];
        // Entering adds the crossing and then the vertex, leaving adds the crossing alone, which
        // keeps the outline in order. Index 0 takes the last vertex as its predecessor, so the
        // ring is clipped all round.
        if (inside(to.first) != inside(from.first)) out.push_back(cross(from, to));
        if (inside(to.first)) out.push_back(to);
    }
    return out;
}

}  // namespace

// Adds up the sweep of each edge so that azimuth runs on past 0 or 360 instead of jumping, then
// cuts the result into turns of 360. An outline already within range comes back as one unchanged
// copy. An empty result means that a piece had too many vertices or that none had any width and
// height.
std::vector<std::unique_ptr<VObstructionData>> SplitAtNorth(const VObstructionData& drawn) {
    std::vector<std::unique_ptr<VObstructionData>> parts;
    const int n = drawn.GetPointCount();
    VSkyOutline unwrapped;
    double az = n > 0 ? drawn.GetVertex(0).x : 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) az += SkyEdgeSweep(drawn.GetVertex(i - 1).x, drawn.GetVertex(i).x);
        unwrapped.emplace_back(az, drawn.GetVertex(i).y);
    }
    const auto [low, high] = std::minmax_element(unwrapped.begin(), unwrapped.end());
    // n == 0 must be tested first: low and high are then end iterators and may not be read.
    if (n == 0 || (low->first >= 0 && high->first <= 360)) {
        parts.push_back(std::make_unique<VObstructionData>(drawn));
        return parts;
    }
    // Unwrapped azimuths 350 to 370 give turn 0 with 350 to 360 and turn 1 with 0 to 10. From -20
    // to 30 the first turn is floor(-20 / 360) = -1, giving 340 to 360, and the next gives 0 to
    // 30.
    for (int turn = static_cast<int>(std::floor(low->first / 360)); turn * 360.0 < high->first; ++turn) {
        const double west = turn * 360.0;
        const VSkyOutline piece = ClipSide(ClipSide(unwrapped, west, true), west + 360, false);
        auto part = std::make_unique<VObstructionData>(drawn.GetName());
        int x0 = INT_MAX, x1 = INT_MIN, y0 = INT_MAX, y1 = INT_MIN;
        for (const auto& [x, y] : piece) {
            const VPoint p{static_cast<int32_t>(std::lround(x - west)), static_cast<int32_t>(std::lround(y))};
            // Rounding to whole degrees can bring neighbouring points together; the repeat is
            // dropped to avoid an edge of no length.
            if (part->GetPointCount() > 0 && part->GetVertex(part->GetPointCount() - 1) == p) continue;
            if (!part->AddVertex(p)) return {};
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        if (x1 <= x0 || y1 <= y0) continue;  // only touches this side of north
        // Clipping may leave the piece open, while the self-intersection test needs the first
        // vertex again at the end. Vertex 0 exists, since x1 > x0 takes at least two points.
        if (!(part->GetVertex(0) == part->GetVertex(part->GetPointCount() - 1)) && !part->AddVertex(part->GetVertex(0)))
            return {};
        parts.push_back(std::move(part));
    }
    return parts;
}
