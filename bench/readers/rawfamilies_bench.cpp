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

#include <benchmark/benchmark.h>

#include "bench/readers/benchfiles.h"
#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/ashtech/tests/packedfixture.h"
#include "classlib/io/cmc/getcmcfile.h"

namespace {

using readerbench::readAll;
using readerbench::reportEpochs;

constexpr size_t kTarget = 100u * 1024 * 1024;

std::filesystem::path repeated(const std::vector<char>& data, const char* name, size_t target = kTarget)
{
    return readerbench::repeated(data, name, target);
}

std::vector<char> contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

const std::filesystem::path& bigCmcFile()
{
    static const std::filesystem::path path = repeated(contents(readerbench::sharedFile("ss2_20080517.log")), "big.log");
    return path;
}

// Forwards (mode 1, 2) or backwards from the end (mode 3, 4).
void CmcEveryEpoch(benchmark::State& state)
{
    if (!std::filesystem::exists(readerbench::sharedFile("ss2_20080517.log"))) {
        state.SkipWithError("real data folder not found (set ORBELLE_SHARED_DATA)");
        return;
    }
    const auto& path = bigCmcFile();
    int64_t epochs = 0;
    for (auto _ : state) {
        kestrova::NCMCReceiver r(path.c_str(), 0);
        epochs += readAll(r, state);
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
