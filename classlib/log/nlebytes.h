/*
 * Assembles integers and floating-point values from single bytes, so neither the pointer's
 * alignment nor the host's byte order matters; the caller must provide two, four or eight readable
 * bytes.
 */
#pragma once
// Little-endian fields of receiver messages in memory, read byte by byte.

#include <cstdint>
#include <cstring>

inline uint16_t nLeU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t nLeU32(const unsigned char* p)
{
    // Each byte is widened first, because p[3] << 24 on a promoted int could reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t nLeI32(const unsigned char* p)
{
    return static_cast<int32_t>(nLeU32(p));
}

inline uint64_t nLeU64(const unsigned char* p)
{
    return static_cast<uint64_t>(nLeU32(p)) | static_cast<uint64_t>(nLeU32(p + 4)) << 32;
}

inline float nLeF32(const unsigned char* p)
{
    const uint32_t u = nLeU32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline double nLeF64(const unsigned char* p)
{
    const uint64_t u = nLeU64(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
