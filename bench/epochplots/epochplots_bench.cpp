// Painting each epoch plot as the screen repaints it: the tree laid out and
// the 10,081 epochs (7 days at 1-minute steps, 61 slots, 20 obstructions)
// read once, then every paint draws what was read into a 1280 x 1024 bitmap.

#include <benchmark/benchmark.h>

#include "bench/epoch/fullproject.h"
#include "platform/ui/wxhost.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"

namespace {

struct Computed {
    epochdoubles::VMemoryProject project = benchepoch::project(7, 20);
    epochdoubles::VRecordingUserInterface ui;
    VEpochDocument document{project, ui};
    Computed() {
        if (!document.ComputeEpoch()) throw std::runtime_error("computation failed");
    }
};

Computed& computed() {
    static bool started = false;
    if (!started) {
        owl::InitPlatform();
        started = true;
    }
    static Computed c;
    return c;
}

void BM_PaintPlot(benchmark::State& state) {
    Computed& c = computed();
    const auto kind = static_cast<VEpochPlotKind>(state.range(0));
    owl::TMemoryDC dc(1280, 1024);
    VEpochPlotPage page(kind, c.project, c.document, 1, dc.GetSize(), true);
    page.Paint(dc);
    for (auto _ : state) page.Paint(dc);
    size_t segments = 0;
    for (const VDrawnSeries& s : page.Plot().GetLastDrawn().series) segments += s.starts.size();
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["epochs"] = c.document.GetEpochCount();
}
BENCHMARK(BM_PaintPlot)
    ->ArgName("kind")  // 0 DOP, 1 rectangular, 2 polar, 3 count, 4 visible
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);

}  // namespace
