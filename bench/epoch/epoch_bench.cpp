// The epoch computation the user waits for whenever a plot or table opens:
// one day and seven days at 1-minute steps over all 61 slots, with and
// without 20 obstruction polygons, and the mask-only change that recomputes
// DOP alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

#include "indep/almanac/factory/fctalm.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"

namespace {

using namespace epochdoubles;

// The project's sample almanac (24 GPS and 24 GLONASS slots), with slots
// 25-37 filled from slots 1-13 half an orbit further on, so that every slot
// of the model holds a satellite.
const VAlmanac& fullAlmanac() {
    static const VAlmanac almanac = [] {
        VAlmanacFactory factory(ORBELLE_TESTDATA_DIR "/sample/sample-gps-glonass.gps", kAlmanacCodeCorvaleQ, 2400);
        std::unique_ptr<VAlmanac> a = factory.CreateAlmanac();
        if (!a) throw std::runtime_error("sample almanac not readable");
        for (unsigned short slot = 1; slot <= 13; ++slot) {
            VAlmanacStruct r = *a->GetStruct(slot);
            r.PRN = static_cast<uint16_t>(slot + 24);
            r.M0 = static_cast<float>(std::remainder(r.M0 + M_PI, 2 * M_PI));
            a->SetRecord(r);
        }
        for (unsigned short slot = 1; slot <= 61; ++slot)
            if (!a->IsValid(slot)) throw std::runtime_error("sample almanac lacks a slot");
        return *a;
    }();
    return almanac;
}

VMemoryProject project(int days, int polygons) {
    VMemoryProject p;
    p.almanac = fullAlmanac();
    p.site = vSiteAt(46.5, 6.6, 400);
    if (polygons > 0) p.site->obstructions.Append(vHorizonBoxes(polygons));
    const GPSTEMPS begin(2400, 24 * 360000);
    GPSTEMPS end = begin;
    end += days * 24 * 360000;
    p.parameters = vAllSatellites(begin, end, 1, 10);
    return p;
}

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
