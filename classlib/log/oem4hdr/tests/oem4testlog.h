#pragma once
// Builders of OEM4-style test logs, written from the published framing: a
// binary log is the 28-byte header, the body and a CRC-32; an ASCII log is
// "#" + text + "*" + eight hex digits of the CRC-32 of text + CR LF.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/log/ndata.h"
#include "classlib/log/tests/crc32oracle.h"

namespace oem4test {

// The texts of a decode's diagnostics, in order.
inline std::vector<std::string> texts(const nDataMsg& msg)
{
    std::vector<std::string> out;
    for (const nDataMsg::Node* n = msg.First(); n; n = n->next)
        out.push_back(n->text);
    return out;
}

using Bytes = std::vector<unsigned char>;

// Little-endian body writer.
struct Body {
    Bytes b;
    Body& u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); return *this; }
    Body& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
    Body& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Body& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Body& f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Body& f64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return u32(static_cast<uint32_t>(u)).u32(static_cast<uint32_t>(u >> 32));
    }
    Body& text(const char* s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            u8(i < std::strlen(s) ? static_cast<unsigned char>(s[i]) : 0);
        return *this;
    }
};

struct Header {
    unsigned id = 42;
    unsigned type = 0x02;
    unsigned port = 0xC0;
    unsigned sequence = 0;
    unsigned idleHalfPercent = 160;  // 80 %
    unsigned timeStatus = 180;
    unsigned week = 1562;
    uint32_t milliseconds = 515220000;
    uint32_t receiverStatus = 0;
    unsigned reserved = 0;
    unsigned software = 4807;
};

inline Bytes binary(const Header& h, const Bytes& body)
{
    Body m;
    m.u8(0xAA).u8(0x44).u8(0x12).u8(28).u16(h.id).u8(h.type).u8(h.port);
    m.u16(static_cast<unsigned>(body.size())).u16(h.sequence).u8(h.idleHalfPercent);
    m.u8(h.timeStatus).u16(h.week).u32(h.milliseconds).u32(h.receiverStatus);
    m.u16(h.reserved).u16(h.software);
    m.b.insert(m.b.end(), body.begin(), body.end());
    m.u32(crc32Bitwise(m.b.data(), m.b.size()));
    return m.b;
}

// text is everything between "#" and "*"; the result is NUL-terminated.
inline Bytes ascii(const std::string& text)
{
    char tail[16];
    std::snprintf(tail, sizeof tail, "*%08x\r\n",
                  crc32Bitwise(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    std::string line = "#" + text + tail;
    Bytes b(line.begin(), line.end());
    b.push_back(0);
    return b;
}

}  // namespace oem4test
