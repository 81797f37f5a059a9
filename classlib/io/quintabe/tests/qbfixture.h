/*
 * Builds each record as a separate byte vector, which a test joins with append in file order:
 * common header, HDR, GRP or GROUP, then sites and payload. Header, group and site records must
 * get the same Revision, because the header's revision bytes tell the reader which layouts follow.
 * Chain links are plain fields here, so the caller works out the offsets from the record sizes.
 */
#pragma once
// Test-only writer of data-logger files, laid out from the file tables: the
// common header (type 31), the HDR log, the GRP or GROUP log and site
// records in the layouts of the header's revision, among a payload of real
// receiver logs.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "classlib/log/posstat/tests/oem3testlog.h"

namespace qbfixture {

using oem4test::Body;
using oem4test::Bytes;

// The steps are cumulative: 1.0 passes neither test, 1.1 only R1, and 1.2, 1.4 or 2.0 both.
struct Revision {
    int major, minor;
    bool R1() const { return minor >= 1 || major >= 2; }
    bool R2() const { return minor >= 2 || major >= 2; }
};

inline Bytes commonHeader(Revision r, int type = 31)
{
    Bytes b(128, 0);
    std::memcpy(b.data(), "Logger test file", 16);
    b[60] = 0x1A;
    // Seven characters without a terminator fill bytes 61 to 67, right up to the type byte at 68.
    std::memcpy(b.data() + 61, "QUARRY7", 7);
    b[68] = static_cast<unsigned char>(type);
    b[69] = static_cast<unsigned char>(r.major);
    b[70] = static_cast<unsigned char>(r.minor);
    return b;
}

struct Hdr {
    const char* setup = "SETUP-A";
    const char* receiver = "RCV0042";
    const char* firmware = "FW 3.42";
    const char* model = "RT-20";
    int32_t valueA = 11, valueB = 22;
    uint32_t firstWeek = 1526, lastWeek = 1526;
    double firstSeconds = 487000, lastSeconds = 488000;
    // Offset of the first site record from the start of the file, common header included; 0 means
    // no chain.
    int32_t firstSite = 0;
    uint32_t flags = 7;
    // Changing the id to 1026 makes a file that the reader refuses.
    int32_t id = 1025;
};

// Takes no Revision, as the layout is the same in all of them: a 220-byte body and a 12-byte log
// header give 232 bytes, so the group log starts at 128 + 232 = 360.
inline Bytes hdr(const Hdr& h)
{
    Body b;
    b.text(h.setup, 13).text("", 3).i32(0).u32(20090410).text(h.receiver, 16).text("", 16);
    b.text("", 20).text(h.firmware, 20).text("", 16).text(h.model, 20).text("", 20);
    b.i32(h.valueA).u32(h.firstWeek).u32(0).f64(h.firstSeconds).u32(h.lastWeek).u32(0);
    b.f64(h.lastSeconds).i32(h.firstSite).i32(0).i32(h.valueB).i32(0).u32(0).u32(h.flags);
    b.text("", 8);
    return oem3test::binary(h.id, b.b);
}

struct Grp {
    bool group = false;
    uint8_t modeFlags = 1;  // GROUP only: bit 0, the position is geographic
    const char* antennaNumber = "ANT-9";
    const char* antennaType = "CHOKE";
    float height = 1.5f, mask = 10.0f;
    int32_t satellites = 4;
    std::vector<std::pair<std::string, std::string>> commands = {{"RGEB", "ONTIME"}, {"RGE", "X"}, {" REPB ", ""}};
};

inline Bytes grp(Revision r, const Grp& g)
{
    Body b;
    b.text("GROUP-1", 10);
    if (r.R2())
        b.text("NINE", 9);
    b.text(g.antennaNumber, 17);
    if (r.R1())
        b.text(g.antennaType, 17);
    // With the pad the texts take 10 + 17 + 1 = 28 bytes at 1.0 and 10 + 9 + 17 + 17 + 3 = 56 at
    // 1.2.
    b.text("", r.R2() ? 3 : 1).f32(g.height).f32(g.mask).i32(g.satellites);
    if (g.group) {
        b.u8(g.modeFlags).u8(0).u16(0).f64(51.25).f64(-1.5).f64(120.0).text("", 9).text("", 33).text("", 17);
        b.text("", 13);
    }
    // Ten slots are written however many commands are given, so the log size depends only on
    // revision and kind. A slot takes 32 bytes in GRP and 36 in GROUP, where the port is added.
    for (size_t i = 0; i < 10; ++i) {
        const bool used = i < g.commands.size();
        b.text(used ? g.commands[i].first.c_str() : "", 9);
        b.text(used ? g.commands[i].second.c_str() : "", 17).text("", 2).u32(1);
        if (g.group)
            b.u8(2).text("", 3);
    }
    return oem3test::binary(g.group ? 1037 : 1026, b.b);
}

struct Site {
    const char* number = "7";
    const char* name = "";
    float height = 0;
    const char* antenna = "";
    uint32_t startWeek = 0, endWeek = 0;
    double startSeconds = 0, endSeconds = 0;
    int32_t status = 0;
    // File offset of the next site record, 0 at the end of the chain; pointing it back to an
    // earlier record makes a loop.
    int32_t next = 0;
};

inline Bytes site(Revision r, const Site& s)
{
    Body b;
    // The wider number field from 1.2 on is the only difference between revisions: 124 bytes in
    // all instead of 116.
    b.text(s.number, r.R2() ? 9 : 1).text(s.name, 33).text("", 2).u32(0).f32(s.height);
    b.text(s.antenna, 17).text("", 3).u32(s.startWeek).u32(0).f64(s.startSeconds);
    b.u32(s.endWeek).u32(0).f64(s.endSeconds).i32(s.status).i32(s.next);
    return oem3test::binary(1030, b.b);
}

// An OEM3 POSB log: a position (degrees, m) at a time.
inline Bytes posb(int week, double seconds, double lat, double lon, double height)
{
    Body b;
    b.i32(week).f64(seconds).f64(lat).f64(lon).f64(height).f64(0).i32(61);
    b.f64(1).f64(1).f64(1).i32(0);
    return oem3test::binary(1, b.b);
}

// The two vectors must be different objects, since insert may not take a range from its own
// vector.
inline void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

}  // namespace qbfixture
