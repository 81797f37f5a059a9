#pragma once
// The pixels of a polyline with what a stroke of them cannot show taken out,
// so that a long line costs what it covers on the device rather than the
// number of its points.

#include <vector>

#include "platform/ui/geometry.h"

// Drops each pixel equal to the one before it. With `byColumn`, a run of
// pixels in one column keeps only its first, its highest, its lowest and its
// last, in their order: the stroke covers the same pixels as long as its pen
// is solid (dashes would be laid out along a shorter path).
std::vector<owl::TPoint> vMergePixelRuns(const std::vector<owl::TPoint>& pixels, bool byColumn);

// The runs of a polyline's legs that come within `margin` pixels of the rows
// `top` to `bottom` (a band of the picture). A stroke of the runs covers the
// rows as a stroke of the whole line does, as long as the margin holds the
// pen's width and joins; the runs' new ends lie beyond it.
using VPixelRuns = std::vector<std::vector<owl::TPoint>>;
VPixelRuns vPolylineRunsNearRows(const std::vector<owl::TPoint>& pixels, int top, int bottom, int margin);
