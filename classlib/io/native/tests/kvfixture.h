#pragma once
// Test-only writer of native data files, laid out from the file tables:
// the common header, the observation-header record, site records and a
// payload of receiver logs behind them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvfixture {

using Bytes = std::vector<unsigned char>;

inline void put(Bytes& b, size_t at, const void* v, size_t n)
{
    if (b.size() < at + n)
        b.resize(at + n);
    std::memcpy(b.data() + at, v, n);
}
template <class T>
void put(Bytes& b, size_t at, T v)
{
    put(b, at, &v, sizeof v);
}

inline Bytes commonHeader(const char* tag, int type, unsigned char separator = 0x1A)
{
    Bytes b(128, 0);
    std::memcpy(b.data(), "Native test file", 16);
    b[60] = separator;
    std::memcpy(b.data() + 61, tag, std::min<size_t>(7, std::strlen(tag)));
    b[68] = static_cast<unsigned char>(type);
    b[69] = 1;
    return b;
}

struct Site {
    std::string name;
    int16_t startWeek, endWeek;
    int32_t startCount, endCount;  // 0.01 s
    double height, lat, lon, h;    // m, rad, rad, m
    int32_t next = 0;              // file offset of the next record
};

// OEM3-style binary log header with a message id (length and checksum are
// not checked by the readers).
inline void logHeader(Bytes& b, size_t at, int32_t id, int32_t length)
{
    const unsigned char sync[4] = {0xAA, 0x44, 0x11, 0};
    put(b, at, sync, 4);
    put(b, at + 4, id);
    put(b, at + 8, length);
}

// Writes a site record at `at`, its part 2 right after part 1; returns the
// offset after it.
inline size_t site(Bytes& b, size_t at, const Site& s)
{
    const size_t part2 = at + 40;
    logHeader(b, at, 15100, 40);
    put(b, at + 12, static_cast<int32_t>(part2));
    put(b, at + 16, int32_t{0});
    put(b, at + 20, s.next);
    put(b, at + 24, int32_t{0});
    put(b, at + 28, s.startWeek);
    put(b, at + 30, s.startCount);
    put(b, at + 34, s.endWeek);
    put(b, at + 36, s.endCount);
    logHeader(b, part2, 15300, 65);
    put(b, part2 + 12, int32_t{0});
    char name[17] = {};
    std::memcpy(name, s.name.data(), std::min<size_t>(17, s.name.size()));
    put(b, part2 + 16, name, 17);
    put(b, part2 + 33, s.height);
    put(b, part2 + 41, s.lat);
    put(b, part2 + 49, s.lon);
    put(b, part2 + 57, s.h);
    return part2 + 65;
}

// Observation-header record at 128: texts, antenna height, first site.
inline void obsHeader(Bytes& b, const char* textA, const char* textB, float antenna,
                      int32_t firstSite)
{
    b.resize(std::max<size_t>(b.size(), 640));
    put(b, 128, textA, std::strlen(textA));
    put(b, 145, textB, std::strlen(textB));
    put(b, 151, antenna);
    put(b, 498, firstSite);
}

}  // namespace kvfixture
