#pragma once
// The projects the main program's benchmarks open, in a home of the
// benchmark's own without the almanac-age question: a copy of the sample
// project, and the sample project with the full almanac over a 7-day span at
// 1-minute steps.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "bench/epoch/fullproject.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/wxhost.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/tests/recordinghost.h"
#include "win/options/startflags.h"

namespace benchtrelvun {

namespace fs = std::filesystem;

// Also the home of every program the benchmark starts: they inherit it.
inline const fs::path& Home() {
    static const fs::path home = [] {
        fs::path h = fs::temp_directory_path() / ("orbelle-bench-" + std::to_string(::getpid()));
        fs::create_directories(h);
        setenv("HOME", h.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (h / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (h / "data").c_str(), 1);
        setenv("ORBELLE_SHARE_DIR", ORBELLE_BENCH_SHARE_DIR, 1);
        owl::InitPlatform();
        // No one answers: a box would end at once as cancelled and be counted.
        owl::SetUnattended(true);
        VStartupFlags().SetCheckAlmanac(false);
        return h;
    }();
    return home;
}

inline fs::path SampleCopy() {
    const fs::path dir = Home() / "sample";
    fs::create_directories(dir);
    for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
        fs::copy_file(fs::path(ORBELLE_TESTDATA_DIR) / "sample" / name, dir / name,
                      fs::copy_options::overwrite_existing);
    return dir / "sample.ovb";
}

inline fs::path WeekProject() {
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

}  // namespace benchtrelvun
