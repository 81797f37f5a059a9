// A thin line drawn straight into an image's pixels: it covers each pixel
// the track passes through, nothing far from it, as cairo's smoothed stroke
// does give or take a shade, and a band of rows gets the line's pixels in
// it and nothing beyond. Where it cannot draw as cairo would, it says so.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/wingraph/bandpaint.h"
#include "win/wingraph/linecover.h"

namespace {

constexpr int kCoverTestWidth = 72, kCoverTestHeight = 56;

using CoverSurface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
using CoverTrack = std::vector<std::pair<double, double>>;

CoverSurface whiteCoverImage(cairo_format_t format = CAIRO_FORMAT_RGB24) {
    CoverSurface image(cairo_image_surface_create(format, kCoverTestWidth, kCoverTestHeight), cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

// How dark the pixel is (0 white, 255 black), from its green.
int coverDarkness(cairo_surface_t* image, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    return 255 - static_cast<int>((pixel >> 8) & 0xff);
}

// The track in black, one pixel wide, on the rows [top, bottom) of the image.
void coverTrackOn(cairo_surface_t* image, const CoverTrack& track, int top, int bottom) {
    VCoverRows rows;
    rows.data = cairo_image_surface_get_data(image);
    rows.stride = cairo_image_surface_get_stride(image);
    rows.right = kCoverTestWidth;
    rows.top = top;
    rows.bottom = bottom;
    VLineCover cover(rows, 1);
    cover.AddLegs(track);
    cover.Put(0x000000);
    cairo_surface_mark_dirty(image);
}

// cairo's stroke of the track, the way the plots stroked it.
void strokeTrackWithCairo(cairo_surface_t* image, const CoverTrack& track) {
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, track[0].first, track[0].second);
    for (size_t i = 1; i < track.size(); ++i) cairo_line_to(cr, track[i].first, track[i].second);
    if (track.size() == 1) cairo_line_to(cr, track[0].first, track[0].second);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
}

// From the pixel's centre to the nearest point of the track.
double coverDistanceToTrack(const CoverTrack& track, int x, int y) {
    const double cx = x + 0.5, cy = y + 0.5;
    double best = 1e9;
    for (size_t i = 0; i < track.size(); ++i) {
        const auto [x0, y0] = track[i];
        const auto [x1, y1] = i + 1 < track.size() ? track[i + 1] : track[i];
        const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? std::clamp(((cx - x0) * dx + (cy - y0) * dy) / length2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(cx - (x0 + t * dx), cy - (y0 + t * dy)));
    }
    return best;
}

// An arc of legs of about 2.5 pixels, each turning 8 degrees from the one before.
CoverTrack coverArcOfShortLegs() {
    CoverTrack arc;
    for (int degrees = 0; degrees <= 300; degrees += 8) {
        const double angle = degrees * 3.14159265358979 / 180;
        arc.emplace_back(36.3 + 18 * std::cos(angle), 28.1 + 18 * std::sin(angle));
    }
    return arc;
}

TEST(LineCover, CoversThePixelsATrackPassesThroughAsCairoStrokesIt) {
    struct Case {
        const char* name;
        CoverTrack track;
        int top, bottom;  // a band of rows the line is drawn on as well
    } const cases[] = {
        {"short diagonal", {{10.5, 10.5}, {13.5, 12.5}}, 0, kCoverTestHeight},
        {"long shallow diagonal", {{1.5, 3.5}, {70.5, 40.5}}, 12, 30},
        {"long steep diagonal", {{20.5, 0.5}, {31.5, 55.5}}, 20, 21},
        {"across, then down", {{5.5, 20.5}, {60.5, 20.5}, {60.5, 50.5}}, 19, 22},
        {"a sharp turn back", {{8.5, 40.5}, {50.5, 30.5}, {12.5, 33.5}}, 31, 40},
        {"back over itself: covered once", {{6.5, 6.5}, {40.5, 16.5}, {6.5, 6.5}}, 0, 10},
        {"a leg shorter than a pixel", {{30.5, 30.5}, {30.9, 30.8}}, 30, 31},
        {"many legs shorter than a pixel",
         {{40.5, 10.5}, {40.8, 10.7}, {41.2, 10.9}, {41.6, 11.0}, {41.9, 11.4}, {42.4, 11.5}},
         11,
         12},
        {"an arc of short legs", coverArcOfShortLegs(), 9, 14},
        {"a zigzag of short legs turning gently",
         {{10.5, 45.5}, {12.5, 46.0}, {14.5, 45.5}, {16.5, 46.1}, {18.3, 45.6}, {20.4, 46.0}, {22.1, 45.4}},
         45,
         47},
        {"a dot", {{50.5, 45.5}}, 44, 47},
        {"off the picture's edges", {{-10.5, 50.5}, {30.5, 60.5}, {80.5, -4.5}}, 50, kCoverTestHeight},
    };
    // cairo's stroke covers a pixel by a share of its area on a finer grid;
    // ours by the share of a straight strip, the same where a leg runs
    // straight past it, a shade more or less where legs meet or end.
    constexpr int kShade = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverSurface ours = whiteCoverImage(), theirs = whiteCoverImage(), band = whiteCoverImage();
        coverTrackOn(ours.get(), c.track, 0, kCoverTestHeight);
        strokeTrackWithCairo(theirs.get(), c.track);
        coverTrackOn(band.get(), c.track, c.top, c.bottom);
        int worst = 0;
        for (int y = 0; y < kCoverTestHeight; ++y)
            for (int x = 0; x < kCoverTestWidth; ++x) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                const int dark = coverDarkness(ours.get(), x, y);
                const double distance = coverDistanceToTrack(c.track, x, y);
                // The line passes within the pixel's middle: most of it is covered.
                if (distance <= 0.5 && c.track.size() > 1) {
                    EXPECT_GE(dark, 110);
                }
                // A line a pixel wide reaches no pixel whose square it cannot touch.
                if (distance > 0.5 + 0.7072) {
                    EXPECT_EQ(dark, 0);
                }
                worst = std::max(worst, std::abs(dark - coverDarkness(theirs.get(), x, y)));
                // The band: the line's pixels within it, nothing beyond.
                const bool inBand = y >= c.top && y < c.bottom;
                EXPECT_EQ(coverDarkness(band.get(), x, y), inBand ? dark : 0);
            }
        EXPECT_LE(worst, kShade);
    }
}

// A leg shorter than a pixel darkens its pixel as cairo's dot does, more or less.
TEST(LineCover, ADotCoversItsPixel) {
    CoverSurface ours = whiteCoverImage(), theirs = whiteCoverImage();
    const CoverTrack dot{{20.5, 20.5}, {20.6, 20.5}};
    coverTrackOn(ours.get(), dot, 0, kCoverTestHeight);
    strokeTrackWithCairo(theirs.get(), dot);
    EXPECT_GE(coverDarkness(ours.get(), 20, 20), 180);
    EXPECT_NEAR(coverDarkness(ours.get(), 20, 20), coverDarkness(theirs.get(), 20, 20), 24);
}

// Where the context draws on an image as the line cover does, it is given
// the image's pixels the stroke may reach; elsewhere cairo strokes.
TEST(LineCover, TakesOnlyTargetsAndStylesItDrawsAsCairoWould) {
    enum Target { kImage, kBandRows, kArgbImage, kRecording };
    struct Case {
        const char* name;
        Target target;
        void (*change)(VBandState&);
        int clip;  // 0 none, 1 a rectangle of whole pixels, 2 two rectangles, 3 a rectangle off the pixels
        bool taken;
        int left, top, right, bottom;
        double shiftY;
    } const cases[] = {
        {"the plots' line on an image", kImage, nullptr, 0, true, 0, 0, kCoverTestWidth, kCoverTestHeight, 0.5},
        {"a band's rows", kBandRows, nullptr, 0, true, 0, 0, kCoverTestWidth, 16, 0.5 - 20},
        {"clipped to a rectangle", kImage, nullptr, 1, true, 10, 5, 40, 25, 0.5},
        {"clipped to two rectangles", kImage, nullptr, 2, false, 0, 0, 0, 0, 0},
        {"clipped off the pixels' edges", kImage, nullptr, 3, false, 0, 0, 0, 0, 0},
        {"an image with alpha", kArgbImage, nullptr, 0, false, 0, 0, 0, 0, 0},
        {"a recording", kRecording, nullptr, 0, false, 0, 0, 0, 0, 0},
        {"scaled", kImage, [](VBandState& s) { cairo_matrix_scale(&s.matrix, 2, 2); }, 0, false, 0, 0, 0, 0, 0},
        {"see-through colour", kImage,
         [](VBandState& s) { s.source.reset(cairo_pattern_create_rgba(0, 0, 1, 0.5), cairo_pattern_destroy); }, 0,
         false, 0, 0, 0, 0, 0},
        {"square caps", kImage, [](VBandState& s) { s.cap = CAIRO_LINE_CAP_SQUARE; }, 0, false, 0, 0, 0, 0, 0},
        {"mitred joins", kImage, [](VBandState& s) { s.join = CAIRO_LINE_JOIN_MITER; }, 0, false, 0, 0, 0, 0, 0},
        {"not smoothed", kImage, [](VBandState& s) { s.antialias = CAIRO_ANTIALIAS_NONE; }, 0, false, 0, 0, 0, 0, 0},
        {"too wide", kImage, [](VBandState& s) { s.lineWidth = 6; }, 0, false, 0, 0, 0, 0, 0},
        {"copied over", kImage, [](VBandState& s) { s.op = CAIRO_OPERATOR_SOURCE; }, 0, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverSurface surface = c.target == kArgbImage ? whiteCoverImage(CAIRO_FORMAT_ARGB32) : whiteCoverImage();
        if (c.target == kRecording) surface = CoverSurface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr),
                                                            cairo_surface_destroy);
        if (c.target == kBandRows) {
            // Rows 20 to 36 as their own image at their place, as a band draws on them.
            cairo_surface_t* rows = cairo_image_surface_create_for_data(
                cairo_image_surface_get_data(surface.get()) + 20 * cairo_image_surface_get_stride(surface.get()),
                CAIRO_FORMAT_RGB24, kCoverTestWidth, 16, cairo_image_surface_get_stride(surface.get()));
            cairo_surface_set_device_offset(rows, 0, -20);
            surface = CoverSurface(rows, cairo_surface_destroy);
        }
        cairo_t* cr = cairo_create(surface.get());
        if (c.clip == 1 || c.clip == 3) cairo_rectangle(cr, 10, 5, c.clip == 1 ? 30 : 30.5, 20);
        if (c.clip == 2) {
            cairo_rectangle(cr, 0, 0, 10, 10);
            cairo_rectangle(cr, 20, 20, 10, 10);
        }
        if (c.clip != 0) cairo_clip(cr);
        VBandState style;
        cairo_matrix_init_translate(&style.matrix, 0.5, 0.5);
        style.lineWidth = 1;
        style.cap = CAIRO_LINE_CAP_ROUND;
        style.join = CAIRO_LINE_JOIN_ROUND;
        style.source.reset(cairo_pattern_create_rgb(1, 0.5, 0), cairo_pattern_destroy);
        if (c.change) c.change(style);
        std::uint32_t rgb = 0;
        const std::optional<VCoverRows> rows = vCoverRowsOf(cr, style, rgb);
        ASSERT_EQ(rows.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(rgb, 0xff8000u);
            EXPECT_EQ(rows->left, c.left);
            EXPECT_EQ(rows->top, c.top);
            EXPECT_EQ(rows->right, c.right);
            EXPECT_EQ(rows->bottom, c.bottom);
            EXPECT_EQ(rows->shiftX, 0.5);
            EXPECT_EQ(rows->shiftY, c.shiftY);
        }
        // The context's own mapping is as it was.
        cairo_matrix_t after;
        cairo_get_matrix(cr, &after);
        EXPECT_EQ(after.xx, 1);
        EXPECT_EQ(after.x0, 0);
        cairo_destroy(cr);
    }
}

}  // namespace
