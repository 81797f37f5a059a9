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
// tolerance of that pixel: one pass, whatever the length of the legs. A
// pixel that falls back toward the start (the line turned) ends the leg, so
// that every pixel lies beside the leg and not beyond its end.
std::vector<owl::TPoint> vSimplifyPixels(const std::vector<owl::TPoint>& pixels, double tolerance) {
    if (pixels.size() < 3) return pixels;
    std::vector<owl::TPoint> out{pixels.front()};
    size_t start = 0;
    while (start + 1 < pixels.size()) {
        const owl::TPoint& from = pixels[start];
        double base = 0, low = 0, high = 0, reach = 0;
        bool aimed = false;
        size_t end = start + 1;
        for (size_t k = start + 1; k < pixels.size(); ++k) {
            const double dx = pixels[k].x - from.x, dy = pixels[k].y - from.y;
            const double distance = std::hypot(dx, dy);
            if (distance < reach - tolerance) break;
            reach = std::max(reach, distance);
            if (distance <= tolerance) {
                end = k;
                continue;
            }
            const double half = std::asin(tolerance / distance);
            if (!aimed) {
                base = std::atan2(dy, dx);
                low = -half;
                high = half;
                aimed = true;
                end = k;
                continue;
            }
            const double angle = std::remainder(std::atan2(dy, dx) - base, 2 * M_PI);
            if (angle < low || angle > high) break;
            low = std::max(low, angle - half);
            high = std::min(high, angle + half);
            end = k;
        }
        out.push_back(pixels[end]);
        start = end;
    }
    return out;
}
