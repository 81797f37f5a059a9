// Almanac import over large files: a file that holds no almanac must be
// refused by all nine parsers in seconds, and an almanac behind a large log
// must be found in a single pass.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "indep/almanac/factory/fctalm.h"

namespace {

// Measures how long VAlmanacFactory takes to refuse or to read a file of about 100 MiB. Three
// functions hold one file each in a function-local static, so a file is written on first use and
// then shared by later calls in the process. The benchmarks fetch the path before their timing
// loop, which keeps the writing out of the result. The refusal cases expect the constructor to
// throw, the last one expects a usable almanac.
constexpr size_t kFileSize = 100u * 1024 * 1024;

std::filesystem::path BenchFile(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("orbelle_almanac_bench_") + name);
}

// Bytes of a fixed pseudo-random sequence.
void WriteRandom(std::ofstream& out, size_t size) {
    // The state must not be zero: shifts and XOR would then yield zero for ever. The fixed start
    // value gives the same file on each run.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string chunk(1 << 20, '\0');
    for (size_t done = 0; done < size; done += chunk.size()) {
        for (char& c : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            c = static_cast<char>(state >> 56);
        }
        // Cuts the last chunk so the file gets exactly size bytes; 100 MiB is 100 whole chunks of
        // 1 MiB, so nothing is cut here.
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - done)));
    }
}

// Text log lines that every text framing takes up and then rejects.
void WriteTextLog(std::ofstream& out, size_t size) {
    const std::string lines =
        "$GPGGA,152300.00,5107.0,N,11400.0,W,1,08,0.9,1050.0,M,,,,*4F\r\n"
        "#BESTPOSA,COM1,0,78.5,FINESTEERING,1364,490800.000,00000000,4ca6,2310;SOL_COMPUTED*2cd8e0e1\r\n"
        "Week: 1234 of a line that is no almanac\r\n";
    // Writes whole blocks only, so the file may exceed size by less than one block and never ends
    // inside a line.
    for (size_t done = 0; done < size; done += lines.size())
        out << lines;
}

const std::filesystem::path& RandomFile() {
    static const std::filesystem::path path = [] {
        const auto p = BenchFile("random.bin");
        std::ofstream out(p, std::ios::binary);
        WriteRandom(out, kFileSize);
        return p;
    }();
    return path;
}

const std::filesystem::path& TextLogFile() {
    static const std::filesystem::path path = [] {
        const auto p = BenchFile("textlog.log");
        std::ofstream out(p, std::ios::binary);
        WriteTextLog(out, kFileSize);
        return p;
    }();
    return path;
}

const std::filesystem::path& AlmanacAtEndFile() {
    static const std::filesystem::path path = [] {
        const auto p = BenchFile("almanac_at_end.log");
        std::ofstream out(p, std::ios::binary);
        WriteTextLog(out, kFileSize);
        const std::string body = "ALMA,3,2.5000000000e-03,319488.0000,503,-7.9700000000e-09,-2.4300000000e+00,"
                                 "4.1000000000e-01,2.3600000000e+00,-3.0000000000e-05,3.0000000000e-12,"
                                 "1.4585000000e-04,26559902.1769,0.943889,1,0,0";
        // The checksum is the XOR of the characters between '$' and '*', which is why body holds
        // neither sign. A sum of 0x4F is written as hex[4] and hex[15], "4F".
        unsigned char x = 0;
        for (char c : body)
            x ^= static_cast<unsigned char>(c);
        static const char hex[] = "0123456789ABCDEF";
        out << '$' << body << '*' << hex[x >> 4] << hex[x & 15] << "\r\n";
        return p;
    }();
    return path;
}

void Refuse(benchmark::State& state, const std::filesystem::path& path) {
    for (auto _ : state) {
        try {
            VAlmanacFactory factory(path.c_str(), kAlmanacCodeNone);
            // Reaching this line means that the constructor did not throw, which is the failure
            // here.
            state.SkipWithError("a file without almanac was recognised");
        } catch (const VAlmanacAbstractParser::VXAlmanacParser& e) {
            benchmark::DoNotOptimize(e.reason);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_Refuse100MBRandom(benchmark::State& state) {
    Refuse(state, RandomFile());
}

void BM_Refuse100MBTextLog(benchmark::State& state) {
    Refuse(state, TextLogFile());
}

void BM_AlmanacAtEndOf100MBLog(benchmark::State& state) {
    const auto& path = AlmanacAtEndFile();
    for (auto _ : state) {
        VAlmanacFactory factory(path.c_str(), kAlmanacCodeVavUzod, 1520);
        auto almanac = factory.CreateAlmanac();
        // Slot 3 is the number that follows ALMA in the body written above.
        if (!almanac->IsValid(3))
            state.SkipWithError("the almanac at the end was not found");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

}  // namespace

BENCHMARK(BM_Refuse100MBRandom)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Refuse100MBTextLog)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AlmanacAtEndOf100MBLog)->Unit(benchmark::kMillisecond)->Iterations(2);
