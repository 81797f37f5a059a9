/*
 * Turns an obstruction's vertices into a closed outline, tests sky positions against it, and keeps
 * a site's lists as clones searched in order. Both SkyOutline overloads end in the one that walks
 * the edges through appendEdge. VSiteObstructions numbers obstructions straight through its lists,
 * and FindObstruction and GetPolygon must count alike so that an index from one fits the other.
 */
#include "win/apps/trelvun/epoch/obstructions.h"

#include <cmath>
#include <cstdlib>

namespace {

// Adds the start and the inner points; the end is left to the next edge, which begins with it.
// With d = 20 and step 5, n is 4 and points follow at 5, 10 and 15 degrees; a vertical edge has n
// = 0 and gets none.
void appendEdge(VSkyOutline& out, double az, double el, double d, double de, int step) {
    out.emplace_back(az, el);
    const int n = step > 0 ? static_cast<int>(std::fabs(d)) / step : 0;
    for (int k = 1; k < n; ++k) out.emplace_back(az + d * k / n, el + de * k / n);
}

bool evenOdd(const VSkyOutline& p, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        // The first test passes only for an edge that crosses y, so yj - yi cannot be zero and
        // horizontal edges drop out.
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
    }
    return in;
}

}  // namespace

double SkyEdgeSweep(double from, double to) {
    const double d = to - from;
    if (std::fabs(d) <= 180 || std::fabs(d) >= 360) return d;
    // From 10 to 350, d is 340 and becomes -20: the short way, westward across north.
    return d > 0 ? d - 360 : d + 360;
}

VSkyOutline SkyOutline(const VSkyOutline& vertices, int step) {
    if (step <= 0 || vertices.empty()) return vertices;
    VSkyOutline out;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const auto [az, el] = vertices[i];
        const auto [toAz, toEl] = vertices[(i + 1) % vertices.size()];
        appendEdge(out, az, el, toAz - az, toEl - el, step);
    }
    return out;
}

VSkyOutline SkyOutline(const VSkyPolygon& polygon, int step) {
    VSkyOutline vertices;
    for (const auto& [az, el] : polygon) vertices.emplace_back(az, el);
    return SkyOutline(vertices, step);
}

bool bSkyPolygonHolds(const VSkyOutline& outline, double azimuth, double elevation) {
    return outline.size() >= 3 && evenOdd(outline, azimuth, elevation);
}

VSiteObstructions& VSiteObstructions::operator=(const VSiteObstructions& other) {
    // Without this test, clear() would empty the source before it is copied.
    if (this == &other) return *this;
    lists_.clear();
    Append(other);
    return *this;
}

void VSiteObstructions::Append(const VObstructionListAbstract& list) {
    // Empty lists are dropped, so they cannot make two sets differ in operator==, which compares
    // list by list.
    if (list.GetCount() > 0) lists_.push_back(list.Clone());
}

void VSiteObstructions::Append(const VSiteObstructions& other) {
    for (const auto& list : other.lists_) lists_.push_back(list->Clone());
}

int VSiteObstructions::GetCount() const {
    int count = 0;
    for (const auto& list : lists_) count += list->GetCount();
    return count;
}

int VSiteObstructions::FindObstruction(int azimuth, int elevation) const {
    int offset = 0;
    for (const auto& list : lists_) {
        const int found = list->FindObstruction(azimuth, elevation);
        // With lists of 3 and 2 obstructions, a hit at 1 in the second list gives 4; GetPolygon(4)
        // subtracts 3 and is back at 1.
        if (found >= 0) return offset + found;
        offset += list->GetCount();
    }
    return -1;
}

VSkyPolygon VSiteObstructions::GetPolygon(int index) const {
    for (const auto& list : lists_) {
        if (index < list->GetCount()) return list->GetPolygon(index);
        index -= list->GetCount();
    }
    return {};
}

bool VSiteObstructions::operator==(const VSiteObstructions& other) const {
    if (lists_.size() != other.lists_.size()) return false;
    for (size_t i = 0; i < lists_.size(); ++i)
        if (!lists_[i]->Equals(*other.lists_[i])) return false;
    return true;
}
