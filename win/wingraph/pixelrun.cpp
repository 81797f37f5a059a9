#include "win/wingraph/pixelrun.h"

#include <algorithm>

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
