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

std::vector<VPixelRuns> vPolylineRunsByBand(const std::vector<owl::TPoint>& pixels, const std::vector<int>& edges,
                                            int margin) {
    if (edges.size() < 2) return {};
    const size_t bands = edges.size() - 1;
    std::vector<VPixelRuns> runs(bands);
    // One past the leg each band took last: a band's run goes on while it takes leg after leg.
    std::vector<size_t> after(bands, 0);
    for (size_t k = 0; k + 1 < pixels.size(); ++k) {
        const owl::TPoint& from = pixels[k];
        const owl::TPoint& to = pixels[k + 1];
        const int low = std::min(from.y, to.y) - margin, high = std::max(from.y, to.y) + margin;
        // The first band with a row at or past `low`.
        size_t b = static_cast<size_t>(std::upper_bound(edges.begin() + 1, edges.end(), low) - (edges.begin() + 1));
        for (; b < bands && edges[b] <= high; ++b) {
            if (!runs[b].empty() && after[b] == k)
                runs[b].back().push_back(to);
            else
                runs[b].push_back({from, to});
            after[b] = k + 1;
        }
    }
    return runs;
}
