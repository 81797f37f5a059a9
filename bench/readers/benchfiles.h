#pragma once
// What the reader benchmarks share: a temporary folder of the program's
// own, large files made by repeating bytes, and reading every epoch.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "classlib/io/dispatch/ncgetfile.h"

namespace readerbench {

// A real receiver file of ../shared/data/rcvraw (ORBELLE_SHARED_DATA overrides the folder).
inline std::filesystem::path sharedFile(const char* name)
{
    const char* env = std::getenv("ORBELLE_SHARED_DATA");
    std::filesystem::path root = env ? env : ORBELLE_SHARED_DATA_DIR;
    return root / "rcvraw" / name;
}

// This program's own temporary folder, removed when the program ends.
inline const std::filesystem::path& folder()
{
    static const struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orbelle_reader_bench_" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

// `head`, then `body` repeated until the file holds about `target` bytes, then `tail`.
template <class Byte>
std::filesystem::path repeated(const std::vector<Byte>& body, const char* name, size_t target,
                               const std::vector<Byte>& head = {}, const std::vector<Byte>& tail = {})
{
    std::filesystem::path p = folder() / name;
    std::ofstream out(p, std::ios::binary);
    auto put = [&out](const std::vector<Byte>& b) {
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    put(head);
    for (size_t written = 0; written < target; written += body.size())
        put(body);
    put(tail);
    return p;
}

inline int64_t readAll(kestrova::NReceiver& r, int first, int next)
{
    int64_t epochs = 0;
    kestrova::NReceiverEpoch e;
    for (int m = first; r.ReadEpoch(m, e); m = next)
        ++epochs;
    return epochs;
}

// Forwards (range 0) or backwards from the end (range 1).
inline int64_t readAll(kestrova::NReceiver& r, const benchmark::State& state)
{
    return state.range(0) != 0 ? readAll(r, kestrova::kReadLast, kestrova::kReadPrevious)
                               : readAll(r, kestrova::kReadFirst, kestrova::kReadNext);
}

inline void reportEpochs(benchmark::State& state, const std::filesystem::path& path, int64_t epochs)
{
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
    state.counters["epochs"] = benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kAvgIterations);
}

}  // namespace readerbench
