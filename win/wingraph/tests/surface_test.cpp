// A 3-D scene drawn on the raster surface, shown in a window, saved as PNG,
// with labels drawn by the layer's font.
#include <gtest/gtest.h>

#include <filesystem>

#include "classlib/graphics/3d/n3dutil.h"
#include "classlib/graphics/3d/n3dview.h"
#include "platform/ui/application.h"
#include "platform/ui/dc.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "win/wingraph/tests/testpictures.h"
#include "win/wingraph/surfacewin.h"

namespace {

// Draws a small globe scene into a window's back buffer and reads pixels of that raster to see
// that background, grid and label came out. The same raster is then written to a PNG and read back
// through a memory DC. Window events arrive on their own time, so the test polls through this
// helper before it relies on the window's size and before it checks that a paint has happened.
template <class Condition>
bool WaitForSurface(Condition done) {
    return owl::uitest::WaitUntil(done, "the window's state the test checks");
}

class SurfaceTest : public owl::uitest::GuiTest {};

TEST_F(SurfaceTest, GlobeSceneInAWindowAndAsPng) {
    owl::TApplication app("surfacetest");
    auto* frame = new owl::TFrameWindow(nullptr, "Globe");
    frame->Attr.W = 420;
    frame->Attr.H = 420;
    auto* window = new VSurfaceWindow(frame);
    frame->SetClientWindow(window);
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(owl::SW_SHOW);
    // The back buffer and the view below are sized from the client area, so the window must have
    // its real size first.
    ASSERT_TRUE(WaitForSurface([&] { return window->GetClientSize().x > 100; }));

    NGraphSys surface;
    ASSERT_TRUE(surface.Attach(window));
    ASSERT_TRUE(surface.CreateBackBuffer(0, 0));
    surface.SetTextRenderer(std::make_shared<VRasterTextRenderer>());
    NPoint size = window->GetClientSize();
    // The 25 here is used again to find the site's column in the picture; change both together.
    N3DView view({0, 0, -100}, {}, 0, 1, 0, 25, {{}, {0, 0, size.x, size.y}});
    view.UpdateRotation();

    N3DScene scene("globe");
    auto disc = std::make_unique<N3DFlatCircle>(0, 0, 0, 0, "earth");
    // Dark blue disc, yellow grid, red site and white background differ enough for one pixel to
    // tell which of them was drawn there.
    disc->SetAreaColor({0, 0, 96});
    scene.AddModel(std::move(disc));
    auto grid = N3DLatLonGridBuilder().Build("", 0, 0, 0, 15, 2, 15, 2);
    grid->SetPointColor({255, 255, 0});
    scene.AddModel(std::move(grid));
    auto sites = std::make_unique<N3DOSPtSeriesModel>(1, "sites");
    N3DPoint site = N3DUtilities::Default().GeodeticToXYZ(45, 0, 0);
    sites->AddPoint(site.x, site.y, site.z, "Site 1");
    sites->SetPointColor({255, 0, 0});
    sites->ShowLabels(1);
    scene.AddModel(std::move(sites));
    surface.SetFillColor({255, 255, 255});
    scene.Draw(&surface, &view);

    const NRaster& image = *surface.GetWindowImage();
    int cx = size.x / 2, cy = size.y / 2;
    EXPECT_EQ(image.GetPixel(5, 5), NColor(255, 255, 255));  // outside the disc
    // The north pole faces the eye: a full-colour grid point at the centre.
    EXPECT_EQ(image.GetPixel(cx, cy), NColor(255, 255, 0));
    // The site at 45 degrees north, straight above the centre, with its label to the right.
    int siteX = cx + static_cast<int>(25 * site.x);
    bool labelInk = false;
    // Starts five pixels right of the site, to keep its own red point apart from the label, and
    // stays inside the picture. Smoothed edges count when red enough: 60% red over the disc gives
    // a red of 153 and green 0, which passes, while white and yellow fail on green and the bare
    // disc on red.
    for (int y = 0; y < size.y && !labelInk; ++y)
        for (int x = siteX + 5; x < std::min(size.x, siteX + 60) && !labelInk; ++x)
            labelInk = image.GetPixel(x, y).red > 150 && image.GetPixel(x, y).green < 100;
    EXPECT_TRUE(labelInk);

    ASSERT_TRUE(WaitForSurface([&] { return window->GetPaintCount() > 0; }));
    std::filesystem::path png = WingraphOutDir() / "globe.png";
    ASSERT_TRUE(bSaveRasterAsPng(image, png.string()));
    // The same size as the raster and drawn at the origin, so the coordinates checked above hold
    // here too. Yellow at the centre would turn to cyan if red and blue were swapped on the way
    // through the file.
    owl::TMemoryDC back(size.x, size.y);
    ASSERT_TRUE(back.DrawPicture(png.string(), 0, 0));
    EXPECT_EQ(back.GetPixel(cx, cy), owl::TColor(255, 255, 0));
    EXPECT_EQ(back.GetPixel(5, 5), owl::TColor::White);
}

}  // namespace
