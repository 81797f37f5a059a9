// The world data file: what the writer stores the reader gives back, damaged
// files give errors, and the generated file holds the GSHHG coastlines.

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "indep/worldmap/gobfile.h"
#include "indep/worldmap/worldmessage.h"
#include "testsupport/realdata.h"
#include "win/winext/msgboxr.h"

using namespace worldmap;

namespace {

// The program shows the world map's messages in its message boxes; so do the tests.
void ShowGobFileMessage(const std::string& text, const char* caption, unsigned style) {
    // Going through iMessageBox matters, because the tests below swap in a recording presenter
    // there to capture text, caption and style.
    iMessageBox(nullptr, text.c_str(), caption, style, nullptr);
}

// Builds a polyline whose first point differs from the rest in both byte fields: point 0 gets
// connect 0 (a start) and kind 9, later points connect 1 and kind 0. A reader that swaps or drops
// either field therefore shows up. Point 2 is (2, -2, 0.5).
GobModel Line(const std::string& name, int points) {
    GobModel m;
    m.name = name;
    m.flags = kDrawLines | kPolylineMode;
    for (int i = 0; i < points; ++i) m.points.push_back({float(i), float(-i), 0.5f, uint8_t(i ? 1 : 0), uint8_t(i ? 0 : 9)});
    return m;
}

// Wraps one Line in a container of type code 1. The line sits in a child group named after the
// type, and that group name is what a tile load has to match.
GobModel Tile(const std::string& tile, int type, int points) {
    GobModel c;
    c.typeCode = 1;
    c.name = tile;
    c.children.push_back({TypeName(type), {Line(tile, points)}});
    return c;
}

TEST(WorldFile, TileNames) {
    // Negative values give S and W, while zero counts as N and E. The numbers are not padded.
    EXPECT_EQ(TileName(-90, -180), "S90W180");
    EXPECT_EQ(TileName(0, 0), "N0E0");
    EXPECT_EQ(TileName(60, 150), "N60E150");
}

TEST(WorldFile, WhatIsWrittenReadsBack) {
    testsupport::TempDir dir;
    GobWriter w;
    w.Add(kRoughCoastlines, "Coast", Line("Coast", 3));
    GobModel cities;
    cities.typeCode = 2;
    cities.name = "Cities";
    cities.points = {{1, 2, 3}, {4, 5, 6}};
    // The second label is longer than the file keeps: 40 characters go in and 31 come back,
    // checked after the load.
    cities.labels = {"Alpha", std::string(40, 'L')};
    w.Add(kRoughMajorCities, "Cities", cities);
    w.Add(kTiledCoastlines, "N0E0", Tile("N0E0", kTiledCoastlines, 4));
    // The entry is filed under kTiledPolitical but its child group carries the kTiledCoastlines
    // name, so the index lookup succeeds and only the group check can fail.
    w.Add(kTiledPolitical, "N0E0", Tile("N0E0", kTiledCoastlines, 2));  // holds the wrong group
    ASSERT_TRUE(w.Write(dir / "DATA.GOB"));

    N3DGobFile f;
    ASSERT_EQ(f.Open(dir / "DATA.GOB"), kGobOk);
    EXPECT_TRUE(f.HadTag());
    // The file's type count follows the highest type added, not the number of types in use: four
    // types were added here.
    EXPECT_EQ(f.TypeCount(), kTiledPolitical + 1);
    std::vector<GobModel> coast;
    ASSERT_EQ(f.LoadType(kRoughCoastlines, coast), kGobOk);
    ASSERT_EQ(coast.size(), 1u);
    ASSERT_EQ(coast[0].points.size(), 3u);
    EXPECT_EQ(coast[0].points[2].x, 2.0f);
    EXPECT_EQ(coast[0].points[0].kind, 9);
    EXPECT_EQ(coast[0].flags, kDrawLines | kPolylineMode);
    std::vector<GobModel> c;
    ASSERT_EQ(f.LoadType(kRoughMajorCities, c), kGobOk);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].labels, (std::vector<std::string>{"Alpha", std::string(31, 'L')}));
    std::optional<std::vector<GobModel>> tile;
    ASSERT_EQ(f.LoadTileType(kTiledCoastlines, "N0E0", tile), kGobOk);
    ASSERT_TRUE(tile);
    EXPECT_EQ((*tile)[0].points.size(), 4u);
    // A tile without an entry is no error. The result is kGobOk with the optional emptied, even
    // though the previous call had filled it.
    EXPECT_EQ(f.LoadTileType(kTiledCoastlines, "N30E0", tile), kGobOk);
    EXPECT_FALSE(tile);
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* const previous = vSetMessageBoxPresenter(&boxes);
    vSetWorldMapMessageBox(ShowGobFileMessage);
    EXPECT_EQ(f.LoadTileType(kTiledPolitical, "N0E0", tile), kGobBadFile);
    // The previous presenter goes back before the checks, since boxes is a local and must not stay
    // installed after the test ends.
    vSetMessageBoxPresenter(previous);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "a note for the tile holding another type's group";
    EXPECT_EQ(boxes.Boxes()[0].text, "This is a bad thing");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Note:");
    // This note has no icon, unlike the messages for damaged files, which carry the error icon.
    EXPECT_EQ(boxes.Boxes()[0].style & os::MB_ICONMASK, 0u);
    EXPECT_EQ(f.LoadTileType(kTiledMajorCities, "N0E0", tile), kGobOk) << "a type beyond the file's";
    EXPECT_FALSE(tile);
    EXPECT_TRUE(f.HasEntry(kTiledCoastlines, "N0E0"));
    // Names are looked up within a type: the same tile name exists for the tiled coastlines but
    // not for the rough ones.
    EXPECT_FALSE(f.HasEntry(kRoughCoastlines, "N0E0"));
}

TEST(WorldFile, DamagedFilesGiveErrorsAndSkippedEntries) {
    testsupport::TempDir dir;
    GobWriter w;
    w.Add(kRoughCoastlines, "A", Line("A", 50));
    w.Add(kRoughCoastlines, "B", Line("B", 5));
    // Every damaged file below except odd.gob is a changed copy of these bytes, so each shows the
    // effect of one kind of damage.
    std::string bytes = w.Bytes();
    // Entry A's offset becomes -1: skipped; B still loads.
    const size_t indexAt = 128 + 16 + 4;
    std::string skipped = bytes;
    // The offset is the four bytes at 28 within the index entry. Setting all of them to 0xFF gives
    // -1 as a signed 32-bit value whatever the byte order.
    for (int i = 0; i < 4; ++i) skipped[indexAt + 28 + i] = '\xFF';
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the file.
    std::ofstream(dir / "skip.gob", std::ios::binary) << skipped;
    N3DGobFile f;
    ASSERT_EQ(f.Open(dir / "skip.gob"), kGobOk);
    std::vector<GobModel> models;
    ASSERT_EQ(f.LoadType(kRoughCoastlines, models), kGobOk);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].name, "B");
    // Without the header the index starts at offset 0, after one error box.
    std::ofstream(dir / "bare.gob", std::ios::binary) << bytes.substr(128);
    N3DGobFile bare;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* const previous = vSetMessageBoxPresenter(&boxes);
    vSetWorldMapMessageBox(ShowGobFileMessage);
    // A missing header is reported but tolerated: Open still returns kGobOk, and HadTag is what
    // tells the two cases apart.
    ASSERT_EQ(bare.Open(dir / "bare.gob"), kGobOk);
    vSetMessageBoxPresenter(previous);
    EXPECT_FALSE(bare.HadTag());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Not a VavUzod file.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "ERROR:");
    EXPECT_EQ(boxes.Boxes()[0].style & os::MB_ICONMASK, os::MB_ICONERROR);
    EXPECT_TRUE(bare.HasEntry(kRoughCoastlines, "B"));
    // Counts beyond the file and truncated models.
    std::string huge = bytes;
    // This is the first byte after the 128-byte header. The damage is caught by Open itself,
    // before any model is loaded.
    huge[128] = '\x7F';
    std::ofstream(dir / "huge.gob", std::ios::binary) << huge;
    EXPECT_EQ(N3DGobFile().Open(dir / "huge.gob"), kGobBadFile);
    std::ofstream(dir / "cut.gob", std::ios::binary) << bytes.substr(0, bytes.size() - 200);
    N3DGobFile cut;
    // Cutting 200 bytes off the end leaves the index whole, so Open succeeds and the loss only
    // appears when the models are read.
    ASSERT_EQ(cut.Open(dir / "cut.gob"), kGobOk);
    models.clear();
    EXPECT_EQ(cut.LoadType(kRoughCoastlines, models), kGobBadFile);
    EXPECT_EQ(N3DGobFile().Open(dir / "none.gob"), kGobMissing);
    // A child model of an unknown type code: an error box, then the load fails.
    GobWriter odd;
    GobModel parent = Line("P", 2);
    GobModel child = Line("P", 2);
    child.typeCode = 7;
    parent.children.push_back({"Kids", {child}});
    odd.Add(kRoughCoastlines, "P", parent);
    ASSERT_TRUE(odd.Write(dir / "odd.gob"));
    N3DGobFile oddFile;
    ASSERT_EQ(oddFile.Open(dir / "odd.gob"), kGobOk);
    // A fresh recorder drops the box left from bare.gob, so the count of one below covers this
    // load alone.
    boxes = VRecordingMessageBoxPresenter();
    VMessageBoxPresenter* const before = vSetMessageBoxPresenter(&boxes);
    vSetWorldMapMessageBox(ShowGobFileMessage);
    models.clear();
    EXPECT_EQ(oddFile.LoadType(kRoughCoastlines, models), kGobBadModel);
    vSetMessageBoxPresenter(before);
    // The bad child takes its parent with it: P is not delivered without its group.
    EXPECT_TRUE(models.empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Default case reached: 7");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error:");
    EXPECT_EQ(boxes.Boxes()[0].style & os::MB_ICONMASK, os::MB_ICONERROR);
}

// A top-level model of no known type code cannot be made: the load ends
// there with the models read before it, at the top level as in a child group.
TEST(WorldFile, AModelOfAnUnknownTypeCodeEndsTheLoad) {
    testsupport::TempDir dir;
    GobModel strange = Line("B", 2);
    strange.typeCode = 5;
    // The second case has a valid parent and hides the unknown code one level down. Both must end
    // the load in the same way.
    GobModel parent = Line("B", 2);
    GobModel child = Line("B", 2);
    child.typeCode = 5;
    parent.children.push_back({"Kids", {child}});
    const struct {
        const char* what;
        GobModel second;
    } cases[] = {{"the model itself", strange}, {"a child model", parent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GobWriter w;
        w.Add(kRoughCoastlines, "A", Line("A", 3));
        w.Add(kRoughCoastlines, "B", c.second);
        w.Add(kRoughCoastlines, "C", Line("C", 3));
        ASSERT_TRUE(w.Write(dir / "kinds.gob"));
        N3DGobFile f;
        ASSERT_EQ(f.Open(dir / "kinds.gob"), kGobOk);
        std::vector<GobModel> models;
        EXPECT_EQ(f.LoadType(kRoughCoastlines, models), kGobBadModel);
        // C is well formed but comes after the failure, so it is never delivered. Only A, read
        // before it, remains.
        ASSERT_EQ(models.size(), 1u);
        EXPECT_EQ(models[0].name, "A");
    }
}

// Natural Earth's 1:110m coastline vertices (lon, lat).
std::vector<std::pair<double, double>> ReferenceCoast(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty list, which the caller's check on the number of
    // vertices catches.
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::pair<double, double>> out;
    // Trying every bracket avoids parsing the nesting. In "[[10.5,59.9],[11,60]]" the outer
    // bracket fails because another bracket follows it, then the two inner ones give (10.5, 59.9)
    // and (11, 60). The scan returns 2 as soon as both numbers are read, so the closing bracket is
    // not checked.
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
        double lon = 0, lat = 0;
        if (std::sscanf(text.c_str() + at, "[%lf,%lf]", &lon, &lat) == 2 ||
            std::sscanf(text.c_str() + at, "[ %lf , %lf ]", &lon, &lat) == 2)
            out.emplace_back(lon, lat);
    }
    return out;
}

TEST(WorldFile, GeneratedFileFollowsTheReferenceCoastline) {
    ORBELLE_REAL_DATA(reference, "coastline/ne_110m_coastline.geojson");
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    // The path below is built from this pointer, so a missing variable has to stop the test here.
    ASSERT_NE(build, nullptr);
    N3DGobFile f;
    ASSERT_EQ(f.Open(std::filesystem::path(build) / "share/orbelle/SYSTEM/DATA.GOB"), kGobOk);
    std::vector<GobModel> coast;
    ASSERT_EQ(f.LoadType(kRoughCoastlines, coast), kGobOk);
    ASSERT_EQ(coast.size(), 1u);
    // Our crude points in 1-degree cells, back to latitude and longitude.
    std::vector<std::vector<std::pair<double, double>>> cells(360 * 181);
    for (const auto& p : coast[0].points) {
        const double lon = std::atan2(p.y, p.x) * 180 / M_PI;
        // World z is negative in the north, hence the sign. The factor turns the angle seen from
        // the earth's centre into geodetic latitude: where -z equals the horizontal distance, the
        // result is about 45.19 degrees, not 45.
        const double lat = std::atan2(-p.z, (1 - 0.00669438) * std::hypot(p.x, p.y)) * 180 / M_PI;
        // Rows count from the south pole and columns from 180W. Latitude 51.5, longitude -0.1
        // falls in row 141, column 179, index 50939. Latitude 90 needs the extra row 180, and the
        // remainder brings longitude 180 back to column 0.
        cells[size_t(int(lat + 90) * 360 + (int(lon + 180) % 360))].emplace_back(lon, lat);
    }
    const auto ref = ReferenceCoast(reference);
    ASSERT_GT(ref.size(), 5000u);
    std::vector<double> nearest;
    for (const auto& [lon, lat] : ref) {
        // The value stays 99 when the nine cells around the vertex are empty, which sorts such a
        // vertex to the far end.
        double best = 99;
        // Neighbouring cells are searched too, since the nearest point may lie just across a cell
        // border.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // Adding 360 keeps the column from going negative: column 0 with dx -1 becomes
                // 359. Rows do not wrap, so those beyond a pole are skipped.
                int row = int(lat + 90) + dy, col = (int(lon + 180) + dx + 360) % 360;
                if (row < 0 || row > 180) continue;
                // Longitude differences shrink with the cosine of the latitude, so one degree at
                // 60N counts as half a degree.
                for (const auto& [plon, plat] : cells[size_t(row * 360 + col)])
                    best = std::min(best, std::hypot((plon - lon) * std::cos(lat * M_PI / 180), plat - lat));
            }
        nearest.push_back(best);
    }
    std::sort(nearest.begin(), nearest.end());
    // Distances run from the reference to our points, so extra detail in our file costs nothing.
    // Using ranks instead of the maximum lets up to a tenth of the vertices, such as islets we
    // lack, lie far away.
    EXPECT_LT(nearest[nearest.size() / 2], 0.25) << "median distance in degrees";
    EXPECT_LT(nearest[nearest.size() * 9 / 10], 1.0) << "90th percentile";
    // The tiles hold the finer shorelines and the borders.
    std::optional<std::vector<GobModel>> tile;
    ASSERT_EQ(f.LoadTileType(kTiledCoastlines, "N30E0", tile), kGobOk);
    ASSERT_TRUE(tile);
    // The size shows real shoreline detail in the tile. For the borders only the presence of the
    // tile is checked.
    EXPECT_GT((*tile)[0].points.size(), 1000u);
    ASSERT_EQ(f.LoadTileType(kTiledPolitical, "N30E0", tile), kGobOk);
    EXPECT_TRUE(tile);
}

}  // namespace
