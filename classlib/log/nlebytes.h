#pragma once
// Little-endian fields of receiver messages in memory, read byte by byte.

#include <cstdint>

inline uint16_t nLeU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t nLeU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t nLeI32(const unsigned char* p)
{
    return static_cast<int32_t>(nLeU32(p));
}
