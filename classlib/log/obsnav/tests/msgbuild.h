#pragma once
// Builders of test messages, written from the published log layouts.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/log/tests/crc32oracle.h"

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

// A binary GEP message (id 77 is GEPB) of one GLONASS ephemeris: week 1526,
// 487200 s, channel -3, the health given, state values 1000.5 × (k + 1).
inline Bytes gepb(int32_t id, int32_t slot, int32_t timeOffset = 14, int32_t health = 0)
{
    Bytes body(172, 0);
    putI32(body, 12, slot);
    putI32(body, 16, -3);
    body[20] = 0x5A;  // unused bytes
    putI32(body, 24, 1526);
    putF64(body, 28, 487200.0);
    putI32(body, 36, timeOffset);
    putI32(body, 48, health);
    for (int k = 0; k < 10; ++k)
        putF64(body, 52 + 8 * k, 1000.5 * (k + 1));
    putF64(body, 140, 1.8e-12);
    putI32(body, 148, 7);
    putI32(body, 160, 8);
    return oem3Message(id, body);
}

// A text as the NUL-terminated bytes a decoder receives.
inline Bytes text(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

}  // namespace obsnavtest

namespace obsnavtest {

// Writes value into width bits from bit offset (bit 0 = top bit of byte 0).
inline void putBits(unsigned char* d, unsigned offset, int width, uint64_t value)
{
    for (int i = 0; i < width; ++i) {
        unsigned bit = offset + i;
        bool on = (value >> (width - 1 - i)) & 1;
        unsigned char mask = static_cast<unsigned char>(0x80 >> (bit % 8));
        d[bit / 8] = on ? (d[bit / 8] | mask) : (d[bit / 8] & ~mask);
    }
}

// Subframes 1-3 with the given TOW count, 10-bit week, toe (s) and URA index;
// IODC high bits 3, low byte 0x12.
inline std::vector<unsigned char> subframes(unsigned towCount, unsigned week, unsigned toe,
                                            unsigned ura = 0)
{
    std::vector<unsigned char> d(90, 0);
    putBits(d.data(), 24, 17, towCount);
    putBits(d.data(), 48, 10, week);
    putBits(d.data(), 60, 4, ura);
    putBits(d.data(), 70, 2, 3);
    putBits(d.data(), 168, 8, 0x12);
    putBits(d.data(), 176, 16, toe / 16);
    putBits(d.data(), 216, 22, 0x3FFFFF);           // af0 = -2^-31
    putBits(d.data(), 424, 32, 0xA1000000u);         // sqrt A
    putBits(d.data(), 456, 16, toe / 16);
    putBits(d.data(), 704, 14, 0x2000);              // IDOT most negative
    return d;
}

// A binary REP message (REPB) of the PRN's subframes, padded as receivers pad it.
inline Bytes repb(int prn, const std::vector<unsigned char>& sf)
{
    Bytes body(4, 0);
    putI32(body, 0, prn);
    body.insert(body.end(), sf.begin(), sf.end());
    body.resize(96, 0);
    return oem3Message(14, body);
}

}  // namespace obsnavtest

namespace obsnavtest {

// OEM4-style binary message: 28-byte header, body, CRC-32.
inline Bytes oem4Message(uint16_t id, const Bytes& body, uint8_t timeStatus = 180,
                         uint16_t week = 1567, uint32_t ms = 342000000, uint16_t sequence = 0)
{
    Bytes m(28, 0);
    m[0] = 0xAA;
    m[1] = 0x44;
    m[2] = 0x12;
    m[3] = 28;
    putU16(m, 4, id);
    m[7] = 32;  // COM1
    putU16(m, 8, uint16_t(body.size()));
    putU16(m, 10, sequence);
    m[12] = 100;
    m[13] = timeStatus;
    putU16(m, 14, week);
    putU32(m, 16, ms);
    m.insert(m.end(), body.begin(), body.end());
    uint32_t crc = crc32Bitwise(m.data(), m.size());
    putU32(m, m.size(), crc);
    return m;
}

// OEM4-style ASCII log: "#NAME,COM1,seq,50.0,FINESTEERING,week,sec,0,0,0;body*crc".
inline std::string oem4Ascii(const std::string& name, const std::string& body, int week = 1567,
                             double seconds = 342000.0, const char* timeStatus = "FINESTEERING")
{
    char hdr[160];
    std::snprintf(hdr, sizeof hdr, "%s,COM1,0,50.0,%s,%d,%.3f,00000000,0000,0;", name.c_str(),
                  timeStatus, week, seconds);
    std::string inner = hdr + body;
    char crc[16];
    std::snprintf(crc, sizeof crc, "*%08x\r\n",
                  crc32Bitwise(reinterpret_cast<const unsigned char*>(inner.data()), inner.size()));
    return "#" + inner + crc;
}

// A binary GLOEPHEMERIS message: slot PRN - 37, week 1562, 428400 s,
// the health given, every real -1234.5 × (k + 1), the words 100 on.
inline Bytes gloephemerisb(int16_t prn, uint32_t health = 0)
{
    Bytes body(144, 0);
    putU16(body, 0, uint16_t(prn));
    putU16(body, 2, 6);
    putU16(body, 6, 1562);
    putU32(body, 8, 428400000);
    putU32(body, 12, 14);
    putU32(body, 24, health);
    for (int k = 0; k < 12; ++k)
        putF64(body, 28 + 8 * k, -1234.5 * (k + 1));
    for (int k = 0; k < 5; ++k)
        putU32(body, 124 + 4 * k, 100 + k);
    return oem4Message(723, body);
}

}  // namespace obsnavtest

#include "classlib/log/ndata.h"
#include "classlib/log/ntime.h"

namespace obsnavtest {

// The diagnostic texts of one decode, in order.
inline std::vector<std::string> texts(const nDataMsg& m)
{
    std::vector<std::string> v;
    for (const nDataMsg::Node* n = m.First(); n; n = n->next)
        v.push_back(n->text);
    return v;
}

inline nTime gps(int week, double seconds)
{
    nTime t;
    t.SetGPSTime(week, seconds);
    return t;
}

inline std::string hex(const unsigned char* p, int n, bool lower = true)
{
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, lower ? "%02x" : "%02X", p[i]);
        s += b;
    }
    return s;
}

}  // namespace obsnavtest
