#pragma once
// The pixels of a polyline with what a stroke of them cannot show taken out,
// so that a long line costs what it covers on the device rather than the
// number of its points.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/ui/geometry.h"

// Drops each pixel equal to the one before it. With `byColumn`, a run of
// pixels in one column keeps only its first, its highest, its lowest and its
// last, in their order: the stroke covers the same pixels as long as its pen
// is solid (dashes would be laid out along a shorter path).
std::vector<owl::TPoint> vMergePixelRuns(const std::vector<owl::TPoint>& pixels, bool byColumn);

// The polyline through fewer of its pixels: a leg goes straight from one
// kept pixel to a later one as long as no pixel between strays more than
// `tolerance` pixels from it. The first and last pixels stay; at device
// resolution a stroke of the result covers what the whole line's does, give
// or take the shading of a pixel at its edge, for a fraction of the legs.
std::vector<owl::TPoint> vSimplifyPixels(const std::vector<owl::TPoint>& pixels, double tolerance);

// The runs of a polyline's legs that come within `margin` pixels of the rows
// `top` to `bottom` (a band of the picture), each given to `run` as the
// indices of its first and last pixel, in order. A stroke of the runs covers
// the rows as a stroke of the whole line does, as long as the margin holds
// the pen's width and joins; the runs' new ends lie beyond it.
template <class Run>
void vForEachRunNearRows(const std::vector<owl::TPoint>& pixels, int top, int bottom, int margin, Run run) {
    size_t first = 0, last = 0;  // of the run under way; none while last == 0
    for (size_t k = 0; k + 1 < pixels.size(); ++k) {
        const owl::TPoint& from = pixels[k];
        const owl::TPoint& to = pixels[k + 1];
        if (std::min(from.y, to.y) - margin >= bottom || std::max(from.y, to.y) + margin < top) continue;
        // A run goes on while it takes leg after leg.
        if (last == 0 || last != k) {
            if (last != 0) run(first, last);
            first = k;
        }
        last = k + 1;
    }
    if (last != 0) run(first, last);
}
