// Every epoch of the real OEM4-style receiver file repeated to 100 MB in a
// temporary folder, read by the VavUzod receiver; RTKLIB's convbin converts
// the same file to RINEX in the same run, for comparison. The same logs
// behind a CorvaleQ and a data-logger header are read by those receivers,
// and the family's type tests run on them.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/readers/benchfiles.h"

#include "classlib/io/corvaleq/ncorvaleqrcvr.h"
#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/io/vavuzod/nvavrcvr.h"
#include "classlib/log/oem4hdr/tests/oem4testlog.h"

namespace {

constexpr size_t kTarget = 100u * 1024 * 1024;

using readerbench::folder;

const std::filesystem::path& bigFile()
{
    static const std::filesystem::path path = [] {
        std::ifstream in(readerbench::sharedFile("oemv_200911218.gps"), std::ios::binary);
        return readerbench::repeated(std::vector<char>(std::istreambuf_iterator<char>(in), {}), "big.gps", kTarget);
    }();
    return path;
}

// The big file behind another header: a CorvaleQ header with a FILEHDR log
// naming nothing, or a data-logger header with its two header logs.
std::filesystem::path behind(const char* name, const std::vector<char>& head)
{
    std::filesystem::path p = folder() / name;
    std::ofstream out(p, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::ifstream in(bigFile(), std::ios::binary);
    out << in.rdbuf();
    return p;
}

std::vector<char> commonHeader(int type, int minor)
{
    std::vector<char> b(128, 0);
    std::copy_n("VELMORA", 7, b.begin() + 61);
    b[68] = static_cast<char>(type);
    b[69] = 1;
    b[70] = static_cast<char>(minor);
    return b;
}

const std::filesystem::path& corvaleqFile()
{
    static const std::filesystem::path path = [] {
        std::vector<char> head = commonHeader(36, 0);
        const auto fileHdr = oem4test::binary({147}, std::vector<unsigned char>(148, 0));
        head.insert(head.end(), fileHdr.begin(), fileHdr.end());
        return behind("big.cq", head);
    }();
    return path;
}

// Revision 1.0: a 232-byte HDR log and a 372-byte GRP log, ids only.
const std::filesystem::path& quintabeFile()
{
    static const std::filesystem::path path = [] {
        std::vector<char> head = commonHeader(31, 0);
        for (auto [id, size] : {std::pair{1025, 232}, std::pair{1026, 372}}) {
            std::vector<char> log(static_cast<size_t>(size), 0);
            const char sync[] = {char(0xAA), 0x44, 0x11};
            std::copy_n(sync, 3, log.begin());
            for (int k = 0; k < 4; ++k)
                log[static_cast<size_t>(4 + k)] = static_cast<char>(id >> (8 * k));
            head.insert(head.end(), log.begin(), log.end());
        }
        return behind("big.qb", head);
    }();
    return path;
}

bool haveSource(benchmark::State& state)
{
    if (std::filesystem::exists(readerbench::sharedFile("oemv_200911218.gps")))
        return true;
    state.SkipWithError("real data folder not found (set ORBELLE_SHARED_DATA)");
    return false;
}

// Every epoch of the file, with the receiver of its kind.
template <class Receiver>
void ReadEveryEpoch(benchmark::State& state, const std::filesystem::path& (*file)())
{
    if (!haveSource(state))
        return;
    const auto& path = file();
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    int64_t epochs = 0;
    for (auto _ : state) {
        Receiver rcv(path.c_str(), 1, 1);
        kestrova::NReceiverEpoch e;
        for (int m = kestrova::kReadFirst; rcv.ReadEpoch(m, e); m = kestrova::kReadNext)
            ++epochs;
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["epochs"] =
        benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kAvgIterations);
}
void ReadEveryEpochPlain(benchmark::State& s) { ReadEveryEpoch<kestrova::NVavUzodRcvr>(s, bigFile); }
void ReadEveryEpochCorvaleQ(benchmark::State& s)
{
    ReadEveryEpoch<kestrova::NCorvaleQRcvr>(s, corvaleqFile);
}
BENCHMARK(ReadEveryEpochPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ReadEveryEpochCorvaleQ)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The three type tests of the family on a 100 MB file of each kind: all
// but the data-logger position probe look only at the file's start.
void TypeTests(benchmark::State& state, const std::filesystem::path& (*file)())
{
    if (!haveSource(state))
        return;
    const NString name(file().c_str());
    int codes = 0;
    for (auto _ : state)
        codes = kestrova::GetVavUzodReceiverType(name) * 10000 +
                kestrova::GetVavUzodOrbitType(name) * 100 + kestrova::GetVavUzodPosType(name);
    state.counters["codes"] = codes;
}
BENCHMARK_CAPTURE(TypeTests, plain, bigFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(TypeTests, corvaleq, corvaleqFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(TypeTests, quintabe, quintabeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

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
