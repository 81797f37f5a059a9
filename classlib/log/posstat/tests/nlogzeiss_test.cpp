// Zeiss ZPOSB, ZCFGB and ZSTNB logs, from fixtures laid out by the message
// tables.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/posstat/tests/coordtest.h"
#include "classlib/log/posstat/nlogzeiss.h"
#include "classlib/log/posstat/tests/oem3testlog.h"

namespace {

using namespace oem3test;
using oem4test::texts;
using coordtest::Near;

// The body of a ZPOSB log: week and seconds, Cartesian position in metres, three floats, the
// solution status, then a word and four further values.
Bytes zposBody(double x, double y, double z, unsigned solution)
{
    Body b;
    b.i32(1562).f64(515220).f64(x).f64(y).f64(z).f32(1).f32(1).f32(1).u16(solution);
    b.u32(0x700).i32(1).i32(2).i32(3).u16(0xFFFF);
    return b.b;
}

TEST(nLogZPOS, PositionAndChecks)
{
    nLogZPOS d;
    nDataMsg msg;
    // 6378137 m is the equatorial radius of WGS84, so this point has latitude, longitude and
    // height 0.
    EXPECT_EQ(d.Decode(msg, binary(202, zposBody(6378137, 0, 0, 0)).data()), 1);
    EXPECT_EQ(texts(msg), std::vector<std::string>{});
    const NCVector g = d.position.GetPosition(GEOGD);
    EXPECT_NEAR(g[0], 0, 1e-12);
    EXPECT_NEAR(g[1], 0, 1e-12);
    EXPECT_NEAR(g[2], 0, 1e-6);
    EXPECT_EQ(d.datumId, 61);
    EXPECT_EQ(d.word, 0x700u);
    // The last value is an unsigned 16-bit field, so it must come back as 65535 and not as -1.
    EXPECT_EQ(d.values[3], 0xFFFF);
    EXPECT_EQ(d.current.GetGPSWeek(), 1562);

    // The point lies on the polar axis, where the ellipsoid's radius is about 6356752.3 m. Its
    // height is thus about 643247.7 m, some 624959.7 m above a limit near 18288 m. Only the whole
    // metres are compared.
    d.Decode(msg, binary(202, zposBody(0, 0, 7000000, 0)).data());
    ASSERT_EQ(msg.Count(), 1);
    EXPECT_EQ(texts(msg)[0].rfind("field 6 hgt exceeds bounds by 624959.", 0), 0u);

    // A message that is not binary changes nothing; the held position is
    // checked again.
    d.Decode(msg, reinterpret_cast<const unsigned char*>("$ZPOSA\r\n"));
    EXPECT_EQ(msg.Count(), 1);

    // With solution status 1 the same height passes without a message: the bounds are checked for
    // status 0.
    d.Decode(msg, binary(202, zposBody(0, 0, 7000000, 1)).data());
    EXPECT_EQ(msg.Count(), 0);
    d.Decode(msg, binary(202, zposBody(0, 0, 7000000, 12)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 12 solution status has an invalid value of 12"});
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);

    Bytes cut = zposBody(1, 2, 3, 0);
    // 30 bytes hold week, seconds, x, y and two bytes of z. A position cut short must not replace
    // the held one, not even in part.
    cut.resize(30);
    d.Decode(msg, binary(202, cut).data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_NEAR(d.position.GetPosition(CART)[2], 7000000, 1e-4);
}

// Texts that fill their field have no terminating NUL, so each must end at its width: "12345" must
// not run on into the number behind it. The 64 bytes of 0xFF must not show up in any text or
// value.
TEST(NLogZCFG, FixedWidthTexts)
{
    Body b;
    b.text("12345", 5).u16(1).u16(2).text("AB", 5).text("CDEFG", 5).text("", 5);
    b.u16(3).u16(4).u16(5).u16(6).u16(7);
    for (int i = 0; i < 64; ++i)
        b.u8(0xFF);
    b.text(std::string(80, 'x').c_str(), 80).text("antenna", 80);
    NLogZCFG d;
    nDataMsg msg;
    EXPECT_EQ(d.Decode(msg, binary(204, b.b).data()), 0);
    EXPECT_EQ(d.texts[0], "12345");
    EXPECT_EQ(d.texts[1], "AB");
    EXPECT_EQ(d.texts[2], "CDEFG");
    EXPECT_EQ(d.texts[3], "");
    EXPECT_EQ(d.texts[4], std::string(80, 'x'));
    EXPECT_EQ(d.texts[5], "antenna");
    EXPECT_EQ(d.values[0], 1);
    EXPECT_EQ(d.values[4], 5);
    EXPECT_EQ(d.values[6], 7);

    // A damaged header or a short message is reported, not thrown.
    Bytes bad = binary(204, b.b);
    bad[2] = 0x12;
    EXPECT_EQ(d.Decode(msg, bad.data()), 0);
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 1 Header has an invalid sync"});
    // 20 bytes end before the fields are complete, and the texts of the earlier log remain.
    EXPECT_EQ(d.Decode(msg, binary(204, Bytes(20, 0)).data()), 0);
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(d.texts[0], "12345");
}

Bytes zstnBody(double seconds, const char* name)
{
    Body b;
    b.i32(1562).f64(seconds).f32(1.625f).text(name, 5).text("pillar on the roof", 36);
    return b.b;
}

// Decode returns 0 for this log even when it succeeds, so the fields are what is checked.
TEST(NLogZSTN, StationAndTime)
{
    NLogZSTN d;
    nDataMsg msg;
    EXPECT_EQ(d.Decode(msg, binary(203, zstnBody(515220, "?A12")).data()), 0);
    EXPECT_EQ(d.stationName, "?A12");
    EXPECT_EQ(d.description, "pillar on the roof");
    // 1.625 is exact in a float, so plain equality is enough.
    EXPECT_EQ(d.AntennaHeight(), 1.625f);
    EXPECT_DOUBLE_EQ(d.current.GetGPSSecondsOfWeek(), 515220);

    // A week has 604800 seconds, so the largest valid value lies just below. The refused time
    // leaves current alone, while the station name of the same log is taken over.
    d.Decode(msg, binary(203, zstnBody(604800, "B7")).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 3 time has an invalid week seconds"});
    EXPECT_DOUBLE_EQ(d.current.GetGPSSecondsOfWeek(), 515220);
    EXPECT_EQ(d.stationName, "B7");
}

}  // namespace
