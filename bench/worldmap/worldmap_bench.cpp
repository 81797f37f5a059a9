// Reading the world data a view of the globe needs at three zoom levels:
// the whole earth (zoom 12: rough coastlines and lakes), a region (zoom 600:
// the detailed shorelines and borders of the four tiles around 45N 0E) and a
// close-up (zoom 3500: one tile with its administrative borders too).

#include <benchmark/benchmark.h>

#include <vector>

#include "indep/worldmap/gobfile.h"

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
