// Painting each epoch plot as the screen paints it, the tree laid out and the
// 10,081 epochs (7 days at 1-minute steps, 61 slots, 20 obstructions)
// computed once, into a 1280 x 1024 bitmap:
//   BM_RepaintPlot         a repaint with nothing changed (a window uncovered)
//   BM_PaintAfterNewData   the first paint after the project changed: the
//                          view reads the epochs again and draws them
//   BM_PaintAfterResize    the first paint after the window changed size
//                          (one pixel each way, alternately)
// The first paints are timed on the clock, and their CPU is the whole
// process's: the bands' threads draw most of them.
// With ORBELLE_PLOT_PICTURES set to a folder, each kind's first paint is saved
// there as a PNG and its printout as a PDF, to compare the pictures of two builds;
// ORBELLE_PLOT_SIZE ("800x600") paints at another size than 1280 x 1024.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/epoch/fullproject.h"
#include "platform/ui/wxhost.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/trelvun/skystrings.h"
#include "win/wingraph/bandpaint.h"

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
        // The program's texts, as the plots show them in the program.
        os::SetProgramModule(&SkyvaneStringModule());
        started = true;
    }
    static Computed c;
    return c;
}

const char* const kNames[] = {"dop", "rect", "polar", "count", "visible"};

void savePictures(VEpochPlotKind kind, owl::TMemoryDC& dc) {
    const char* folder = std::getenv("ORBELLE_PLOT_PICTURES");
    if (folder == nullptr) return;
    const std::string base = std::string(folder) + "/epochplot-" + kNames[static_cast<int>(kind)];
    Computed& c = computed();
    std::string error;
    if (!dc.SaveAsPng(base + ".png") || !bPrintEpochPlot(kind, c.project, c.document, base + ".pdf", true, error))
        throw std::runtime_error("cannot write the pictures to " + base + ": " + error);
}

owl::TSize pictureSize() {
    int cx = 1280, cy = 1024;
    if (const char* size = std::getenv("ORBELLE_PLOT_SIZE"))
        if (std::sscanf(size, "%dx%d", &cx, &cy) != 2 || cx < 2 || cy < 2)
            throw std::runtime_error(std::string("ORBELLE_PLOT_SIZE is not a size like 800x600: ") + size);
    return {cx, cy};
}

// The plot of one kind painted once, and the figures every case reports.
struct Page {
    Computed& c = computed();
    VEpochPlotKind kind;
    owl::TMemoryDC dc{pictureSize().cx, pictureSize().cy};
    VEpochPlotPage page;
    explicit Page(const benchmark::State& state)
        : kind(static_cast<VEpochPlotKind>(state.range(0))), page(kind, c.project, c.document, 1, dc.GetSize(), true) {
        Paint();
    }
    // On a cleared bitmap, as a window's paint gets an erased background: the
    // plots leave the background of their captions and tick labels alone, so
    // painting over the last paint would darken those texts a paint at a time.
    void Paint() {
        const owl::TSize size = dc.GetSize();
        dc.FillRect({0, 0, size.cx, size.cy}, owl::TBrush(owl::TColor::White));
        page.Paint(dc);
    }
    void Report(benchmark::State& state) {
        size_t segments = 0;
        for (const VDrawnSeries& s : page.Plot().GetLastDrawn().series) segments += s.starts.size();
        state.counters["segments"] = static_cast<double>(segments);
        state.counters["epochs"] = c.document.GetEpochCount();
        // The sky plots' data are drawn on this many threads.
        state.counters["threads"] = VBandPool::Get().GetThreads();
    }
};

void BM_RepaintPlot(benchmark::State& state) {
    Page p(state);
    savePictures(p.kind, p.dc);
    for (auto _ : state) p.Paint();
    p.Report(state);
}

void BM_PaintAfterNewData(benchmark::State& state) {
    Page p(state);
    for (auto _ : state) {
        p.page.Plot().Refresh();
        p.Paint();
    }
    p.Report(state);
}

void BM_PaintAfterResize(benchmark::State& state) {
    Page p(state);
    const owl::TSize full = p.dc.GetSize();
    const owl::TSize sizes[] = {{full.cx - 1, full.cy - 1}, full};
    int turn = 1;  // the first paint is at the other size
    for (auto _ : state) {
        const owl::TSize size = sizes[turn ^= 1];
        p.page.Plot().SetClientSize(size);
        p.page.Plot().ArrangeDecorations(size);
        p.Paint();
    }
    p.Report(state);
}

// Kinds: 0 DOP, 1 rectangular, 2 polar, 3 count, 4 visible.
BENCHMARK(BM_RepaintPlot)->ArgName("kind")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
void firstPaints(benchmark::internal::Benchmark* b) {
    b->ArgName("kind")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}
BENCHMARK(BM_PaintAfterNewData)->Apply(firstPaints);
BENCHMARK(BM_PaintAfterResize)->Apply(firstPaints);

}  // namespace
