/*
 * Times two kinds of drawing without a visible window: a sample graph painted into a memory
 * bitmap, and a turning globe drawn through a 3D view. The graph is measured once with its
 * construction and once as a plain repaint. The globe is built ahead of the loop, so only turning
 * and drawing it count.
 */
#include <benchmark/benchmark.h>

#include "classlib/graphics/3d/n3dutil.h"
#include "classlib/graphics/3d/n3dview.h"
#include "platform/ui/wxhost.h"
#include "win/wingraph/tests/samplegraph.h"

namespace {

// The library may call a benchmark function several times to settle its iteration count, so the
// flag keeps the platform from being started again.
void StartPlatform() {
    static bool started = false;
    if (!started) {
        owl::InitPlatform();
        started = true;
    }
}

// A new graph laid out and painted from nothing: every font fitted, every ruler built.
void BM_GraphLayoutAndPaint(benchmark::State& state) {
    StartPlatform();
    const owl::TSize size{1280, 1024};
    owl::TMemoryDC dc(size.cx, size.cy);
    for (auto _ : state) {
        // A new host on each pass, so nothing laid out in the last pass can be reused.
        sample::Host host;
        host.SetScreenSize({1280, 1024});
        host.SetClientSize(size);
        host.graph = sample::Build(host, VGraphDCManagerPtr(new sample::Manager), 1);
        sample::Place(host.graph, size);
        sample::CreateAll(host);
        host.PaintTree(dc);
        benchmark::DoNotOptimize(host.dataPaints);
    }
}
BENCHMARK(BM_GraphLayoutAndPaint)->Unit(benchmark::kMillisecond);

// The same graph painted again unchanged: one layout pass, then drawing.
void BM_GraphRepaint(benchmark::State& state) {
    StartPlatform();
    const owl::TSize size{1280, 1024};
    owl::TMemoryDC dc(size.cx, size.cy);
    sample::Host host;
    host.SetScreenSize({1280, 1024});
    host.SetClientSize(size);
    host.graph = sample::Build(host, VGraphDCManagerPtr(new sample::Manager), 1);
    sample::Place(host.graph, size);
    sample::CreateAll(host);
    // This first paint stays outside the loop, so its one-time work does not count as repaint
    // time.
    host.PaintTree(dc);
    for (auto _ : state)
        host.PaintTree(dc);
}
BENCHMARK(BM_GraphRepaint)->Unit(benchmark::kMillisecond);

// Drops the finished frame, so the result holds no cost of showing it. The size matches the 1024 x
// 768 rectangle given to the view.
struct NullTarget : NSurfaceTarget {
    NPoint GetClientSize() const override { return {1024, 768}; }
    void Present(const NRaster&) override {}
};

// 72 tiles of 30 x 30 degrees, each a closed run of 400 points on the globe
// with its bounding box; the far side is culled.
void BM_GlobeScene72Tiles(benchmark::State& state) {
    N3DScene scene("globe");
    const N3DUtilities& u = N3DUtilities::Default();
    for (int lat = -90; lat < 90; lat += 30)
        for (int lon = -180; lon < 180; lon += 30) {
            auto tile = std::make_unique<N3DOriginSphereModel>(400, 0, 0, "tile");
            for (int i = 0; i < 400; ++i) {
                double t = i / 100.0;  // four edges of 100 points
                // Edges 0 to 3 run along the lower side, up the right, back along the top and down
                // the left. For i = 150, edge is 1 and f is 0.5, giving lat + 15 and lon + 30.
                int edge = i / 100;
                double f = t - edge;
                double la = lat + 30 * (edge == 1 ? f : edge == 2 ? 1 : edge == 3 ? 1 - f : 0);
                double lo = lon + 30 * (edge == 0 ? f : edge == 1 ? 1 : edge == 2 ? 1 - f : 0);
                N3DPoint p = u.GeodeticToXYZ(la, lo, 0);
                tile->AddVertex(p.x, p.y, p.z, i == 0 ? 0 : 1, 0);
            }
            tile->SetDrawFlags(1, 1, 0);
            // Comes after the last vertex, so the box covers the whole outline, and before the
            // scene takes ownership of the tile.
            tile->BuildBoundingModel(nullptr, false);
            scene.AddModel(std::move(tile));
        }
    // Declared before the surface that receives its address, so it is destroyed after it.
    NullTarget target;
    NGraphSys surface;
    surface.Attach(&target);
    surface.CreateBackBuffer(0, 0);
    N3DView view({0, 0, -100}, {}, 0, 1, 0, 55, {{}, {0, 0, 1024, 768}});
    double angle = 0;
    for (auto _ : state) {
        view.SetOrientation({0.3, angle, 0});
        view.UpdateRotation();
        scene.Draw(&surface, &view);
        // Turns the globe a little further on each pass, so the passes do not all draw the same
        // view.
        angle += 0.05;
    }
}
BENCHMARK(BM_GlobeScene72Tiles)->Unit(benchmark::kMillisecond);

}  // namespace
