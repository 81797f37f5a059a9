// The epoch computation the user waits for whenever a plot or table opens:
// one day and seven days at 1-minute steps over all 61 slots, with and
// without 20 obstruction polygons, and the mask-only change that recomputes
// DOP alone.

#include <benchmark/benchmark.h>

#include "bench/epoch/fullproject.h"

namespace {

using namespace epochdoubles;
using benchepoch::project;

void BM_Compute(benchmark::State& state) {
    VMemoryProject p = project(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    VRecordingUserInterface ui;
    for (auto _ : state) {
        VEpochDocument document(p, ui);
        if (!document.ComputeEpoch()) state.SkipWithError("computation failed");
        benchmark::DoNotOptimize(document.GetEpochCount());
    }
    state.counters["epochs"] = static_cast<double>(1 + state.range(0) * 1440);
}
BENCHMARK(BM_Compute)->ArgNames({"days", "polygons"})->Args({1, 0})->Args({1, 20})->Args({7, 0})->Args({7, 20})
    ->Unit(benchmark::kMillisecond);

// Each pass changes the mask only: the kept epochs get new DOP values.
void BM_MaskOnlyChange(benchmark::State& state) {
    VMemoryProject p = project(static_cast<int>(state.range(0)), 20);
    VRecordingUserInterface ui;
    VEpochDocument document(p, ui);
    if (!document.ComputeEpoch()) state.SkipWithError("computation failed");
    for (auto _ : state) {
        p.parameters.elevationMask = p.parameters.elevationMask == 10 ? 15 : 10;
        if (!document.ComputeEpoch() || document.GetComputedEpochCount() != 0)
            state.SkipWithError("mask change recomputed epochs");
    }
}
BENCHMARK(BM_MaskOnlyChange)->ArgName("days")->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

// Each pass extends the span by one hour: only the 60 new epochs are computed.
void BM_SpanExtension(benchmark::State& state) {
    VMemoryProject p = project(1, 20);
    VRecordingUserInterface ui;
    VEpochDocument document(p, ui);
    if (!document.ComputeEpoch()) state.SkipWithError("computation failed");
    for (auto _ : state) {
        p.parameters.end += 360000;
        if (!document.ComputeEpoch() || document.GetComputedEpochCount() != 60)
            state.SkipWithError("extension recomputed kept epochs");
    }
}
BENCHMARK(BM_SpanExtension)->Unit(benchmark::kMillisecond);

}  // namespace
