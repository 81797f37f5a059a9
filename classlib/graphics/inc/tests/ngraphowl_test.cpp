/*
 * Draws on surfaces attached to a fake window, on one without a window and on bitmaps, and reads
 * single pixels back to check them. The chosen pixels lie just inside or outside a shape, so they
 * pin down its edges, its fill and its colours.
 */
#include "classlib/graphics/inc/ngraphowl.h"

#include <gtest/gtest.h>

namespace {

const NColor kWhite{255, 255, 255};
const NColor kRed{255, 0, 0};

// Stands in for a window: the size can be changed between calls to Attach, and Present records how
// often it ran and with what size.
struct Window : NSurfaceTarget {
    NPoint size{100, 80};
    int presented = 0;
    NPoint shownSize;
    NPoint GetClientSize() const override { return size; }
    void Present(const NRaster& image) override {
        ++presented;
        shownSize = {image.Width(), image.Height()};
    }
};

TEST(NGraphSys, UnattachedSurfaceIgnoresDrawing) {
    NGraphSys s;
    s.Line(0, 0, 10, 10);
    s.SetPixel(1, 1, kRed);
    s.Flush();
    EXPECT_EQ(s.GetTargetRaster(), nullptr);
    EXPECT_EQ(s.GetPixel(1, 1), NColor());
}

TEST(NGraphSys, BackBufferFollowsTheWindowSizeAndFlushesOnce) {
    Window w;
    NGraphSys s;
    ASSERT_TRUE(s.Attach(&w));
    EXPECT_FALSE(s.HasBackBuffer());
    // The zeros have no effect; the buffer takes the 100 by 80 of the window.
    ASSERT_TRUE(s.CreateBackBuffer(0, 0));
    s.SetPixel(5, 5, kRed);
    EXPECT_EQ(s.GetWindowImage()->GetPixel(5, 5), kWhite);  // not shown before the flush
    s.Flush();
    EXPECT_EQ(w.presented, 1);
    EXPECT_EQ(s.GetWindowImage()->GetPixel(5, 5), kRed);
    w.size = {160, 120};
    // Attaching again is how a new window size reaches the surface; it rebuilds the back buffer
    // too.
    ASSERT_TRUE(s.Attach(&w));
    EXPECT_EQ(s.GetTargetRaster()->Width(), 160);
    s.Flush();
    EXPECT_EQ(w.shownSize.x, 160);
    EXPECT_EQ(w.shownSize.y, 120);
}

TEST(NGraphSys, ShapesOnTheRaster) {
    Window w;
    NGraphSys s;
    s.Attach(&w);
    s.SetPenColor({0, 0, 0});
    s.SetFillColor(kRed);
    NPoint triangle[3] = {{10, 10}, {40, 10}, {10, 40}};
    s.Polygon(triangle, 2);
    EXPECT_EQ(s.GetPixel(15, 15), kRed);
    // The slanted side runs along x + y = 50, so (38, 38) is well outside and (15, 15) inside.
    EXPECT_EQ(s.GetPixel(38, 38), kWhite);
    EXPECT_EQ(s.GetPixel(20, 10), NColor(0, 0, 0));
    // Outline only, the fill style kept; the filled one uses the brush colour.
    s.SetFillStyle(NGraphSys::kSolid);
    s.Ellipse(50, 10, 70, 30);
    EXPECT_EQ(s.GetFillStyle(), NGraphSys::kSolid);
    EXPECT_EQ(s.GetPixel(60, 20), kWhite);
    // Column 50 is the leftmost of the box, where the outline touches it near the middle row.
    EXPECT_EQ(s.GetPixel(50, 20), NColor(0, 0, 0));
    s.FillEllipse(50, 40, 70, 60);
    EXPECT_EQ(s.GetPixel(60, 50), kRed);
    // Only the viewport's screen rectangle is filled.
    s.SetFillColor({0, 0, 255});
    s.FillViewport({{0, 0, 100, 80}, {80, 60, 90, 70}});
    EXPECT_EQ(s.GetPixel(85, 65), NColor(0, 0, 255));
    EXPECT_EQ(s.GetPixel(75, 65), kWhite);
    // A line stops before its end point, like the platform's.
    s.Line(0, 79, 5, 79);
    EXPECT_EQ(s.GetPixel(4, 79), NColor(0, 0, 0));
    EXPECT_EQ(s.GetPixel(5, 79), kWhite);
}

TEST(NBitmap, OwnSizeResizeAndCopy) {
    NBitmap a(10, 8), b(20, 20);
    NPoint size;
    a.GetSize(size);
    EXPECT_EQ(size.x, 10);
    a.SetPixel(0, 0, kRed);
    // The source pixel (0, 0) lands on the offset itself.
    a.DrawTo(5, 5, &b);
    EXPECT_EQ(b.GetPixel(5, 5), kRed);
    a.DrawTo(0, 0, nullptr);
    a.Resize(30, 3);
    a.GetSize(size);
    EXPECT_EQ(size.x, 30);
    EXPECT_EQ(size.y, 3);
}

}  // namespace
