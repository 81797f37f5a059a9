// Every epoch, forwards and backwards, of large synthetic files of the
// families no real file here comes from: HLQ session files (the HalvorD
// layout), QNT sessions and Trimble-style .dat files, each about 30 MB of
// distinct epochs made with the readers' own test writers.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/readers/benchfiles.h"
#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/hlq/tests/hlqfixture.h"
#include "classlib/io/qnt/getqntfile.h"
#include "classlib/io/qnt/tests/qntfixture.h"
#include "classlib/io/trimble/gettfile.h"
#include "classlib/io/trimble/tests/trimblefixture.h"

namespace {

using readerbench::readAll;
using readerbench::reportEpochs;
using Bytes = std::vector<unsigned char>;

// Times the reading of every epoch in generated HLQ, QNT and Trimble-style files, forwards and
// backwards. Each file is built once, on first use, from records that the fixtures encode, and
// kept by a local static. write joins the records and gives repeated their own total size as the
// target, so the body is written exactly once. EveryEpoch then opens the file through its family's
// opener, reads it with readAll and reports bytes and epochs.
std::filesystem::path write(const std::vector<Bytes>& records, const char* name)
{
    Bytes all;
    for (const Bytes& r : records)
        all.insert(all.end(), r.begin(), r.end());
    return readerbench::repeated(all, name, all.size());
}

const std::filesystem::path& hlqFile()
{
    static const std::filesystem::path path = [] {
        using namespace kestrova::hlqfixture;
        // The ephemeris comes first, followed by 100000 epochs whose time argument grows by 1000,
        // so no two are alike. The largest, 100,000,000, fits in 32 bits.
        std::vector<Record> records{halvorDEphemeris(7, Ephemeris())};
        for (uint32_t s = 1; s <= 100000; ++s)
            records.push_back({9, PackedBlock(Epoch(8, 1000 * s), 1)});
        return write({halvorD(907, records)}, "big.hlq");
    }();
    return path;
}

const std::filesystem::path& qntFile()
{
    static const std::filesystem::path path = [] {
        using namespace kestrova::qntfixture;
        std::vector<Bytes> records{ephemeris({})};
        for (uint32_t s = 1; s <= 150000; ++s)
            records.push_back(phase(1500, s));
        // The session list closes the file, after the ephemeris and all 150000 phase records.
        records.push_back(sessionList(false));
        return write(records, "big.qnt");
    }();
    return path;
}

const std::filesystem::path& trimbleFile()
{
    static const std::filesystem::path path = [] {
        using namespace kestrova::trimblefixture;
        // The same eight blocks, numbered 1 to 8, go into every observation; only the time
        // differs, running from 345600000 to 395599000.
        std::vector<Block> blocks(8);
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i].prn = static_cast<int>(i + 1);
        std::vector<Bytes> records{ephemeris({})};
        for (int s = 0; s < 50000; ++s)
            records.push_back(observation(345600000.0 + 1000.0 * s, blocks));
        return write(records, "big.dat");
    }();
    return path;
}

// Both functions are template arguments, so one body serves openers with different return types,
// as long as the pointer converts to NReceiver.
template <auto file, auto open>
void EveryEpoch(benchmark::State& state)
{
    // Fetched before the loop, so building the file is not timed; opening it is, once per pass.
    const std::filesystem::path& path = file();
    int64_t epochs = 0;
    for (auto _ : state) {
        std::unique_ptr<kestrova::NReceiver> r(open(path.c_str()));
        // A null pointer means the opener did not accept the file; the benchmark is then marked as
        // failed instead of reporting a rate for nothing.
        if (!r) {
            state.SkipWithError("the file was not taken by its reader");
            return;
        }
        epochs += readAll(*r, state);
    }
    reportEpochs(state, path, epochs);
}

void HlqEveryEpoch(benchmark::State& state) { EveryEpoch<hlqFile, kestrova::GetHLQReceiver>(state); }
void QntEveryEpoch(benchmark::State& state) { EveryEpoch<qntFile, kestrova::GetQNTReceiver>(state); }
void TrimbleEveryEpoch(benchmark::State& state) { EveryEpoch<trimbleFile, kestrova::GetTrimbleReceiver>(state); }

// Arg(0) reads forwards and Arg(1) backwards from the end. Iterations(1) fixes each at a single
// pass over the large file.
BENCHMARK(HlqEveryEpoch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(QntEveryEpoch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(TrimbleEveryEpoch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
