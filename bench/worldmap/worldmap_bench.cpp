// Reading the world data a view of the globe needs at three zoom levels:
// the whole earth (zoom 12: rough coastlines and lakes), a region (zoom 600:
// the detailed shorelines and borders of the four tiles around 45N 0E) and a
// close-up (zoom 3500: one tile with its administrative borders too).

#include <benchmark/benchmark.h>

#include <vector>

#include <cmath>

#include "indep/worldmap/gobfile.h"
#include "indep/worldmap/worldmap.h"

using namespace worldmap;

namespace {

size_t LoadTiles(N3DGobFile& f, const std::vector<std::string>& tiles, const std::vector<int>& types) {
    size_t points = 0;
    for (const auto& tile : tiles)
        for (int type : types) {
            std::optional<std::vector<GobModel>> models;
            f.LoadTileType(type, tile, models);
            if (models)
                for (const auto& m : *models) points += m.points.size();
        }
    return points;
}

void BM_WorldZoom12(benchmark::State& state) {
    for (auto _ : state) {
        N3DGobFile f;
        if (f.Open(ORBELLE_WORLD_FILE) != kGobOk) state.SkipWithError("no world file");
        std::vector<GobModel> coast, lakes;
        f.LoadType(kRoughCoastlines, coast);
        f.LoadType(kRoughLakes, lakes);
        benchmark::DoNotOptimize(coast.data());
    }
}
BENCHMARK(BM_WorldZoom12)->Unit(benchmark::kMillisecond);

void BM_RegionZoom600(benchmark::State& state) {
    N3DGobFile f;
    if (f.Open(ORBELLE_WORLD_FILE) != kGobOk) state.SkipWithError("no world file");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LoadTiles(f, {"N30W30", "N30E0", "N60W30", "N60E0"}, {kTiledCoastlines, kTiledPolitical}));
}
BENCHMARK(BM_RegionZoom600)->Unit(benchmark::kMillisecond);

void BM_CloseUpZoom3500(benchmark::State& state) {
    N3DGobFile f;
    if (f.Open(ORBELLE_WORLD_FILE) != kGobOk) state.SkipWithError("no world file");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LoadTiles(f, {"N30E0"}, {kTiledCoastlines, kTiledPolitical, kTiledAdministrative}));
}
BENCHMARK(BM_CloseUpZoom3500)->Unit(benchmark::kMillisecond);

}  // namespace

// Drawing the globe into an 800 x 600 bitmap, centred on 45N 10E: the whole
// earth (zoom 12), a region (zoom 800, tiles loaded on the first frame) and a
// close-up (zoom 3500).
namespace {

void BM_RenderWorld(benchmark::State& state) {
    const N3DViewport viewport{{0, 0, 800, 600}, {0, 0, 800, 600}};
    NWorldMap map(viewport, ORBELLE_WORLD_FILE);
    map.GetView().Rotate(45 * M_PI / 180, 0, -100 * M_PI / 180);
    map.GetView().SetZoom(static_cast<double>(state.range(0)));
    map.SetZoomLevel(map.GetView().GetZoom());
    NBitmap bitmap(800, 600);
    for (auto _ : state)
        map.Draw(bitmap);
}
BENCHMARK(BM_RenderWorld)->Arg(12)->Arg(800)->Arg(3500)->Unit(benchmark::kMillisecond);

}  // namespace
