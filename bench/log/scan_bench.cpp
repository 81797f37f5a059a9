// Forward scan of the real OEM4-style receiver log repeated to 200 MB in a
// temporary file (whole messages only, so every copy frames the same way).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <benchmark/benchmark.h>

#include "classlib/log/nout.h"

namespace {

// Measures how fast NOut::ReadNext walks a file from its first byte to the point where it no
// longer returns 1, reported as bytes per second. ScanOem4File reads whole messages of a real log,
// repeated to size, while ScanNoiseWithFalseSyncs reads generated bytes with planted message
// starts. Each input is built by a function-local static on first use, outside the timed loop.
// Both loops open the file and make a new NOut for every pass, so the cost of opening is part of
// the time.
constexpr size_t kTarget = 200u * 1024 * 1024;

std::filesystem::path sourceFile()
{
    // A variable that is set but empty still wins over the built-in folder and gives the relative
    // path rcvraw/oemv_200911218.gps.
    const char* env = std::getenv("ORBELLE_SHARED_DATA");
    std::filesystem::path root = env ? env : ORBELLE_SHARED_DATA_DIR;
    return root / "rcvraw" / "oemv_200911218.gps";
}

// Length of the file up to the end of its last complete message.
size_t completePart(const std::filesystem::path& path)
{
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    int64_t end = 0;
    // Each message overwrites end, so a partial message after the last whole one is not counted;
    // with no message at all the result stays 0.
    while (out.ReadNext(f) == 1)
        end = out.GetMessageOffset() + out.GetMessageLength();
    return static_cast<size_t>(end);
}

const std::filesystem::path& bigFile()
{
    static const std::filesystem::path path = [] {
        std::filesystem::path src = sourceFile();
        std::ifstream in(src, std::ios::binary);
        std::vector<char> data(std::istreambuf_iterator<char>(in), {});
        // Cut before copying: a partial message left at the end would run into the start of the
        // next copy.
        data.resize(completePart(src));
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / "orbelle_log_scan_bench.gps";
        std::ofstream out(p, std::ios::binary);
        // Only whole copies are written, so the file passes the target by less than one copy: 30
        // MiB of messages would give 7 copies, 210 MiB.
        for (size_t written = 0; written < kTarget; written += data.size())
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        std::atexit([] { std::filesystem::remove(bigFile()); });
        return p;
    }();
    return path;
}

void ScanOem4File(benchmark::State& state)
{
    // Tested before bigFile(), which would otherwise try to build its copy from a missing source.
    if (!std::filesystem::exists(sourceFile())) {
        state.SkipWithError("real data folder not found (set ORBELLE_SHARED_DATA)");
        return;
    }
    const auto& path = bigFile();
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    int64_t messages = 0;
    for (auto _ : state) {
        NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
        NOut out;
        while (out.ReadNext(f) == 1)
            ++messages;
        benchmark::DoNotOptimize(out.GetLogCode());
    }
    state.SetBytesProcessed(bytes * state.iterations());
    // messages adds up over all passes; kAvgIterations divides it, so the counter shows the
    // messages of one pass.
    state.counters["messages"] = benchmark::Counter(static_cast<double>(messages),
                                                    benchmark::Counter::kAvgIterations);
}
BENCHMARK(ScanOem4File)->Unit(benchmark::kMillisecond)->UseRealTime();

// Worst case for resynchronisation: 20 MB of random bytes with a plausible
// false sync (largest allowed length) every 500 bytes and long printable
// runs that start like replies; every false candidate waits for its bytes and
// then costs one byte.
void ScanNoiseWithFalseSyncs(benchmark::State& state)
{
    static const std::filesystem::path path = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / "orbelle_log_noise_bench.bin";
        std::ofstream out(p, std::ios::binary);
        // The fixed seed gives the same noise in each run. It must not be 0, because the shifts
        // and exclusive-ors below would then yield only zeros.
        uint32_t s = 2463534242u;
        std::vector<char> chunk(500);
        // The division rounds down to 41943 chunks, which makes 20,971,500 bytes.
        for (int k = 0; k < 20 * 1024 * 1024 / 500; ++k) {
            for (char& c : chunk) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                c = static_cast<char>(s);
            }
            const char sync3[] = {'\xAA', 0x44, 0x11, 0, 1, 0, 0, 0, 0x00, 0x20, 0, 0};
            const char sync4[] = {'\xAA', 0x44, 0x12, 28, 43, 0, 0, 0, '\xDC', 0x1F};
            if (k % 2)
                std::copy(std::begin(sync3), std::end(sync3), chunk.begin());
            else
                std::copy(std::begin(sync4), std::end(sync4), chunk.begin());
            // The run covers bytes 100 to 399, clear of the planted start. As 7 is odd, the runs
            // fall on both kinds in turn: k = 0 has sync4, k = 7 has sync3.
            if (k % 7 == 0)
                std::fill(chunk.begin() + 100, chunk.begin() + 400, 'I');
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        std::atexit([] { std::filesystem::remove(path); });
        return p;
    }();
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
        NOut out;
        while (out.ReadNext(f) == 1) {
        }
        benchmark::DoNotOptimize(out.GetChecksumFailures());
    }
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(ScanNoiseWithFalseSyncs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
