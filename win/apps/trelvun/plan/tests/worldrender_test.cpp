// The globe the plan view shows, drawn to PNG: the whole earth, and a region
// zoomed in far enough that the tiles' detail is drawn.

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "indep/worldmap/worldmap.h"
#include "platform/ui/dc.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace worldmap;

// Save leaves the picture it drew in image, and Count reads only that copy. A second Save replaces
// the first picture, so whatever a test wants counted in the first has to be counted before it.
class WorldPicture : public owl::uitest::GuiTest {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    // Draws the map and writes it as <build>/screenshots/<name>.
    void Save(NWorldMap& map, const std::string& name) {
        NBitmap bitmap(kWidth, kHeight);
        map.Draw(bitmap);
        owl::TMemoryDC dc(kWidth, kHeight);
        // A failed ASSERT leaves only Save, not the test that called it. As image is assigned
        // last, Count would then still see the picture before.
        ASSERT_TRUE(owl::DrawImage(dc, bitmap.GetTargetRaster()->Pixels().data(), kWidth, kHeight, 0, 0));
        const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
        const std::filesystem::path folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(dc.SaveAsPng((folder / name).string()));
        image = *bitmap.GetTargetRaster();
    }
    int Count(bool (*match)(NColor)) const {
        int n = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                n += match(image.GetPixel(x, y));
        return n;
    }

    N3DViewport viewport{{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}};
    NRaster image;
};

// The four colour tests exclude one another: Green needs red below 100 where BorderYellow needs it
// above 200, and PointRed needs green below 80 where both others need it above 150.
bool Black(NColor c) { return c == NColor{0, 0, 0}; }
bool Green(NColor c) { return c.green > 150 && c.red < 100 && c.blue < 100; }
// The plan view draws selected points in full red and the others in dark red.
bool PointRed(NColor c) { return c.red > 100 && c.green < 80 && c.blue < 80; }
bool BorderYellow(NColor c) { return c.red > 200 && c.green > 200 && c.blue < 80; }

TEST_F(WorldPicture, WholeEarthAndAZoomedRegion) {
    NWorldMap map(viewport, ORBELLE_WORLD_FILE);
    // Centred on 45N 10E.
    map.GetView().Rotate(45 * M_PI / 180, 0, -100 * M_PI / 180);
    double lat = 0, lon = 0;
    ASSERT_TRUE(map.ScreenToGeodetic(kWidth / 2, kHeight / 2, lat, lon));
    EXPECT_NEAR(lat, 45, 0.5);
    EXPECT_NEAR(lon, 10, 0.5);
    Save(map, "world-earth.png");
    const int outside = Count(Black), coast = Count(Green);
    // The window has 640 x 480 = 307200 pixels, so more than 153600 of them must be black.
    EXPECT_GT(outside, kWidth * kHeight / 2) << "the globe is small at zoom 12";
    EXPECT_GT(coast, 200);

    for (int i = 0; i < 6; ++i)
        map.ZoomStep(true);  // 12 x 64 = 768
    ASSERT_TRUE(map.IsDetailed());
    Save(map, "world-region.png");
    // A twentieth of the window is 15360 pixels; black also occurs inside the map, so the limit is
    // not zero.
    EXPECT_LT(Count(Black), kWidth * kHeight / 20) << "the region fills the window";
    EXPECT_EQ(Count(PointRed), 0) << "nothing of the map is drawn in the points' red";
    EXPECT_GT(Count(BorderYellow), 100) << "the borders of Europe";
    int loaded = 0;
    // Counts the tiles whose coastline group exists and holds something; a tile without the group
    // adds nothing.
    map.GetScene().FindGroup(kTiledLayer1Group)->ForEachModel([&](N3DModel& tile) {
        if (N3DModelGroup* g = tile.FindGroup(TypeName(kTiledCoastlines)))
            loaded += g->GetCount() > 0;
    });
    EXPECT_GE(loaded, 1) << "the tiles on screen loaded their shorelines";
    EXPECT_LE(loaded, 6) << "and only those";
    // Zooming must keep the centre: the middle pixel still has to read 45 degrees north.
    ASSERT_TRUE(map.ScreenToGeodetic(kWidth / 2, kHeight / 2, lat, lon));
    EXPECT_NEAR(lat, 45, 0.5);
}

}  // namespace
