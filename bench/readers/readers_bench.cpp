// Every epoch of the real OEM4-style receiver file repeated to 100 MB in a
// temporary folder, read by the VavUzod receiver; RTKLIB's convbin converts
// the same file to RINEX in the same run, for comparison.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "classlib/io/vavuzod/nvavrcvr.h"

namespace {

constexpr size_t kTarget = 100u * 1024 * 1024;

std::filesystem::path sourceFile()
{
    const char* env = std::getenv("ORBELLE_SHARED_DATA");
    std::filesystem::path root = env ? env : ORBELLE_SHARED_DATA_DIR;
    return root / "rcvraw" / "oemv_200911218.gps";
}

// The benchmark's own temporary folder, removed when the program ends.
struct TempFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("orbelle_readers_bench_" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& folder()
{
    static const TempFolder dir;
    return dir.path;
}

const std::filesystem::path& bigFile()
{
    static const std::filesystem::path path = [] {
        std::ifstream in(sourceFile(), std::ios::binary);
        std::vector<char> data(std::istreambuf_iterator<char>(in), {});
        std::filesystem::path p = folder() / "big.gps";
        std::ofstream out(p, std::ios::binary);
        for (size_t written = 0; written < kTarget; written += data.size())
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return p;
    }();
    return path;
}

bool haveSource(benchmark::State& state)
{
    if (std::filesystem::exists(sourceFile()))
        return true;
    state.SkipWithError("real data folder not found (set ORBELLE_SHARED_DATA)");
    return false;
}

void ReadEveryEpoch(benchmark::State& state)
{
    if (!haveSource(state))
        return;
    const auto& path = bigFile();
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    int64_t epochs = 0;
    for (auto _ : state) {
        kestrova::NVavUzodRcvr rcv(path.c_str(), 1, 1);
        kestrova::NReceiverEpoch e;
        for (int m = kestrova::kReadFirst; rcv.ReadEpoch(m, e); m = kestrova::kReadNext)
            ++epochs;
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["epochs"] =
        benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ReadEveryEpoch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ConvbinSameFile(benchmark::State& state)
{
    if (!haveSource(state))
        return;
    if (std::system("command -v convbin >/dev/null") != 0) {
        state.SkipWithError("convbin missing: install the packages of scripts/deps/obsnav.txt");
        return;
    }
    const auto& path = bigFile();
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    const std::string cmd = "convbin -r nov -v 2.11 -od -os -o '" + (folder() / "out.obs").string() +
                            "' -n '" + (folder() / "out.nav").string() + "' '" + path.string() +
                            "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("convbin failed");
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(ConvbinSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
