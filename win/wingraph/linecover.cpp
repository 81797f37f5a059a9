#include "win/wingraph/linecover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "win/wingraph/bandpaint.h"

namespace {

// How far a pixel's square reaches from its centre (half its diagonal), a little over.
constexpr double kPixelReach = 0.7072;

// The share of a pixel's square on one side of a line at `t` from its
// centre: the square seen along the line's normal (components `p` >= `q`)
// is a trapezoid of outer half-width (p + q) / 2 and inner (p - q) / 2.
// Made once a normal.
class VStripShape {
public:
    VStripShape(double nx, double ny) {
        p = std::fabs(nx);
        q = std::fabs(ny);
        if (p < q) std::swap(p, q);
        outer = (p + q) / 2;
        inner = (p - q) / 2;
        inverseP = p > 0 ? 1 / p : 0;
        inverseTwoPQ = q > 0 ? 1 / (2 * p * q) : 0;  // used only between inner and outer: q > 0
    }
    double Below(double t) const {
        const double a = std::fabs(t);
        double share = 1;
        if (a <= inner) share = 0.5 + a * inverseP;
        else if (a < outer) {
            const double u = outer - a;
            share = 1 - u * u * inverseTwoPQ;
        }
        return t < 0 ? 1 - share : share;
    }
    // The share a strip of half-width `half` covers whose middle passes
    // `distance` from the pixel's centre.
    double Strip(double distance, double half) const { return Below(distance + half) - Below(distance - half); }

private:
    double p, q, outer, inner, inverseP, inverseTwoPQ;
};

// The shares of VStripShape::Strip as bytes, for a strip's half-width: by
// the larger of the normal's components (from a half's root to 1) and the
// distance (0 to the reach), each in steps fine enough that no share is more
// than a shade off, so that a pixel costs a look-up.
class VShareTable {
public:
    static constexpr int kDirections = 64, kDistances = 256;
    explicit VShareTable(double half) : half(half), perPixel(kDistances / (half + kPixelReach)) {
        for (int i = 0; i < kDirections; ++i) {
            const double p = kLeast + (1 - kLeast) * (i + 0.5) / kDirections;
            const VStripShape shape(p, std::sqrt(std::max(0.0, 1 - p * p)));
            for (int j = 0; j < kDistances; ++j) {
                const double share = std::clamp(shape.Strip((j + 0.5) / perPixel, half), 0.0, 1.0);
                shares[static_cast<size_t>(i * kDistances + j)] = static_cast<std::uint8_t>(share * 255 + 0.5);
            }
        }
    }
    // The thread's table for the half-width: lines come in few widths.
    static const VShareTable& For(double half) {
        thread_local std::vector<std::unique_ptr<VShareTable>> tables;
        for (const auto& t : tables)
            if (t->half == half) return *t;
        if (tables.size() >= 8) tables.erase(tables.begin());
        tables.push_back(std::make_unique<VShareTable>(half));
        return *tables.back();
    }
    // The shares along a unit normal whose larger component (by size) is `p`.
    const std::uint8_t* Along(double p) const {
        const int i = static_cast<int>((p - kLeast) * (kDirections / (1 - kLeast)));
        return shares.data() + static_cast<size_t>(std::clamp(i, 0, kDirections - 1) * kDistances);
    }
    // The share at `distance` (at least 0) from the strip's middle, of the shares `along` a normal.
    std::uint8_t At(const std::uint8_t* along, double distance) const {
        return along[std::min(static_cast<int>(distance * perPixel), kDistances - 1)];
    }

private:
    static constexpr double kLeast = 0.70710678118654752;  // the larger component is at least a half's root
    double half, perPixel;
    std::array<std::uint8_t, static_cast<size_t>(kDirections* kDistances)> shares{};
};

// 8-bit multiply, rounded as pixman does.
inline std::uint32_t mulByte(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// The thread's coverage buffer: lines of one band are drawn on one thread at a time.
std::vector<std::uint8_t>& threadShares() {
    thread_local std::vector<std::uint8_t> shares;
    return shares;
}

}  // namespace

std::vector<VLineCover::Touched>& VLineCover::threadTouched() {
    thread_local std::vector<Touched> touched;
    return touched;
}

VLineCover::VLineCover(const VCoverRows& rows, double width)
    : rows(rows), half(std::clamp(width, 0.0, kMostWidth) / 2), shares(threadShares()), touched(threadTouched()) {
    // A line given up before Put leaves its shares: zero again.
    for (const Touched& t : touched) shares[t.at] = 0;
    touched.clear();
    const size_t pixels = static_cast<size_t>(std::max(rows.right - rows.left, 0)) *
                          static_cast<size_t>(std::max(rows.bottom - rows.top, 0));
    if (shares.size() < pixels) shares.resize(pixels, 0);
}

inline void VLineCover::Cover(int x, int y, double share) {
    if (share <= 0) return;
    Cover(x, y, static_cast<std::uint8_t>(std::min(share, 1.0) * 255 + 0.5));
}

inline void VLineCover::Cover(int x, int y, std::uint8_t value) {
    if (value == 0) return;
    const size_t at = static_cast<size_t>(y - rows.top) * static_cast<size_t>(rows.right - rows.left) +
                      static_cast<size_t>(x - rows.left);
    std::uint8_t& now = shares[at];
    if (now == 0)
        touched.push_back({at, static_cast<size_t>(y) * static_cast<size_t>(rows.stride) + 4 * static_cast<size_t>(x)});
    now = std::max(now, value);
}

namespace {

// A leg made ready for many distances: the square of the distance from
// (x, y) to its nearest point.
class VNearLeg {
public:
    VNearLeg() = default;
    explicit VNearLeg(const VCoverLeg& leg)
        : x0(leg.x0), y0(leg.y0), dx(leg.x1 - leg.x0), dy(leg.y1 - leg.y0) {
        const double length2 = dx * dx + dy * dy;
        inverse2 = length2 > 0 ? 1 / length2 : 0;
    }
    double SquareTo(double x, double y) const {
        const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) * inverse2, 0.0, 1.0);
        const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        return ex * ex + ey * ey;
    }

private:
    double x0 = 0, y0 = 0, dx = 0, dy = 0, inverse2 = 0;
};

inline double square(double v) { return v * v; }

// Samples a pixel's side: where the strip's share does not hold (an end's
// cap, two legs folding over each other), the share of the pixel's samples
// within the line.
constexpr int kSamples = 8;

// Legs that turn by more than this (the cosine of the angle) cover the
// pixels between them more than either alone.
constexpr double kSharpTurn = 0.5;

}  // namespace

double VLineCover::Sampled(int x, int y, const VCoverLeg* const* legs, int count) const {
    VNearLeg legsNear[3];
    count = std::min(count, 3);
    for (int k = 0; k < count; ++k) legsNear[k] = VNearLeg(*legs[k]);
    int inside = 0;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
            const double sx = x + (i + 0.5) / kSamples, sy = y + (j + 0.5) / kSamples;
            for (int k = 0; k < count; ++k)
                if (legsNear[k].SquareTo(sx, sy) <= half * half) {
                    ++inside;
                    break;
                }
        }
    return static_cast<double>(inside) / (kSamples * kSamples);
}

void VLineCover::AddLeg(double x0, double y0, double x1, double y1) {
    AddLeg({x0, y0, x1, y1}, nullptr, nullptr, true, true);
}

void VLineCover::AddLeg(const VCoverLeg& leg, const VCoverLeg* before, const VCoverLeg* after, bool capStart,
                        bool capEnd) {
    if (half <= 0 || rows.right <= rows.left || rows.bottom <= rows.top) return;
    const double x0 = leg.x0, y0 = leg.y0, x1 = leg.x1, y1 = leg.y1;
    const double reach = half + kPixelReach, reach2 = reach * reach;
    // Pixel j's centre lies at j + 0.5.
    const int firstRow = std::max(static_cast<int>(std::ceil(std::min(y0, y1) - reach - 0.5)), rows.top);
    const int lastRow = std::min(static_cast<int>(std::floor(std::max(y0, y1) + reach - 0.5)), rows.bottom - 1);
    if (firstRow > lastRow) return;
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy, length = std::sqrt(length2);
    // The leg's normal, for the pixels beside it rather than past its ends.
    const double nx = length > 0 ? -dy / length : 1, ny = length > 0 ? dx / length : 0;
    const VShareTable& table = VShareTable::For(half);
    const std::uint8_t* beside = table.Along(std::max(std::fabs(nx), std::fabs(ny)));
    const double inverse2 = length2 > 0 ? 1 / length2 : 0;
    const double left = std::min(x0, x1) - reach, right = std::max(x0, x1) + reach;
    // Along a row, only where its centres come within reach of the leg's line.
    const bool slanted = std::fabs(dy) > 1e-9;
    const double slope = slanted ? dx / dy : 0, span = slanted ? reach * length / std::fabs(dy) : 0;
    // The legs sampled together: this one and those it turns sharply from or to.
    const VCoverLeg* together[3] = {&leg, nullptr, nullptr};
    int count = 1;
    if (before) together[count++] = before;
    if (after) together[count++] = after;
    const VNearLeg nearBefore = before ? VNearLeg(*before) : VNearLeg(), nearAfter = after ? VNearLeg(*after) : VNearLeg();
    for (int y = firstRow; y <= lastRow; ++y) {
        const double cy = y + 0.5;
        double from = left, to = right;
        if (slanted) {
            const double across = x0 + (cy - y0) * slope;
            from = std::max(from, across - span);
            to = std::min(to, across + span);
        }
        const int firstColumn = std::max(static_cast<int>(std::ceil(from - 0.5)), rows.left);
        const int lastColumn = std::min(static_cast<int>(std::floor(to - 0.5)), rows.right - 1);
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const double cx = x + 0.5;
            const bool nearCap = (capStart && square(cx - x0) + square(cy - y0) <= reach2) ||
                                 (capEnd && square(cx - x1) + square(cy - y1) <= reach2);
            const bool folded = (before && nearBefore.SquareTo(cx, cy) <= reach2) ||
                                (after && nearAfter.SquareTo(cx, cy) <= reach2);
            if (nearCap || folded) {
                Cover(x, y, Sampled(x, y, together, count));
                continue;
            }
            const double t = ((cx - x0) * dx + (cy - y0) * dy) * inverse2;
            if (t > 0 && t < 1) {
                // Beside the leg: the distance to its line.
                Cover(x, y, table.At(beside, std::fabs((cx - x0) * nx + (cy - y0) * ny)));
                continue;
            }
            // Before a start that is no cap lies the join with the leg before,
            // which covered these pixels from its end, the same point.
            if (t <= 0 && !capStart) continue;
            // Past an end: the cap's or join's edge faces the pixel.
            const double ex = cx - (t <= 0 ? x0 : x1), ey = cy - (t <= 0 ? y0 : y1);
            const double distance2 = ex * ex + ey * ey;
            if (distance2 > reach2) continue;
            const double distance = std::sqrt(distance2);
            const std::uint8_t* along =
                distance > 1e-9 ? table.Along(std::max(std::fabs(ex), std::fabs(ey)) / distance) : beside;
            Cover(x, y, table.At(along, distance));
        }
    }
}

template <class LegAt>
void VLineCover::AddLine(size_t legs, LegAt legAt) {
    // Whether leg b, going on from a's end, turns sharply from it.
    auto sharp = [](const VCoverLeg& a, const VCoverLeg& b) {
        const double ax = a.x1 - a.x0, ay = a.y1 - a.y0, bx = b.x1 - b.x0, by = b.y1 - b.y0;
        const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
        return la > 0 && lb > 0 && (ax * bx + ay * by) < kSharpTurn * la * lb;
    };
    if (legs == 0) return;
    VCoverLeg previous{}, current = legAt(0), next{};
    for (size_t i = 0; i < legs; ++i) {
        if (i + 1 < legs) next = legAt(i + 1);
        const bool sharpBefore = i > 0 && sharp(previous, current);
        const bool sharpAfter = i + 1 < legs && sharp(current, next);
        AddLeg(current, sharpBefore ? &previous : nullptr, sharpAfter ? &next : nullptr, i == 0, i + 1 == legs);
        previous = current;
        current = next;
    }
}

void VLineCover::AddLegs(const std::vector<owl::TPoint>& points, size_t first, size_t last) {
    if (last <= first) return;
    AddLine(last - first, [&](size_t k) {
        const size_t i = first + k;
        return VCoverLeg{points[i].x + rows.shiftX, points[i].y + rows.shiftY, points[i + 1].x + rows.shiftX,
                         points[i + 1].y + rows.shiftY};
    });
}

void VLineCover::AddLegs(const std::vector<std::pair<double, double>>& points) {
    if (points.size() == 1) AddLeg(points[0].first, points[0].second, points[0].first, points[0].second);
    if (points.size() < 2) return;
    AddLine(points.size() - 1, [&](size_t i) {
        return VCoverLeg{points[i].first, points[i].second, points[i + 1].first, points[i + 1].second};
    });
}

void VLineCover::Put(std::uint32_t rgb) {
    const std::uint32_t r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    for (const Touched& t : touched) {
        const std::uint32_t share = shares[t.at];
        shares[t.at] = 0;
        auto* pixel = reinterpret_cast<std::uint32_t*>(rows.data + t.pixel);
        const std::uint32_t old = *pixel, keep = 255 - share;
        const std::uint32_t nr = mulByte(r, share) + mulByte((old >> 16) & 0xff, keep);
        const std::uint32_t ng = mulByte(g, share) + mulByte((old >> 8) & 0xff, keep);
        const std::uint32_t nb = mulByte(b, share) + mulByte(old & 0xff, keep);
        *pixel = 0xff000000u | (nr << 16) | (ng << 8) | nb;
    }
    touched.clear();
}

std::optional<VCoverRows> vCoverRowsOf(cairo_t* context, const VBandState& style, std::uint32_t& rgb) {
    if (style.op != CAIRO_OPERATOR_OVER || style.antialias == CAIRO_ANTIALIAS_NONE ||
        style.cap != CAIRO_LINE_CAP_ROUND || style.join != CAIRO_LINE_JOIN_ROUND || !(style.lineWidth > 0) ||
        style.lineWidth > VLineCover::kMostWidth || !style.source)
        return std::nullopt;
    const cairo_matrix_t& m = style.matrix;
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return std::nullopt;
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (cairo_pattern_get_rgba(style.source.get(), &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS ||
        alpha != 1)
        return std::nullopt;
    cairo_surface_t* target = cairo_get_target(context);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24 || cairo_image_surface_get_data(target) == nullptr)
        return std::nullopt;
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    VCoverRows rows;
    rows.data = cairo_image_surface_get_data(target);
    rows.stride = cairo_image_surface_get_stride(target);
    rows.right = cairo_image_surface_get_width(target);
    rows.bottom = cairo_image_surface_get_height(target);
    rows.shiftX = m.x0 + offsetX;
    rows.shiftY = m.y0 + offsetY;
    // The clip, in the image's pixels: none (the whole image) or a rectangle of them.
    cairo_save(context);
    cairo_identity_matrix(context);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(context);
    cairo_restore(context);
    bool whole = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1;
    if (whole) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        const double x1 = r.x + offsetX, y1 = r.y + offsetY, x2 = x1 + r.width, y2 = y1 + r.height;
        whole = x1 == std::floor(x1) && y1 == std::floor(y1) && x2 == std::floor(x2) && y2 == std::floor(y2);
        if (whole) {
            rows.left = std::max(rows.left, static_cast<int>(x1));
            rows.top = std::max(rows.top, static_cast<int>(y1));
            rows.right = std::min(rows.right, static_cast<int>(x2));
            rows.bottom = std::min(rows.bottom, static_cast<int>(y2));
        }
    }
    cairo_rectangle_list_destroy(clip);
    if (!whole) return std::nullopt;
    // As cairo turns a colour into bytes.
    auto byte = [](double c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    rgb = (byte(red) << 16) | (byte(green) << 8) | byte(blue);
    return rows;
}
