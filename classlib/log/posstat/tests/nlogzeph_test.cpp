// Zeiss ZEPHB: the subframes of real REPB logs, carried in ZEPHB messages,
// give the ephemeris the REPB decoder gives (which its own tests hold
// against RTKLIB).

#include <cstring>

#include <gtest/gtest.h>

#include "classlib/io/ncfile.h"
#include "classlib/log/nout.h"
#include "classlib/log/obsnav/nlogoem3eph.h"
#include "classlib/log/posstat/nlogzeph.h"
#include "classlib/log/posstat/tests/oem3testlog.h"
#include "testsupport/realdata.h"

namespace {

using namespace oem3test;
using oem4test::texts;

// The body of a ZEPHB log: week, seconds and satellite number, 16 bytes in all, then 90 bytes of
// subframes copied as they are.
Bytes zephBody(int prn, const unsigned char* subframes)
{
    Body b;
    b.i32(1530).f64(488000.0).i32(prn);
    b.b.insert(b.b.end(), subframes, subframes + 90);
    return b.b;
}

// Each REPB log of the file goes to its own decoder, and its subframes are wrapped again as a
// ZEPHB for the other one. Both must agree.
TEST(nLogZEPH, SameEphemerisAsTheRealRepLogs)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    int compared = 0;
    while (out.ReadNext(f) == 1) {
        const unsigned char* m = out.GetMessage();
        // Picks OEM3-style binary logs with id 14 and length 108: a 12-byte header, the satellite
        // number at byte 12 and 90 bytes of subframes from byte 16, with two bytes left over.
        if (m[0] != 0xAA || m[2] != 0x11 || nMessageLength(m) != 108 || m[4] != 14)
            continue;
        int prn;
        // Copied rather than read through an int pointer, since the message buffer need not be
        // aligned for an int.
        std::memcpy(&prn, m + 12, 4);
        nLogREP rep;
        nLogZEPH zeph;
        nDataMsg msg;
        const int repResult = rep.Decode(msg, m);
        const Bytes z = binary(205, zephBody(prn, m + 16));
        // The results must also agree when the subframes are refused. In that case there is no
        // ephemeris to compare, and the loop moves on.
        EXPECT_EQ(zeph.Decode(msg, z.data()), repResult);
        if (repResult == 0)
            continue;
        ++compared;
        EXPECT_EQ(zeph.prn, prn);
        // The same bits go into both decoders, so the values are compared without a tolerance.
        EXPECT_EQ(zeph.kepler.referenceTime, rep.kepler.referenceTime);
        EXPECT_EQ(zeph.kepler.m0, rep.kepler.m0);
        EXPECT_EQ(zeph.kepler.eccentricity, rep.kepler.eccentricity);
        EXPECT_EQ(zeph.kepler.a, rep.kepler.a);
        EXPECT_EQ(zeph.kepler.omega0, rep.kepler.omega0);
        EXPECT_EQ(zeph.kepler.idot, rep.kepler.idot);
        EXPECT_EQ(zeph.kepler.health, rep.kepler.health);
        EXPECT_EQ(zeph.clock.af0, rep.clock.af0);
        EXPECT_EQ(zeph.clock.af1, rep.clock.af1);
        EXPECT_EQ(zeph.clock.iodc, rep.clock.iodc);
        EXPECT_EQ(zeph.GetStatus(), N_DECODED);
        // timeBytes holds the raw week and seconds, which are the 12 bytes right after the header.
        EXPECT_EQ(std::memcmp(zeph.timeBytes, z.data() + 12, 12), 0);
    }
    // Without this the test would pass on a file in which no ephemeris was compared.
    EXPECT_GT(compared, 0);
}

TEST(nLogZEPH, RefusedMessages)
{
    const unsigned char subframes[90] = {};
    nLogZEPH d;
    nDataMsg msg;
    for (int prn : {0, 142}) {
        // Cleared so that each satellite number is judged by its own message alone.
        msg.Clear();
        EXPECT_EQ(d.Decode(msg, binary(205, zephBody(prn, subframes)).data()), 0);
        EXPECT_EQ(texts(msg), std::vector<std::string>{"field 2 prn has an invalid value of " +
                                                       std::to_string(prn)});
        EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    }

    // An OEM4-style sync is not a ZEPHB: nothing changes, nothing is said.
    Bytes oem4 = binary(205, zephBody(5, subframes));
    oem4[2] = 0x12;
    msg.Clear();
    EXPECT_EQ(d.Decode(msg, oem4.data()), 0);
    EXPECT_EQ(msg.Count(), 0);
    // This status is still the one left by the loop above.
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);

    Bytes cut = binary(205, zephBody(5, subframes));
    cut.resize(60);
    // The length field must match the shortened message. It was 118, so only its low byte needs to
    // change. The subframes now end after 32 of their 90 bytes.
    cut[8] = 60;
    EXPECT_EQ(d.Decode(msg, cut.data()), 0);
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
}

}  // namespace
