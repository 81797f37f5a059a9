// The sample project's table opened as the program opens it at start: its
// files copied to a working copy in the temporary folder, the copy checked
// and opened, and closed and removed again. Wall time: most of it is the
// file system's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "toolkits/codebase/cpp/source/mgrdb.h"
#include "toolkits/codebase/cpp/source/opentable.h"

namespace {

void BM_OpenSampleTableThroughAWorkingCopy(benchmark::State& state) {
    const std::filesystem::path table = std::filesystem::path(ORBELLE_TESTDATA_DIR) / "sample" / "sample.DBF";
    for (auto _ : state) {
        Mgrdb code;
        VOpenParameters params;
        params.code = &code;
        std::unique_ptr<Data4> opened;
        bool repaired = false;
        std::filesystem::path working;
        if (OpenTable(params, table, opened, repaired, true, working) != kOpenTableOk) {
            state.SkipWithError("the table did not open");
            return;
        }
        opened->CloseAndRemove();
    }
}
BENCHMARK(BM_OpenSampleTableThroughAWorkingCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
