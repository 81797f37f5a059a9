// Every epoch of large raw files of the families without their own
// benchmark file: the real CMC file repeated to 100 MB (forwards, and
// backwards from the end), a U-file of synthetic epochs, and the type tests
// of every family on noise.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/ashtech/tests/packedfixture.h"
#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/dispatch/ncgetfile.h"

namespace {

constexpr size_t kTarget = 100u * 1024 * 1024;

std::filesystem::path sourceFile(const char* name)
{
    const char* env = std::getenv("ORBELLE_SHARED_DATA");
    std::filesystem::path root = env ? env : ORBELLE_SHARED_DATA_DIR;
    return root / "rcvraw" / name;
}

// This file's own temporary folder, removed when the program ends.
const std::filesystem::path& folder()
{
    static const struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orbelle_raw_bench_" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

// The bytes repeated to about `target` bytes in the folder.
std::filesystem::path repeated(const std::vector<char>& data, const char* name, size_t target = kTarget)
{
    std::filesystem::path p = folder() / name;
    std::ofstream out(p, std::ios::binary);
    for (size_t written = 0; written < target; written += data.size())
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return p;
}

std::vector<char> contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

namespace {

int64_t readAll(kestrova::NReceiver& r, int first, int next)
{
    int64_t epochs = 0;
    kestrova::NReceiverEpoch e;
    for (int m = first; r.ReadEpoch(m, e); m = next)
        ++epochs;
    return epochs;
}

void reportEpochs(benchmark::State& state, const std::filesystem::path& path, int64_t epochs)
{
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
    state.counters["epochs"] =
        benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kAvgIterations);
}

const std::filesystem::path& bigCmcFile()
{
    static const std::filesystem::path path = repeated(contents(sourceFile("ss2_20080517.log")), "big.log");
    return path;
}

// Forwards (mode 1, 2) or backwards from the end (mode 3, 4).
void CmcEveryEpoch(benchmark::State& state)
{
    if (!std::filesystem::exists(sourceFile("ss2_20080517.log"))) {
        state.SkipWithError("real data folder not found (set ORBELLE_SHARED_DATA)");
        return;
    }
    const bool backwards = state.range(0) != 0;
    const auto& path = bigCmcFile();
    int64_t epochs = 0;
    for (auto _ : state) {
        kestrova::NCMCReceiver r(path.c_str(), 0);
        epochs += backwards ? readAll(r, kestrova::kReadLast, kestrova::kReadPrevious)
                            : readAll(r, kestrova::kReadFirst, kestrova::kReadNext);
    }
    reportEpochs(state, path, epochs);
}
BENCHMARK(CmcEveryEpoch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

const std::filesystem::path& bigUFile()
{
    static const std::filesystem::path path = [] {
        using namespace kestrova::ashtechtest;
        std::vector<Bytes> records;
        for (uint32_t i = 0; i < 600; ++i)
            records.push_back(ObservationRecord(Epoch(8 + static_cast<int>(i / 100) % 3, 1000 * i)));
        records.push_back(EphemerisRecord(5, Ephemeris()));
        const Bytes one = UFile(records);
        return repeated(std::vector<char>(one.begin(), one.end()), "big.u", kTarget);
    }();
    return path;
}

void UFileEveryEpoch(benchmark::State& state)
{
    const auto& path = bigUFile();
    int64_t epochs = 0;
    for (auto _ : state) {
        kestrova::NUFOReceiver r(path.c_str());
        epochs += readAll(r, kestrova::kReadFirst, kestrova::kReadNext);
    }
    reportEpochs(state, path, epochs);
}
BENCHMARK(UFileEveryEpoch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Every family's receiver and orbit tests on 20 MB of bytes that no family
// takes (a fixed pseudo-random sequence).
void TypeTestsOnNoise(benchmark::State& state)
{
    static const std::filesystem::path path = [] {
        std::vector<char> noise(20u * 1024 * 1024);
        uint32_t x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        return repeated(noise, "noise.bin", noise.size());
    }();
    int found = 0;
    for (auto _ : state)
        found += kestrova::GetReceiverType(path.c_str()) + kestrova::GetOrbitType(path.c_str());
    state.counters["codes"] = found;
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
}
BENCHMARK(TypeTestsOnNoise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
