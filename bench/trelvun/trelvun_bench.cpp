// The main program from the user's side: started on the sample project up
// to its first painted polar sky plot, and a 7-day project with all 61 slots
// at 1-minute steps opened up to its painted polar plot.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/epoch/fullproject.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "platform/ui/wxhost.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/tests/recordinghost.h"
#include "win/apps/trelvun/trelvun/skyapp.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/options/startflags.h"

namespace {

namespace fs = std::filesystem;
using namespace owl;

// A home of the benchmark's own, without the almanac-age question.
const fs::path& Home() {
    static const fs::path home = [] {
        fs::path h = fs::temp_directory_path() / ("orbelle-bench-" + std::to_string(::getpid()));
        fs::create_directories(h);
        setenv("HOME", h.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (h / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (h / "data").c_str(), 1);
        setenv("ORBELLE_SHARE_DIR", ORBELLE_BENCH_SHARE_DIR, 1);
        InitPlatform();
        // No one answers: a box would end at once as cancelled and be counted.
        SetUnattended(true);
        VStartupFlags().SetCheckAlmanac(false);
        return h;
    }();
    return home;
}

fs::path SampleCopy() {
    const fs::path dir = Home() / "sample";
    fs::create_directories(dir);
    for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
        fs::copy_file(fs::path(ORBELLE_TESTDATA_DIR) / "sample" / name, dir / name,
                      fs::copy_options::overwrite_existing);
    return dir / "sample.ovb";
}

// The sample project with the full almanac and a 7-day span at 1-minute steps.
fs::path WeekProject() {
    static const fs::path path = [] {
        const fs::path week = Home() / "week" / "week.ovb";
        fs::create_directories(week.parent_path());
        const fs::path sample = SampleCopy();
        for (const char* ext : {".ovb", ".DBF", ".FPT", ".OIX"})
            fs::copy_file(fs::path(sample).replace_extension(ext), fs::path(week).replace_extension(ext),
                          fs::copy_options::overwrite_existing);
        RecordingHost host;
        VSkyvaneProjectDocument project(host, Home() / "GLOBAL.DBF");
        project.SetDocPath(week.string());
        if (!project.InitDocument()) throw std::runtime_error("the week project did not open");
        VAlmanac almanac = benchepoch::fullAlmanac();
        project.SetProperty(project.FindProperty("Almanac"), &almanac);
        VSkyvaneParameters p = project.Parameters().GetParameters();
        p.end = p.begin;
        p.end += 7 * 24 * 360000;
        p.interval = 1;
        p.satellites = benchepoch::project(7, 0).parameters.satellites;
        project.SetProperty(project.FindProperty("ComputationParameters"), &p);
        if (!project.Commit(true) || !host.messages.empty()) throw std::runtime_error("the week project was not saved");
        project.Close();
        return week;
    }();
    return path;
}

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
