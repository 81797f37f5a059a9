#pragma once
// Builders of OEM3-style test logs from the published framing: a binary log
// is AA 44 11, a checksum byte making the XOR of all bytes 0, the int32 id,
// the int32 total length and the body; an ASCII log is "$" + text + "*hh"
// with the XOR of the text.

#include <cstdio>
#include <string>

#include "classlib/log/oem4hdr/tests/oem4testlog.h"

namespace oem3test {

using oem4test::Body;
using oem4test::Bytes;

inline Bytes binary(int32_t id, const Bytes& body)
{
    Body m;
    m.u8(0xAA).u8(0x44).u8(0x11).u8(0).i32(id).i32(static_cast<int32_t>(12 + body.size()));
    m.b.insert(m.b.end(), body.begin(), body.end());
    unsigned char x = 0;
    for (unsigned char c : m.b)
        x ^= c;
    m.b[3] = x;
    return m.b;
}

// NUL-terminated.
inline Bytes ascii(const std::string& text)
{
    unsigned char x = 0;
    for (char c : text)
        x ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
    const std::string line = "$" + text + tail;
    Bytes b(line.begin(), line.end());
    b.push_back(0);
    return b;
}

}  // namespace oem3test
