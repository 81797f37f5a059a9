/*
 * Builds CMC frames byte by byte, so that tests can feed a reader known values or deliberate
 * damage. The message builders fill a zeroed payload at fixed offsets and pass it on to be wrapped
 * in header and checksum. Observation fields are stored low byte first, ephemeris words high byte
 * first.
 */
#pragma once
// Test-only writer of CMC frames and of the observation and ephemeris
// messages, laid out from the message tables.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cmcfixture {

using Bytes = std::vector<unsigned char>;

inline Bytes frame(int id, const Bytes& payload, bool goodSum = true)
{
    Bytes f = {0x01, static_cast<unsigned char>(id), static_cast<unsigned char>(255 - id),
               static_cast<unsigned char>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    // The sum covers header and payload but keeps 16 bits: 255 payload bytes of 0xFF give 1 + 255
    // + 255 + 65025 = 65536, stored as 0.
    unsigned sum = 0;
    for (unsigned char b : f)
        sum += b;
    if (!goodSum)
        ++sum;
    f.push_back(static_cast<unsigned char>(sum & 0xFF));
    f.push_back(static_cast<unsigned char>(sum >> 8 & 0xFF));
    return f;
}

inline void put(Bytes& b, size_t at, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

struct Sat {
    int prnByte;
    uint32_t transit;
    uint32_t phaseWord;
};

// `slew`: the message's first byte, the receiver's time slew (175 ns units).
inline Bytes observation(double receive, const std::vector<Sat>& sats, int count = -1, int8_t slew = 0)
{
    Bytes p(11 + 11 * sats.size(), 0);
    p[0] = static_cast<unsigned char>(slew);
    // A count passed in may disagree with the records present, to claim more satellites than the
    // payload holds.
    p[2] = static_cast<unsigned char>(count < 0 ? sats.size() : static_cast<size_t>(count));
    uint64_t bits;
    std::memcpy(&bits, &receive, 8);
    put(p, 3, bits, 8);
    for (size_t i = 0; i < sats.size(); ++i) {
        p[11 + 11 * i] = static_cast<unsigned char>(sats[i].prnByte);
        put(p, 13 + 11 * i, sats[i].transit, 4);
        put(p, 17 + 11 * i, sats[i].phaseWord, 4);
    }
    return frame(23, p);
}

// An ephemeris of PRN 5: week 456 (10 bits), toe 7200 s, sqrt(A) 5153.7 m
// unless told otherwise.
inline Bytes ephemeris(int health = 0, unsigned week10 = 456, unsigned toeSeconds = 7200)
{
    Bytes p(73, 0);
    p[0] = 4;
    // Three subframes of eight 3-byte words (3 to 10) follow the PRN byte, so word(1, 10) is 1 +
    // 24 + 21 = 46.
    auto word = [&](int sf, int w) { return static_cast<size_t>(1 + 24 * sf + 3 * (w - 3)); };
    const size_t w3 = word(0, 3);
    const unsigned v3 = week10 << 14 | static_cast<unsigned>(health) << 2;
    p[w3] = static_cast<unsigned char>(v3 >> 16);
    p[w3 + 1] = static_cast<unsigned char>(v3 >> 8);
    p[w3 + 2] = static_cast<unsigned char>(v3);
    // Stored in steps of 16 s, any remainder dropped: 7200 becomes 450, bytes 0x01 and 0xC2.
    const unsigned toe = toeSeconds / 16;
    p[word(1, 10)] = static_cast<unsigned char>(toe >> 8);
    p[word(1, 10) + 1] = static_cast<unsigned char>(toe);
    const uint32_t sqrtA = static_cast<uint32_t>(std::llround(5153.7 * 524288.0));
    p[word(1, 8) + 2] = static_cast<unsigned char>(sqrtA >> 24);
    const size_t w9 = word(1, 9);
    p[w9] = static_cast<unsigned char>(sqrtA >> 16);
    p[w9 + 1] = static_cast<unsigned char>(sqrtA >> 8);
    p[w9 + 2] = static_cast<unsigned char>(sqrtA);
    return frame(22, p);
}

}  // namespace cmcfixture
