#pragma once
// Test-only writer of CorvaleQ data files, laid out from the file tables:
// the common header, then OEM4-style logs (FILEHDR, SITEDEF, VERSION, TIME,
// GROUPDEF, GLOCLOCK) written from the log layouts, around a payload of
// real receiver logs.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/tests/oem4testlog.h"

namespace cqfixture {

using oem4test::Body;
using oem4test::Bytes;

inline Bytes commonHeader(int type)
{
    Bytes b(128, 0);
    std::memcpy(b.data(), "CorvaleQ test file", 18);
    b[60] = 0x1A;
    std::memcpy(b.data() + 61, "VELMORA", 7);
    b[68] = static_cast<unsigned char>(type);
    b[69] = 1;
    return b;
}

inline Bytes log(unsigned id, const Bytes& body, unsigned week = 1562, uint32_t ms = 515000000)
{
    oem4test::Header h;
    h.id = id;
    h.week = week;
    h.milliseconds = ms;
    return oem4test::binary(h, body);
}

// FILEHDR: text at 28, the int32 at 44, offset words 0 (VERSION), 1 (TIME),
// 3 (GROUPDEF) and 4 (newest site definition).
struct Offsets {
    uint32_t version = 0, time = 0, group = 0, site = 0;
};
inline Bytes filehdr(const char* text, int32_t value, const Offsets& o)
{
    Body b;
    b.text(text, 12).u32(4096).i32(value).u32(1562).u32(1562).u32(0).u32(0);
    b.u32(0).f64(0).u32(0).u32(0).u32(0);
    const uint32_t words[11] = {o.version, o.time, 0, o.group, o.site};
    for (uint32_t w : words)
        b.u32(w);
    return log(147, b.b);
}

struct Site {
    int32_t next = 0;
    const char* number = "";
    const char* name = "";
    float height = 0;
    const char* antenna = "";
    uint32_t startWeek = 0, startMs = 0, endWeek = 0, endMs = 0;
    uint32_t status = 0;  // 1 no logs, 2 start truncated, 4 end truncated
};
inline Bytes sitedef(const Site& s)
{
    Body b;
    b.i32(s.next).text(s.number, 8).text(s.name, 32).u32(0).f32(s.height).text(s.antenna, 16);
    b.u32(s.startWeek).u32(s.endWeek).u32(s.startMs).u32(s.endMs).u32(s.status).u32(0);
    return log(153, b.b);
}

// VERSION: components of a type (1 GPS card, 3 enclosure) and texts.
struct Component {
    int type;
    const char* model;
    const char* serial;
    const char* hardware;
    const char* software;
};
inline Bytes version(const std::vector<Component>& cs)
{
    Body b;
    b.i32(static_cast<int>(cs.size()));
    for (const Component& c : cs) {
        b.i32(c.type).text(c.model, 16).text(c.serial, 16).text(c.hardware, 16);
        b.text(c.software, 16).text("1.0", 16).text("2009/Dec/01", 12).text("12:00:00", 12);
    }
    return log(37, b.b);
}

inline Bytes time(double utcOffset)
{
    Body b;
    b.i32(0).f64(0).f64(0).f64(utcOffset).i32(2009).u8(12).u8(18).u8(23).u8(0).u32(0).i32(1);
    return log(101, b.b);
}

inline Bytes groupdef(const char* antennaNumber, const char* antennaType, float height,
                      float mask, int satellites)
{
    Body b;
    b.text("GROUP1", 12).text("T2", 8).text(antennaNumber, 16).text(antennaType, 16);
    b.f32(height).f32(mask).u32(static_cast<uint32_t>(satellites)).u32(0).u32(1);
    b.f64(51.0).f64(-114.0).f64(1000.0).text("T3", 8).text("Site", 32);
    b.u32(2).text("T4", 5).u8(1).u16(2).u32(3).f64(0.5).u32(4).i32(0);
    return log(148, b.b);
}

// GLOCLOCK with a day of the four-year interval and tau_c (s).
inline Bytes gloclock(unsigned day, double tauC, unsigned week = 1562)
{
    Bytes body(61, 0);
    body[32] = static_cast<unsigned char>(day);
    body[33] = static_cast<unsigned char>(day >> 8);
    const double stored = -tauC;  // the log carries the value negated
    bytefield::PutLE(body.data() + 36, stored);
    return log(719, body, week);
}

// IONUTC: alpha, beta, then the UTC terms with 15 leap seconds.
inline Bytes ionutc(const double alpha[4], const double beta[4], int weekT, uint32_t tot, double a0)
{
    Body b;
    for (int k = 0; k < 4; ++k)
        b.f64(alpha[k]);
    for (int k = 0; k < 4; ++k)
        b.f64(beta[k]);
    b.i32(weekT).u32(tot).f64(a0).f64(0).i32(weekT).i32(7).i32(15).i32(15).i32(0);
    return log(8, b.b);
}

inline void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

}  // namespace cqfixture
