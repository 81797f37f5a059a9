/*
 * Builds native orbit files in memory as byte vectors. The block and record builders start from
 * zeroed buffers and put each field at its file offset; join strings the pieces together in the
 * order given, and write stores them whole or cut short. That order must be the one the loaders
 * read: header, model blocks, then records. Values are not checked, so images that a loader
 * refuses can be built too.
 */
#pragma once
// Test-only writer of the native orbit files, laid out from the file
// tables: the common header, the model blocks and the orbit records.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "classlib/base/bytefield.h"
#include "classlib/gnss/nmodel.h"

namespace kvorbfixture {

using Bytes = std::vector<unsigned char>;

// The type of v sets how many bytes are written, which is why callers cast: int32_t(week) fills
// four bytes, uint16_t(week) two.
template <class T>
void put(Bytes& b, size_t at, T v)
{
    // A field that runs past the end grows the buffer, so a record of fixed size may have to be
    // cut back afterwards.
    if (b.size() < at + sizeof v)
        b.resize(at + sizeof v);
    bytefield::PutLE(b.data() + at, v);
}

inline Bytes header(int type, int major, int minor, const char* tag = "VELMORA")
{
    Bytes b(128, 0);
    std::memcpy(b.data(), "Orbit test file", 15);
    b[60] = 0x1A;
    // Copies seven bytes without a terminator, so a substitute tag must be at least that long.
    std::memcpy(b.data() + 61, tag, 7);
    b[68] = static_cast<unsigned char>(type);
    b[69] = static_cast<unsigned char>(major);
    b[70] = static_cast<unsigned char>(minor);
    return b;
}

inline Bytes utcBlock(int week, double seconds, int leap, double a0, double a1)
{
    Bytes b(56, 0);
    put(b, 8, int32_t(week));
    put(b, 16, seconds);
    put(b, 28, int32_t(leap));
    put(b, 36, a0);
    put(b, 44, a1);
    return b;
}

inline Bytes ionoBlock(const double alpha[4], const double beta[4])
{
    Bytes b(72, 0);
    for (int k = 0; k < 4; ++k) {
        put(b, 4 + 8 * k, alpha[k]);
        put(b, 36 + 8 * k, beta[k]);
    }
    return b;
}

inline Bytes gloTimeBlock(int week, double seconds, double tauC, int leap)
{
    Bytes b(40, 0);
    put(b, 8, int32_t(week));
    put(b, 16, seconds);
    put(b, 28, tauC);
    put(b, 36, int32_t(leap));
    return b;
}

// A GPS record of an orbit: 190 bytes, so IDOT and the two high bytes of
// OmegaDot are not stored. Week and IODC may be given apart from the orbit's.
inline Bytes gpsRecord(const kestrova::NGPSOrbit& o, int week, double iodc)
{
    const kestrova::NGPSEphemeris& e = o.Ephemeris();
    Bytes b(190, 0);
    b[0] = static_cast<unsigned char>(o.satellite);
    put(b, 2, uint16_t(week));
    put(b, 16, e.TGD);
    put(b, 24, iodc);
    put(b, 32, o.clockTime.Seconds());
    put(b, 40, o.a2);
    put(b, 48, o.a1);
    put(b, 56, o.a0);
    b[64] = static_cast<unsigned char>(e.IODE);
    // The order here is the file layout from offset 72 in steps of 8: the root of A (k = 6) lands
    // at 120 and the reference seconds (k = 7) at 128.
    const double values[] = {e.Crs, e.deltaN, e.M0, e.Cuc, e.e, e.Cus, std::sqrt(e.A),
                             o.referenceTime.Seconds(), e.Cic, e.Omega0, e.Cis, e.i0, e.Crc,
                             e.omega, e.OmegaDot};
    for (size_t k = 0; k < std::size(values); ++k)
        put(b, 72 + 8 * k, values[k]);
    // OmegaDot starts at 184 and its eight bytes grow the buffer to 192; this drops the last two
    // again.
    b.resize(190);
    return b;
}
inline Bytes gpsRecord(const kestrova::NGPSOrbit& o)
{
    return gpsRecord(o, o.referenceTime.Week(), o.Ephemeris().IODC);
}

inline void putTime(Bytes& b, size_t at, const kestrova::NGPSTime& t)
{
    put(b, at, int32_t(t.Week()));
    put(b, at + 8, t.Seconds());
}

// A GLONASS record in the layout of the orbit object.
inline Bytes gloRecord(const kestrova::NGLOOrbit& o)
{
    Bytes b(304, 0);
    put(b, 4, int32_t(o.satellite));
    putTime(b, 16, o.referenceTime);
    putTime(b, 40, o.clockTime);
    putTime(b, 68, o.validity.begin);
    putTime(b, 92, o.validity.end);
    put(b, 116, o.a0);
    put(b, 124, o.a1);
    put(b, 132, o.a2);
    const kestrova::NGLOEphemeris& e = o.Ephemeris();
    b[144] = static_cast<unsigned char>(e.channel);
    b[145] = e.health;
    put(b, 148, e.age);
    put(b, 152, e.frameTime);
    const double v[] = {e.x, e.y, e.z, e.vx, e.vy, e.vz, e.ax, e.ay, e.az};
    for (int k = 0; k < 9; ++k)
        put(b, 160 + 8 * k, v[k]);
    return b;
}

// A precise-orbit block: week, time in 0.01 s, the byte count and records.
inline Bytes preciseBlock(int week, uint32_t hundredths, const std::vector<Bytes>& records,
                          int extra = 0)
{
    Bytes b(24, 0);
    put(b, 0, uint16_t(week));
    put(b, 4, hundredths);
    // The count is in bytes, not records. Two records with 5 extra bytes give 71, from which the
    // loader takes 71 / 33 = 2 records and finds the next block 71 bytes after this header. Up to
    // 1985 records fit the 16-bit field.
    put(b, 18, uint16_t(records.size() * 33 + extra));
    for (const Bytes& r : records)
        b.insert(b.end(), r.begin(), r.end());
    b.resize(b.size() + extra, 0xEE);
    return b;
}

inline Bytes preciseRecord(int satellite, double x, double y, double z)
{
    Bytes b(33, 0);
    b[0] = static_cast<unsigned char>(satellite);
    put(b, 8, x);
    put(b, 16, y);
    put(b, 24, z);
    // The record's last byte, which the loader does not use, is nonzero here.
    b[32] = 0x3F;
    return b;
}

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string write(const std::filesystem::path& p, const Bytes& b, size_t n = SIZE_MAX)
{
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. An n below the size gives a truncated file.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()),
               static_cast<std::streamsize>(std::min(n, b.size())));
    return p.string();
}

}  // namespace kvorbfixture
