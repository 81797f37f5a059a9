#pragma once
// Builders of test messages, written from the published log layouts.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace obsnavtest {

using Bytes = std::vector<unsigned char>;

inline void putU16(Bytes& b, size_t at, uint16_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
inline void putU32(Bytes& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}
inline void putI32(Bytes& b, size_t at, int32_t v) { putU32(b, at, static_cast<uint32_t>(v)); }
inline void putF32(Bytes& b, size_t at, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(b, at, u);
}
inline void putF64(Bytes& b, size_t at, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    putU32(b, at, static_cast<uint32_t>(u));
    putU32(b, at + 4, static_cast<uint32_t>(u >> 32));
}

// OEM3-style binary message: header with id and total length, XOR byte that
// makes the XOR of all bytes 0. body holds the bytes from offset 12 on.
inline Bytes oem3Message(int32_t id, const Bytes& body)
{
    Bytes m(12, 0);
    m[0] = 0xAA;
    m[1] = 0x44;
    m[2] = 0x11;
    m.insert(m.end(), body.begin(), body.end());
    putI32(m, 4, id);
    putI32(m, 8, static_cast<int32_t>(m.size()));
    unsigned char x = 0;
    for (unsigned char c : m)
        x ^= c;
    m[3] = x;
    return m;
}

// A text as the NUL-terminated bytes a decoder receives.
inline Bytes text(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

}  // namespace obsnavtest
