// OEM3-style POS, MKP and PXY logs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/posstat/tests/coordtest.h"
#include "classlib/log/posstat/nlogpos.h"
#include "classlib/log/posstat/tests/oem3testlog.h"

namespace {

using namespace oem3test;
using oem4test::texts;
using coordtest::Near;

// Describes one position, writes it as packed binary, gapped binary or text, and checks what
// nLogPOS, nLogMKP and NLogPXY store and report. Field numbers in the messages count the log name
// as field 1, so week is 2, height 6 and datum 8 in the POS form. Bad input often leaves earlier
// values in place, so several tests decode a good log first and then a damaged one with the same
// object. Times depend on a week reference or on the previous log, as the last test shows.
struct Pos {
    int week = 1562;
    double seconds = 515220.0;
    double lat = 51.0, lon = -114.0, height = 1000.0, und = -16.0;
    int datum = 61;
    double sd[3] = {1.0, 2.0, 3.0};
    int solution = 0;
};

// The gap sits between the datum and the standard deviations, so a misread layout spoils the
// deviations and the solution status but not the coordinate. The lengths are 76 and 80 bytes.
Bytes posBody(const Pos& p, bool gapped = false)
{
    Body b;
    b.i32(p.week).f64(p.seconds).f64(p.lat).f64(p.lon).f64(p.height).f64(p.und).i32(p.datum);
    if (gapped)
        b.u32(0);
    b.f64(p.sd[0]).f64(p.sd[1]).f64(p.sd[2]).i32(p.solution);
    return b.b;
}

// POS and MKP lines share their field order, so the name is all that differs. Deviations are
// printed to three decimals; a value below 0.0005 would reach the decoder as zero.
std::string posText(const Pos& p, const char* name = "POSA")
{
    char s[256];
    std::snprintf(s, sizeof s, "%s,%d,%.3f,%.9f,%.9f,%.3f,%.3f,%d,%.3f,%.3f,%.3f,%d", name, p.week,
                  p.seconds, p.lat, p.lon, p.height, p.und, p.datum, p.sd[0], p.sd[1], p.sd[2],
                  p.solution);
    return s;
}

TEST(nLogPOS, BothLayoutsAndAsciiDecodeAlike)
{
    Pos p;
    nLogPOS packed, gapped, text;
    nDataMsg msg;
    EXPECT_EQ(packed.Decode(msg, binary(1, posBody(p)).data()), 1);
    gapped.Decode(msg, binary(1, posBody(p, true)).data());
    text.Decode(msg, ascii(posText(p)).data());
    for (nLogPOS* d : {&packed, &gapped, &text}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        // The stored height includes the undulation: 1000 - 16 = 984.
        EXPECT_TRUE(Near(d->position.GetPosition(GEOGD), 51.0, -114.0, 984.0));
        EXPECT_TRUE(Near(d->position.GetStdDev(GEOGD), 1.0, 2.0, 3.0));
        EXPECT_EQ(d->undulation, -16.0);
        EXPECT_EQ(d->position.undulation, -16.0);
        EXPECT_EQ(d->datumId, 61);
        EXPECT_EQ(d->nSolnSt::value, 0);
        EXPECT_EQ(d->current.GetGPSWeek(), 1562);
        EXPECT_EQ(d->current.GetGPSSecondsOfWeek(), 515220.0);
    }
}

TEST(nLogPOS, BoundChecks)
{
    struct Case {
        double height, und;
        int datum;
        double latStd;
        std::vector<std::string> said;
        int status;
    };
    // The excess gives each limit: 18000 + 300 is 12 above 18288, 1300 is 100 above 1200, and 3e9
    // is 1e9 above 2e9. Datum 63 passes while 0 and 64 fail. When a bad datum and an exceeded
    // bound meet, both are reported and the status is the one for the bound.
    const Case cases[] = {
        {18000, 300, 61, 1, {"field 6 hgt exceeds bounds by 12.000000"}, N_BOUND_EXCEEDED},
        {0, 1300, 61, 1, {"field 7 und exceeds bounds by 100.000000"}, N_BOUND_EXCEEDED},
        {0, 0, 0, 1, {"field 8 datum has an invalid value of 0"}, N_INVALID_FIELD},
        {0, 0, 64, 1, {"field 8 datum has an invalid value of 64"}, N_INVALID_FIELD},
        {0, 0, 63, 1, {}, N_DECODED},
        {0, 0, 0, 3e9,
         {"field 8 datum has an invalid value of 0", "field 9 latstd exceeds bounds by 1000000000.00"},
         N_BOUND_EXCEEDED},
        {0, 0, 61, 1.1e11, {"field 9 latstd exceeds bounds by a very large amount"}, N_BOUND_EXCEEDED},
    };
    for (const Case& c : cases) {
        Pos p;
        p.height = c.height;
        p.und = c.und;
        p.datum = c.datum;
        p.sd[0] = c.latStd;
        nLogPOS d;
        nDataMsg msg;
        d.Decode(msg, binary(1, posBody(p)).data());
        // The standard deviations come back through the coordinate's
        // conversion: compare their reports to six significant digits.
        const std::vector<std::string> got = texts(msg);
        // Stopping on a different count keeps the loop below from indexing past the expected
        // texts.
        ASSERT_EQ(got.size(), c.said.size()) << c.height << " " << c.und << " " << c.datum;
        // Comparing just the length of the expected text lets the table leave out digits that
        // conversion may disturb.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].substr(0, c.said[i].size()), c.said[i]);
        EXPECT_EQ(d.GetStatus(), c.status);
    }
}

TEST(nLogPOS, ChecksFollowTheSolutionStatusHeld)
{
    Pos p;
    // A non-zero solution status switches off the checks that an undulation of 5000 and datum 0
    // would otherwise fail.
    p.solution = 1;
    p.und = 5000;
    p.datum = 0;
    nLogPOS d;
    nDataMsg msg;
    d.Decode(msg, binary(1, posBody(p)).data());
    EXPECT_EQ(msg.Count(), 0);

    // The invalid status 12 is reported but the held 1 stays in force, so the undulation and datum
    // still raise no message. Falling back to 0 would have brought both.
    p.solution = 12;
    d.Decode(msg, binary(1, posBody(p)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 12 solution status has an invalid value of 12"});
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(d.nSolnSt::value, 1);
}

TEST(nLogPOS, AsciiTimeErrorsAndShortLines)
{
    Pos p;
    // A week has 7 * 86400 = 604800 seconds, so this is the first value out of range. The time
    // stays unset, yet the position is still stored.
    p.seconds = 604800;
    nLogPOS d;
    nDataMsg msg;
    d.Decode(msg, ascii(posText(p)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 3 time has an invalid week seconds"});
    EXPECT_FALSE(d.current.IsSet());
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], 51.0, 1e-9);

    // The fraction of the week is dropped, giving 1234. Comparing modulo 1024 keeps the test
    // independent of the day it runs, since no reference was set.
    d.Decode(msg, ascii("POSA,1234.9,1.0,51.5,-114.5,1000,-16,61,1,2,3").data());
    EXPECT_EQ(d.current.GetGPSWeek() % 1024, 1234 % 1024);
    EXPECT_EQ(d.nSolnSt::value, 0);  // the missing field reads 0
    EXPECT_EQ(d.GetStatus(), N_DECODED);
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], 51.5, 1e-9);

    Bytes cut = posBody(p);
    // Forty bytes stop halfway through the undulation, which spans 36 to 44. The body says
    // latitude 51.0, so 51.5 proves that the previous coordinate was kept.
    cut.resize(40);
    d.Decode(msg, binary(1, cut).data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], 51.5, 1e-9);
}

TEST(nLogMKP, LeavesTheGeoidAlone)
{
    Pos p;
    nLogMKP d;
    d.position.CoordSys().SetGeoid(new NCGeoid("Model", "EGM96"));
    // The line carries an undulation of -16, so a 7 that survives shows MKP ignores it for the
    // coordinate.
    d.position.undulation = 7;
    nDataMsg msg;
    d.Decode(msg, ascii(posText(p, "MKPA")).data());
    EXPECT_EQ(d.position.CoordSys().GetGeoidCode(), "EGM96");
    EXPECT_EQ(d.position.undulation, 7);
    EXPECT_TRUE(Near(d.position.GetStdDev(GEOGD), 1.0, 2.0, 3.0));

    // The same setup with POS is the contrast: there the model is replaced by a fixed undulation.
    nLogPOS pos;
    pos.position.CoordSys().SetGeoid(new NCGeoid("Model", "EGM96"));
    pos.Decode(msg, ascii(posText(p)).data());
    EXPECT_EQ(pos.position.CoordSys().GetGeoidCode(), "FIXED");
}

Bytes pxyBody(int fix, double zStd = 3)
{
    Body b;
    b.i32(1562).f64(515220).f64(-1641945.0).f64(-3664803.0).f64(4940009.0);
    b.f64(1).f64(2).f64(zStd).i32(0).i32(fix).f64(2.5);
    return b.b;
}

TEST(NLogPXY, CartesianPositionAndFixStatus)
{
    NLogPXY d;
    nDataMsg msg;
    d.Decode(msg, binary(26, pxyBody(1)).data());
    EXPECT_EQ(d.GetStatus(), N_DECODED);
    EXPECT_TRUE(Near(d.position.GetPosition(CART), -1641945.0, -3664803.0, 4940009.0));
    EXPECT_TRUE(Near(d.position.GetStdDev(CART), 1, 2, 3));
    EXPECT_EQ(d.fixStatus, 1);
    EXPECT_EQ(d.differentialLag, 2.5);

    // Valid values run from 0 to 2, so 3 and -1 both miss by 1. The member falls to 0 instead of
    // keeping the 1 decoded before. One message per pass also shows that messages do not pile up
    // in the shared msg.
    for (int fix : {3, -1}) {
        d.Decode(msg, binary(26, pxyBody(fix)).data());
        EXPECT_EQ(texts(msg), std::vector<std::string>{"field 11 fix status exceeds bounds by 1.000000"});
        EXPECT_EQ(d.fixStatus, 0);
    }
    // A deviation over its bound does not stop the decode: fix status 2, two fields later, is
    // still stored.
    d.Decode(msg, ascii("PXYA,1562,515220,-1641945,-3664803,4940009,1,2,3e9,0,2,0").data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 9 Z std exceeds bounds by 1000000000.000000"});
    EXPECT_EQ(d.fixStatus, 2);
}

}  // namespace

namespace {

TEST(nLogPOS, TenBitWeekFollowsTheReferenceOfTheInput)
{
    Pos p;
    // The remainder is 538, which could equally mean week 538, 1562 or 2586.
    p.week = 1562 % 1024;  // 2009-12-18 in a 10-bit week
    nLogPOS withReference, withoutReference;
    // Day 300 of 2009 is late October, a few weeks before the log, which makes 1562 the nearest
    // candidate.
    withReference.SetWeekReference(nTime(2009, 300, 0.0));
    nDataMsg msg;
    withReference.Decode(msg, binary(1, posBody(p)).data());
    withoutReference.Decode(msg, binary(1, posBody(p)).data());
    EXPECT_EQ(withReference.current.GetGPSWeek(), 1562);
    EXPECT_EQ(withReference.current.GetYear(), 2009);
    // Without one, the latest such week not after today.
    EXPECT_EQ(withoutReference.current.GetGPSWeek() % 1024, 538);
    EXPECT_LE(withoutReference.current - nTime::Now(), 0.0);
    // Together with the check above, this pins the result to the 1024 weeks before now, whatever
    // the date of the run.
    EXPECT_GT(withoutReference.current - nTime::Now(), -1024 * 7 * 86400.0);

    // The next log resolves against the previous one, across a rollover.
    nLogPOS d;
    // Day 90 of 2019 falls in week 2047, the last before the ten-bit number returns to 0.
    d.SetWeekReference(nTime(2019, 90, 0.0));
    p.week = 1023;
    p.seconds = 604799;
    d.Decode(msg, binary(1, posBody(p)).data());
    EXPECT_EQ(d.current.GetGPSWeek(), 2047);
    p.week = 0;
    p.seconds = 1;
    d.Decode(msg, binary(1, posBody(p)).data());
    EXPECT_EQ(d.current.GetGPSWeek(), 2048);
    // From second 604799 of week 2047 to second 1 of week 2048 is 2 seconds. A wrong rollover
    // would put the two logs about 1024 weeks apart.
    EXPECT_DOUBLE_EQ(d.interval, 2.0);
}

}  // namespace
