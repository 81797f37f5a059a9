#pragma once
// Bitwise CRC-32 of the receivers' framing (reflected 0xEDB88320, start 0,
// no final inversion), written apart from the library's table-driven one so
// that tests check it rather than repeat it.

#include <cstddef>
#include <cstdint>

inline uint32_t crc32Bitwise(const unsigned char* p, size_t n)
{
    uint32_t c = 0;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c;
}
