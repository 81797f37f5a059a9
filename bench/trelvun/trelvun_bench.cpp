// The main program from the user's side: started on the sample project up
// to its first painted polar sky plot, and a 7-day project with all 61 slots
// at 1-minute steps opened up to its painted polar plot.

#include <benchmark/benchmark.h>

#include "bench/trelvun/benchprojects.h"
#include "platform/ui/testing/guitest.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/trelvun/skyapp.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"

namespace {

using namespace owl;
using namespace benchtrelvun;

// Opens the polar plot and waits for its first paint with data.
void PaintPolarPlot(VSkyvaneDecoratedFrame& frame) {
    frame.EvCommand(CM_POLARPLOT, nullptr, 0);
    TMDIChild* child = frame.GetMDIClient()->GetActiveMDIChild();
    auto* plot = child ? dynamic_cast<VEpochGraphDecoration*>(child->GetClientWindow()) : nullptr;
    if (!plot || !uitest::WaitUntil([&] { return plot->GetDataPaints() > 0; }, "the polar plot"))
        throw std::runtime_error("the polar plot was not painted");
}

// From the application object to the first painted sky plot.
void BM_StartToFirstSkyPlot(benchmark::State& state) {
    const fs::path sample = SampleCopy();
    for (auto _ : state) {
        VSkyvaneApplication app(sample.string());
        app.InitInstance();
        VSkyvaneDecoratedFrame& frame = *app.GetFrame();
        if (!uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the sample project"))
            throw std::runtime_error("the sample project did not open");
        PaintPolarPlot(frame);
        state.PauseTiming();
        frame.GetProject()->SetDirty(false);
        state.ResumeTiming();
    }
    state.counters["unanswered boxes"] = UnscriptedModalCount();
}
BENCHMARK(BM_StartToFirstSkyPlot)->Unit(benchmark::kMillisecond);

// Opening the 7-day, 61-slot project in a running program up to its painted
// polar plot (the epochs computed once).
void BM_OpenWeekProject(benchmark::State& state) {
    const fs::path week = WeekProject();
    VSkyvaneApplication app;
    app.InitInstance();
    VSkyvaneDecoratedFrame& frame = *app.GetFrame();
    // The start-up's own New Project (no welcome here: no project) runs first.
    uitest::Drain();
    for (auto _ : state) {
        if (!frame.OpenProjectFile(week.string())) throw std::runtime_error("the week project did not open");
        PaintPolarPlot(frame);
        state.PauseTiming();
        state.counters["epochs"] = frame.GetProject()->Epochs().GetEpochCount();
        uitest::Drain();  // what the plot posted to itself, while it is there
        frame.CloseProject();
        uitest::Drain();
        state.ResumeTiming();
    }
    state.counters["unanswered boxes"] = UnscriptedModalCount();
}
BENCHMARK(BM_OpenWeekProject)->Unit(benchmark::kMillisecond);

}  // namespace
