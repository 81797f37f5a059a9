#pragma once
// mtools, an independent FAT implementation, run on card images for the
// tests: commands, images in the card's layout, file contents.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace doscardtest {

struct Outcome {
    int status;
    std::string out;
};

// Runs an mtools command (no configuration file is needed).
inline Outcome MtoolsRun(const std::string& command) {
    const std::string line = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null " + command + " 2>&1";
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return Outcome{-1, {}};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    return Outcome{::pclose(pipe), out};
}

inline bool HaveMtools() { return MtoolsRun("mdir -V").status == 0; }

// Fails under CI (mtools is one of the test dependencies), else skips.
#define ORBELLE_REQUIRE_MTOOLS()                                                   \
    do {                                                                           \
        if (!::doscardtest::HaveMtools()) {                                        \
            if (std::getenv("CI"))                                                 \
                FAIL() << "mtools is missing (scripts/deps/cards.txt)";            \
            GTEST_SKIP() << "mtools is not installed";                             \
        }                                                                          \
    } while (false)

inline std::string MtoolsPattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed) * 13) & 0xFF);
    return s;
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string s(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
}

// The layout row of a card size.
struct Size {
    int32_t sizeK;
    int fatBlocks, rootBlocks;
    uint8_t descriptor;
};

// mformat with the card's geometry: 256-byte sectors, one reserved sector,
// `fats` FATs, one sector a cluster. mtools wants a common media byte in the
// boot sector; the card's FAT keeps its descriptor (set by MarkCard).
inline Outcome MtoolsFormat(const std::string& image, const Size& s, int fats = 1) {
    std::ofstream(image, std::ios::binary).write(std::string(static_cast<size_t>(s.sizeK) * 1024, '\0').data(),
                                                 s.sizeK * 1024);
    return MtoolsRun("mformat -i '" + image + "' -S 1 -c 1 -R 1 -d " + std::to_string(fats) + " -r " +
                     std::to_string(s.rootBlocks) + " -L " + std::to_string(s.fatBlocks) + " -h 1 -s 256 -T " +
                     std::to_string(s.sizeK * 4) + " -m 0xf8 ::");
}

// Writes `bytes` into the image at `at`.
inline void Poke(const std::string& image, uint32_t at, const std::string& bytes) {
    std::fstream card(image, std::ios::binary | std::ios::in | std::ios::out);
    card.seekp(at);
    card.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The card's own mark of the file system: its descriptor in each FAT.
inline void MarkCard(const std::string& image, const Size& s, int fats = 1) {
    for (int copy = 0; copy < fats; ++copy)
        Poke(image, static_cast<uint32_t>(1 + copy * s.fatBlocks) * 256, std::string(1, static_cast<char>(s.descriptor)));
}

// mdir's "bytes free", its digits grouped by blanks.
inline uint64_t MtoolsFree(const std::string& image) {
    const Outcome run = MtoolsRun("mdir -i '" + image + "' ::");
    std::smatch m;
    const std::regex free("([0-9 ]+) bytes free");
    if (!std::regex_search(run.out, m, free))
        return 0;
    std::string digits;
    for (char c : m[1].str())
        if (c != ' ')
            digits += c;
    return std::stoull(digits);
}

}  // namespace doscardtest
