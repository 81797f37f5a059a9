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

VPixelRuns vPolylineRunsNearRows(const std::vector<owl::TPoint>& pixels, int top, int bottom, int margin) {
    VPixelRuns runs;
    // One past the leg taken last: a run goes on while it takes leg after leg.
    size_t after = 0;
    for (size_t k = 0; k + 1 < pixels.size(); ++k) {
        const owl::TPoint& from = pixels[k];
        const owl::TPoint& to = pixels[k + 1];
        if (std::min(from.y, to.y) - margin >= bottom || std::max(from.y, to.y) + margin < top) continue;
        if (!runs.empty() && after == k)
            runs.back().push_back(to);
        else
            runs.push_back({from, to});
        after = k + 1;
    }
    return runs;
}
