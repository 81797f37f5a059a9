// The real OEM4-style receiver file repeated to 100 MB (made under the build
// tree at the first run), converted to RINEX 2.11 observation and 2.10
// navigation files; RTKLIB's convbin converts the same file in the same run.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "kestrova/convert/converter.h"
#include "kestrova/convert/inputheader.h"

namespace {

namespace fs = std::filesystem;
// A lower bound: BigFile() writes whole copies of the source, so the file can exceed this by less
// than one copy.
constexpr size_t kTarget = 100u * 1024 * 1024;

// The environment variable wins over the directory compiled in.
fs::path SourceFile()
{
    const char* env = std::getenv("ORBELLE_SHARED_DATA");
    fs::path root = env ? env : ORBELLE_SHARED_DATA_DIR;
    return root / "rcvraw" / "oemv_200911218.gps";
}

const fs::path& Folder()
{
    static const fs::path dir = [] {
        fs::path p = fs::path(BENCH_WORK_DIR) / "work";
        fs::create_directories(p);
        return p;
    }();
    return dir;
}

// Built once per process and kept on disk for later runs; delete big.gps after changing the source
// log, since only its size is checked. Callers run HaveSource() first, because the copy loop
// advances by the size of the data read.
const fs::path& BigFile()
{
    static const fs::path path = [] {
        const fs::path p = Folder() / "big.gps";
        std::error_code ec;
        // The error code must be tested before the size: on a missing file file_size returns the
        // largest uintmax_t value, which would pass as big enough.
        if (const auto n = fs::file_size(p, ec); !ec && n >= kTarget)
            return p;
        std::ifstream in(SourceFile(), std::ios::binary);
        std::vector<char> data(std::istreambuf_iterator<char>(in), {});
        std::ofstream out(p, std::ios::binary);
        // A 30 MiB source, for example, is written four times, giving 120 MiB.
        for (size_t written = 0; written < kTarget; written += data.size())
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return p;
    }();
    return path;
}

// SkipWithError doesn't leave the benchmark function, so callers must return on false.
bool HaveSource(benchmark::State& state)
{
    if (fs::exists(SourceFile()))
        return true;
    state.SkipWithError("real data folder not found (set ORBELLE_SHARED_DATA)");
    return false;
}

void ConvertToRinex(benchmark::State& state)
{
    if (!HaveSource(state))
        return;
    const fs::path& input = BigFile();
    // The real size, not kTarget, so that the throughput counts the overshoot too.
    const auto bytes = static_cast<int64_t>(fs::file_size(input));
    using namespace kestrova;
    const ConversionFileNames files{(Folder() / "ours.09O").string(), (Folder() / "ours.09N").string(),
                                    (Folder() / "ours.09G").string(), input.string(), input.string()};
    PKestrovaOptions options;
    if (!ReadInputHeader(options, input.c_str())) {
        state.SkipWithError("the input is not recognised");
        return;
    }
    // Set after ReadInputHeader has had the options, so these values are the ones Convert gets.
    options.gpsOnly = options.alignedOnly = false;
    long epochs = 0;
    for (auto _ : state) {
        // A new converter and new counts for each iteration, so no state carries over; their
        // construction is timed too.
        PRinexConverter converter(MakeProgramId("orbelle", 3, 1));
        ConversionCounts counts;
        if (converter.Convert(options, files, counts, nullptr) != kConverted)
            state.SkipWithError("conversion failed");
        // Overwritten, not summed: the counter shows one conversion's count whatever the number of
        // iterations.
        epochs = counts.observations;
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["epochs"] = static_cast<double>(epochs);
}
BENCHMARK(ConvertToRinex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The work happens in a child process, which the benchmark's own CPU time leaves out; hence the
// wall clock in the registration below.
void ConvbinSameFile(benchmark::State& state)
{
    if (!HaveSource(state))
        return;
    if (std::system("command -v convbin >/dev/null") != 0) {
        state.SkipWithError("convbin missing: install the packages of scripts/deps/obsnav.txt");
        return;
    }
    const fs::path& input = BigFile();
    const auto bytes = static_cast<int64_t>(fs::file_size(input));
    // The single quotes keep paths with spaces whole in the shell.
    const std::string cmd = "convbin -r nov -v 2.11 -od -os -o '" + (Folder() / "convbin.obs").string() +
                            "' -n '" + (Folder() / "convbin.nav").string() + "' -g '" +
                            (Folder() / "convbin.gnav").string() + "' '" + input.string() +
                            "' >/dev/null 2>&1";
    // The time includes starting the shell and convbin.
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("convbin failed");
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(ConvbinSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
