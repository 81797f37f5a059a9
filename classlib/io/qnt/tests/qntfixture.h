/*
 * Builds single binary records as byte vectors, each a 2-byte little-endian type followed by a
 * body whose size comes from QNTBodySize. Each builder starts from record(), overwrites the body
 * fields it needs through Rec::put or by direct indexing, and returns the finished bytes. The body
 * starts zeroed, so a field that no builder sets reads as 0. No state is shared between calls.
 */
#pragma once
// Test-only writers of QNT session records, from the record tables.

#include <cstdint>
#include <cstring>
#include <vector>

#include "classlib/base/bytefield.h"
#include "classlib/io/qnt/nqntfile.h"

namespace kestrova::qntfixture {

using Bytes = std::vector<unsigned char>;

struct Rec {
    Bytes b;
    // Offsets count from the start of the body, so put(0, v) writes at byte 2. T decides how many
    // bytes are written, hence the explicit types at the calls; at + sizeof(T) must stay within
    // the body.
    template <class T>
    Rec& put(size_t at, T v)
    {
        bytefield::PutLE(b.data() + 2 + at, v);
        return *this;
    }
};

inline Rec record(int type)
{
    Rec r{Bytes(2 + static_cast<size_t>(QNTBodySize(type)), 0)};
    bytefield::PutLE<int16_t>(r.b.data(), static_cast<int16_t>(type));
    return r;
}

inline Bytes phase(int week, uint32_t seconds, double range = 2.1e7, uint32_t ns = 70000000)
{
    Rec r = record(kQNTPhase);
    r.put<int16_t>(0, static_cast<int16_t>(week)).put<uint32_t>(2, seconds);
    // Channel c takes 12 bytes from body offset 6: a double, then a 4-byte integer. Channel 7 ends
    // at offset 101, just before the bytes set from 102 on. Adding c makes each channel distinct:
    // channel 3 holds range + 3 and ns + 3.
    for (int c = 0; c < 8; ++c)
        r.put<double>(6 + 12 * static_cast<size_t>(c), range + c).put<uint32_t>(14 + 12 * static_cast<size_t>(c), ns + static_cast<uint32_t>(c));
    r.b[2 + 102] = 'S';
    r.b[2 + 103] = 33;
    r.b[2 + 104] = 52;
    r.b[2 + 107] = 'E';
    r.b[2 + 108] = 151;
    r.b[2 + 109] = 12;
    r.put<int16_t>(112, 40);
    return r.b;
}

// An ephemeris of integer broadcast fields.
struct Eph {
    int channel = 0, satellite = 5;
    uint32_t time = 7200;
    int health = 0, iodc = 0x45, iode2 = 0x45, iode3 = 0x45;
    int tgd = 0, af2 = 0, af1 = 0, af0 = 0, crs = 0, dn = 0, m0 = 0, cuc = 0;
    uint32_t e = 0;
    int cus = 0;
    uint32_t sqrtA = 2702000000u;  // 5153.6 m^1/2
    int toc = 7200 / 16, toe = 7200 / 16;
    int cic = 0, omega0 = 0, cis = 0, i0 = 0, crc = 0, omega = 0, omegaDot = 0, idot = 0;
};

inline Bytes ephemeris(const Eph& x)
{
    // Values are narrowed to the width of their field, so one out of range keeps just its low
    // bits: an iode2 of 0x145 is stored as 0x45.
    Rec r = record(kQNTEphemeris);
    r.b[2] = static_cast<unsigned char>(x.channel);
    r.b[3] = static_cast<unsigned char>(x.satellite);
    r.put<uint32_t>(2, x.time);
    r.b[2 + 7] = static_cast<unsigned char>(x.health);
    r.put<int8_t>(8, static_cast<int8_t>(x.tgd)).put<int16_t>(9, static_cast<int16_t>(x.iodc));
    r.put<uint16_t>(11, static_cast<uint16_t>(x.toc)).put<int8_t>(13, static_cast<int8_t>(x.af2));
    r.put<int16_t>(14, static_cast<int16_t>(x.af1)).put<int32_t>(16, x.af0);
    r.b[2 + 20] = static_cast<unsigned char>(x.iode2);
    r.put<int16_t>(21, static_cast<int16_t>(x.crs)).put<int16_t>(23, static_cast<int16_t>(x.dn));
    r.put<int32_t>(25, x.m0).put<int16_t>(29, static_cast<int16_t>(x.cuc)).put<uint32_t>(31, x.e);
    r.put<int16_t>(35, static_cast<int16_t>(x.cus)).put<uint32_t>(37, x.sqrtA);
    r.put<uint16_t>(41, static_cast<uint16_t>(x.toe)).put<int16_t>(44, static_cast<int16_t>(x.cic));
    r.put<int32_t>(46, x.omega0).put<int16_t>(50, static_cast<int16_t>(x.cis)).put<int32_t>(52, x.i0);
    r.put<int16_t>(56, static_cast<int16_t>(x.crc)).put<int32_t>(58, x.omega).put<int32_t>(62, x.omegaDot);
    r.b[2 + 66] = static_cast<unsigned char>(x.iode3);
    r.put<int16_t>(67, static_cast<int16_t>(x.idot));
    return r.b;
}

// An ephemeris record with satellite 0; the other fields keep the Eph defaults, not zeros.
inline Bytes clearChannel(int channel)
{
    Eph x;
    x.channel = channel;
    x.satellite = 0;
    return ephemeris(x);
}

inline Bytes sessionList(bool kinematic, const char* site = "PIER 7", int heightMm = 1650, int unit = 0)
{
    Rec r = record(kinematic ? kQNTKinematicList : kQNTStaticList);
    // Copied without its terminator, as the zeroed body ends it. Keep it under 34 characters: the
    // height is written at offset 34 afterwards.
    std::memcpy(r.b.data() + 2, site, std::strlen(site));
    r.put<uint16_t>(34, static_cast<uint16_t>(heightMm));
    r.b[2 + 55] = static_cast<unsigned char>(unit);
    // The trailer test's bytes 19 and 14 before the end.
    r.b[r.b.size() - 19] = 0xFF;
    r.b[r.b.size() - 14] = 1;
    return r.b;
}

inline Bytes ion(int wnt, int tot4096)
{
    Rec r = record(kQNTIon);
    r.b[2 + 7] = 5;
    r.put<int32_t>(19, -1073741824).put<int32_t>(15, 1 << 20);
    r.b[2 + 23] = static_cast<unsigned char>(tot4096);
    r.b[2 + 24] = static_cast<unsigned char>(wnt);
    r.b[2 + 25] = 14;
    return r.b;
}

inline Bytes kinematicEnd(int point)
{
    Rec r = record(kQNTKinematicEnd);
    r.put<int16_t>(0, static_cast<int16_t>(point));
    return r.b;
}

}  // namespace kestrova::qntfixture
