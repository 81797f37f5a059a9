#include "win/wingraph/pixelrun.h"

#include <algorithm>
#include <cmath>

std::vector<owl::TPoint> vMergePixelRuns(const std::vector<owl::TPoint>& pixels, bool byColumn) {
    std::vector<owl::TPoint> out;
    out.reserve(pixels.size());
    size_t i = 0;
    while (i < pixels.size()) {
        size_t end = i + 1;
        if (byColumn)
            while (end < pixels.size() && pixels[end].x == pixels[i].x) ++end;
        // The run [i, end): its first, extremes and last, each once and in order.
        size_t low = i, high = i;
        for (size_t k = i; k < end; ++k) {
            if (pixels[k].y < pixels[low].y) low = k;
            if (pixels[k].y > pixels[high].y) high = k;
        }
        const size_t picks[] = {i, std::min(low, high), std::max(low, high), end - 1};
        for (size_t k : picks)
            if (out.empty() || !(out.back() == pixels[k])) out.push_back(pixels[k]);
        i = end;
    }
    return out;
}

// Each leg is grown a pixel at a time while its direction stays in every
// pixel's cone, the directions from the leg's start that pass within the
// tolerance of that pixel: one pass, whatever the length of the legs. The
// cone is kept as its two edges, turned from the pixels' offsets, so that a
// pixel costs a square root and a few products rather than angles. A pixel
// that falls back toward the start (the line turned) ends the leg, so that
// every pixel lies beside the leg and not beyond its end.
std::vector<owl::TPoint> vSimplifyPixels(const std::vector<owl::TPoint>& pixels, double tolerance) {
    if (pixels.size() < 3) return pixels;
    struct Offset {
        double x, y;
    };
    // Above zero where `a` turns to `b` the way +x turns to +y, by less than half a turn.
    auto beyond = [](const Offset& a, const Offset& b) { return a.x * b.y - a.y * b.x; };
    std::vector<owl::TPoint> out{pixels.front()};
    out.reserve(pixels.size() / 4 + 2);
    const double tolerance2 = tolerance * tolerance;
    size_t start = 0;
    while (start + 1 < pixels.size()) {
        const owl::TPoint& from = pixels[start];
        Offset low{0, 0}, high{0, 0};  // the cone's edges, once aimed
        double reach = 0;
        bool aimed = false;
        size_t end = start + 1;
        for (size_t k = start + 1; k < pixels.size(); ++k) {
            const double dx = pixels[k].x - from.x, dy = pixels[k].y - from.y;
            const double distance2 = dx * dx + dy * dy;
            const double distance = std::sqrt(distance2);
            if (distance < reach - tolerance) break;
            reach = std::max(reach, distance);
            if (distance2 <= tolerance2) {
                end = k;
                continue;
            }
            // The offset turned either way by the angle whose sine is tolerance / distance.
            const double along = std::sqrt(distance2 - tolerance2);
            const Offset right{dx * along + dy * tolerance, dy * along - dx * tolerance};
            const Offset left{dx * along - dy * tolerance, dy * along + dx * tolerance};
            if (!aimed) {
                low = right;
                high = left;
                aimed = true;
                end = k;
                continue;
            }
            const Offset at{dx, dy};
            if (beyond(low, at) < 0 || beyond(at, high) < 0) break;
            if (beyond(low, right) > 0) low = right;
            if (beyond(left, high) > 0) high = left;
            end = k;
        }
        out.push_back(pixels[end]);
        start = end;
    }
    return out;
}
