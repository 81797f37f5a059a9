/*
 * Builds .DAT records byte by byte for the tests. The writers fill a zeroed body at fixed offsets
 * and hand it to record, which puts the 4-byte header in front; a test strings the results
 * together into a file. The defaults of Block and Eph describe an ordinary measurement and
 * ephemeris, so a test changes only the fields it is about.
 */
#pragma once
// Test-only writers of Trimble .DAT records, from the record tables.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "classlib/base/bytefield.h"

namespace kestrova::trimblefixture {

using Bytes = std::vector<unsigned char>;

// A record of the type with the body; the header's bytes 1 and 2 by the
// length rule, or the sub-type.
inline Bytes record(int type, const Bytes& body, int subType = 0)
{
    // Outside types 12, 17 and 102 only the low byte is stored, so a body may have at most 251
    // bytes. Types 0 to 2 are read as 82 bytes, which takes a body of 78.
    const int length = static_cast<int>(body.size()) + 4;
    Bytes r = {'t', static_cast<unsigned char>(length), static_cast<unsigned char>(subType),
               static_cast<unsigned char>(type)};
    // The high byte replaces the sub-type, which these types cannot carry.
    if (type == 12 || type == 17 || type == 102)
        r[2] = static_cast<unsigned char>(length >> 8);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// T sets the width written, so callers name it where the field is narrower than the argument. A
// value past the end grows the body.
template <class T>
void put(Bytes& b, size_t at, T v)
{
    if (b.size() < at + sizeof(T))
        b.resize(at + sizeof(T));
    bytefield::PutLE(b.data() + at, v);
}

struct Block {
    int prn = 5, a = 0x11, b = 0, c = 0, snr = 45;
    double range = 2.1e7, phase = 1000.0, doppler = -1234.5, l2phase = 800.0, l2minusL1 = 3.25;
};

inline Bytes observation(double msOfWeek, const std::vector<Block>& blocks, int count = -1)
{
    Bytes b(17, 0);
    put(b, 0, msOfWeek);
    // A negative count writes the true number of blocks; another value lets a test write one that
    // lies.
    b[16] = static_cast<unsigned char>(count < 0 ? blocks.size() : static_cast<size_t>(count));
    for (const Block& k : blocks) {
        const bool l1 = !(k.c & 1) || (k.a & 0x40), l2 = k.a & 1;
        // The defaults give 48 + 24 = 72 bytes, and a = 0x12 gives 48.
        const size_t size = (l1 ? 48 : 0) + (l2 ? 24 : 0) + ((k.c & 1) && (k.b & 0x20) ? 8 : 0);
        const size_t at = b.size();
        b.resize(at + std::max<size_t>(size, l2 ? 72 : 0), 0);
        b[at] = static_cast<unsigned char>(k.prn);
        b[at + 1] = static_cast<unsigned char>(k.a);
        b[at + 2] = static_cast<unsigned char>(k.b);
        b[at + 3] = static_cast<unsigned char>(k.c);
        put<int16_t>(b, at + 4, static_cast<int16_t>(k.snr));
        put(b, at + 16, k.range);
        put(b, at + 24, -k.phase);
        put(b, at + 32, -k.doppler);
        put(b, at + 56, -k.l2phase);
        put(b, at + 64, k.l2minusL1);
        // For a 48-byte block the L2 fields above had grown it to 72; this cuts them off again, so
        // that the next block follows directly.
        b.resize(at + size);
    }
    return record(17, b);
}

// A type-21 body from the record's fields (angles in semicircles).
struct Eph {
    // 261 is 256 + 5, so its low byte matches iode.
    int prn = 5, week = 1500, iodc = 261, iode = 5;
    int32_t tow = 3600, toc = 7200, toe = 7200;
    double tgd = 0, af2 = 0, af1 = 0, af0 = 1e-5, crs = 0, dn = 0, m0 = 0.1, cuc = 0, e = 0.01, cus = 0,
           sqrtA = 5153.7, cic = 0, omega0 = 0.2, cis = 0, i0 = 0.3, crc = 0, omega = 0.4, omegaDot = 0, idot = 0;
    uint32_t flags = 0;
};

inline Bytes ephemeris(const Eph& x)
{
    Bytes b(186, 0);
    b[0] = static_cast<unsigned char>(x.prn);
    put<int16_t>(b, 2, static_cast<int16_t>(x.week));
    put<int16_t>(b, 4, static_cast<int16_t>(x.iodc));
    b[7] = static_cast<unsigned char>(x.iode);
    put(b, 8, x.tow);
    put(b, 12, x.toc);
    put(b, 16, x.toe);
    // The order is the layout: 19 doubles from offset 20 end at 172, where the flags begin.
    const double v[] = {x.tgd, x.af2, x.af1, x.af0, x.crs, x.dn, x.m0, x.cuc, x.e, x.cus, x.sqrtA, x.cic,
                        x.omega0, x.cis, x.i0, x.crc, x.omega, x.omegaDot, x.idot};
    for (size_t i = 0; i < std::size(v); ++i)
        put(b, 20 + 8 * i, v[i]);
    put(b, 172, x.flags);
    return record(21, b);
}

// The fraction in the default leap shows whether a reader cuts or rounds.
inline Bytes ionoUtc(double tot, double leap = 14.7)
{
    Bytes b(96, 0);
    put(b, 0, 1.5e-8);
    put(b, 32, 90112.0);
    put(b, 64, 3.5e-15);
    put(b, 72, -1.2e-9);
    put(b, 80, tot);
    put(b, 88, leap);
    return record(15, b);
}

// Each text must end within the 100 bytes, since memcpy does not grow the body.
inline Bytes siteText(int subType, std::vector<std::pair<size_t, std::string>> texts)
{
    Bytes b(100, 0);
    for (const auto& [at, s] : texts)
        std::memcpy(b.data() + at, s.data(), s.size());
    return record(16, b, subType);
}

inline Bytes occupation(double time, double height, int start, int site)
{
    Bytes b(22, 0);
    put(b, 0, time);
    put(b, 8, height);
    put<uint16_t>(b, 16, static_cast<uint16_t>(start));
    put<int16_t>(b, 18, static_cast<int16_t>(site));
    return record(8, b);
}

}  // namespace kestrova::trimblefixture
