#pragma once
// A thin solid line drawn straight into an RGB24 image's pixels: each pixel
// takes the colour by the share of it the line's stroke (round caps and
// joins) covers, as cairo's smoothed stroke gives it, give or take a shade
// where legs meet, for a fraction of the work of cairo's stroker on lines
// of many short legs.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"

struct VBandState;

// The pixels of an RGB24 image a line may reach: pixel (x, y) is the 32-bit
// word at data + y * stride + 4 * x, for x in [left, right) and y in
// [top, bottom). A point a drawing gives lies at (x + shiftX, y + shiftY)
// on the image (its mapping and the image's device offset).
struct VCoverRows {
    unsigned char* data = nullptr;
    int stride = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    double shiftX = 0, shiftY = 0;
};

// A leg between two points on the image (a pixel's centre lies at its
// corner plus a half).
struct VCoverLeg {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One line at a time: its legs are gathered, each pixel keeping the largest
// share any leg covers of it (so that where legs overlap, it is covered once),
// and Put lays the line's colour over the pixels by those shares.
class VLineCover {
public:
    // `width` in pixels, more than 0 and at most kMostWidth.
    VLineCover(const VCoverRows& rows, double width);
    static constexpr double kMostWidth = 4;
    // A leg on its own, capped at both ends; a leg of no length is a dot.
    void AddLeg(double x0, double y0, double x1, double y1);
    // The legs between points[first] ... points[last] as a drawing gives them (see VCoverRows).
    void AddLegs(const std::vector<owl::TPoint>& points, size_t first, size_t last);
    // The legs between points on the image, as one line; one point is a dot.
    void AddLegs(const std::vector<std::pair<double, double>>& points);
    // The line in `rgb` (0xRRGGBB) over the pixels it covers; the next line starts.
    void Put(std::uint32_t rgb);

private:
    // A leg of a line: capped at the ends asked for, and sampled together
    // with the legs before and after it, where given (a sharp turn), near
    // them. A start not capped joins the leg added before it, whose end
    // covered the join.
    void AddLeg(const VCoverLeg& leg, const VCoverLeg* before, const VCoverLeg* after, bool capStart, bool capEnd);
    void Cover(int x, int y, double share);
    void Cover(int x, int y, std::uint8_t share);  // of 255
    double Sampled(int x, int y, const VCoverLeg* const* legs, int count) const;
    // The line's legs 0 ... legs - 1, capped at its ends; a sharp turn's two legs sampled together.
    template <class LegAt>
    void AddLine(size_t legs, LegAt legAt);
    VCoverRows rows;
    double half;  // of the width
    // Coverage of each pixel of the rows (0-255) for the line under way, and
    // the pixels it has; the buffers are the thread's, kept from line to line.
    std::vector<std::uint8_t>& shares;
    struct Touched {
        size_t at;     // in `shares`
        size_t pixel;  // bytes into the image
    };
    static std::vector<Touched>& threadTouched();
    std::vector<Touched>& touched;  // the thread's, empty between lines
};

// The pixels of the context's target a stroke in `style` reaches, where
// VLineCover can draw it: an RGB24 image, clipped to a rectangle of whole
// pixels or not at all, the mapping a shift only, an opaque solid colour laid
// over, smoothed, round caps and joins, a width up to VLineCover::kMostWidth.
// `rgb` takes the colour.
std::optional<VCoverRows> vCoverRowsOf(cairo_t* context, const VBandState& style, std::uint32_t& rgb);
