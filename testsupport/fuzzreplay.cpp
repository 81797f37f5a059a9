// The test build's main for a fuzz target: hands every file of the folders it
// is given to the target's entry once, cut to the fuzzer's input limit, so the
// ordinary test run checks each parser against its seeds without libFuzzer.
// A missing folder under the real data folder skips the test off CI.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/realdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMaxInput = 16384;  // scripts/fuzz.sh's -max_len
constexpr int kSkipped = 77;

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> Head(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(kMaxInput);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    size_t inputs = 0;
    bool skipped = false;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path folder = argv[i];
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            std::fprintf(stderr, "seed folder %s is missing\n", argv[i]);
            if (testsupport::runningUnderCi()) return 1;
            skipped = true;
            continue;
        }
        for (const auto& file : FilesUnder(folder)) {
            const auto bytes = Head(file);
            std::printf("%s\n", file.c_str());
            std::fflush(stdout);  // a crash then names its input
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++inputs;
        }
    }
    std::printf("%zu inputs replayed\n", inputs);
    return skipped && inputs == 0 ? kSkipped : 0;
}
