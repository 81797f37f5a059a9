// GPS ephemeris from raw subframes, and the OEM3-style REP and GEP logs.

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogoem3eph.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// Builds the ASCII form: the 90 bytes go out as three hex fields of 30 bytes, one per subframe.
// The 4F at the end is a constant, not computed from the text.
std::string repa(int prn, const std::vector<unsigned char>& sf, bool lower = false)
{
    return "$REPA," + std::to_string(prn) + "," + hex(sf.data(), 30, lower) + "," +
           hex(sf.data() + 30, 30, lower) + "," + hex(sf.data() + 60, 30, lower) + "*4F\r\n";
}

}  // namespace

TEST(Ephemeris, UraIndexGivesTheVarianceOfItsNominalAccuracy)
{
    // Each expected value is the square of the nominal accuracy in metres: index 1 means 2.8 m,
    // giving 7.84, and index 7 means 32 m, giving 1024.
    const std::pair<unsigned, double> cases[] = {
        {0, 4.0}, {1, 7.84}, {2, 16.0}, {7, 1024.0}, {15, 31.607 * 31.607}};
    for (auto [n, v] : cases)
        EXPECT_DOUBLE_EQ(nUraVariance(n), v) << n;
}

TEST(Ephemeris, SubframeFieldsAndScales)
{
    nLogREP rep;
    // The message carries only 1530 % 1024 = 506; the reference supplies the missing multiple of
    // 1024.
    rep.SetWeekReference(gps(1530, 0));
    nDataMsg m;
    Bytes raw = repb(5, subframes(100, 1530 % 1024, 7200, 7));
    EXPECT_EQ(rep.Decode(m, raw.data()), 5);
    EXPECT_EQ(rep.GetStatus(), N_DECODED);
    NEPHEMERIS k;
    EPHEM_CLOCK c;
    rep.GetKepler(k);
    rep.GetClock(c);
    // The two high bits hold 3 and the low byte 0x12, so the IODC is 3 x 256 + 18 = 786.
    EXPECT_EQ(c.iodc, 786);
    EXPECT_EQ(c.toc, 7200.0);
    // The builder sets all 22 bits, which is -1 in two's complement, times the scale 2^-31.
    EXPECT_EQ(c.af0, -std::ldexp(1.0, -31));
    EXPECT_DOUBLE_EQ(k.accuracyVariance, 1024.0);
    // The TOW count is in units of 6 s and refers to the start of the next subframe: 100 x 6 - 6 =
    // 594.
    EXPECT_EQ(k.transmissionTime, 594);
    // The top bit of this 32-bit field is set, so it must be read as unsigned. Divided by 2^19 it
    // gives 5152.
    EXPECT_DOUBLE_EQ(std::sqrt(k.a), double(0xA1000000u) / 524288.0);
    // 0x2000 is the sign bit of a 14-bit field, hence -8192. The scale is 2^-43 semicircles per
    // second, converted to radians.
    EXPECT_DOUBLE_EQ(k.idot, -8192 * 3.571577341960846e-13);
    EXPECT_DOUBLE_EQ(k.meanMotion, std::sqrt(3.986005e14 / (k.a * k.a * k.a)));
    EXPECT_EQ(k.referenceTime, gps(1530, 7200));
    // The week member keeps the 10 bits as sent; only referenceTime holds the resolved week.
    EXPECT_EQ(k.week, 1530 % 1024);
    EXPECT_EQ(rep.referenceTime, k.referenceTime);
}

TEST(Ephemeris, ToeAcrossTheWeekBoundary)
{
    // The week of toe is the one that puts it within half a week of transmission. Count 100667
    // means 603996 s, so toe 0 belongs to week 1531; count 17 means 96 s, so toe 597600 belongs to
    // week 1529.
    struct Case {
        unsigned towCount, toe;
        int week;
    } cases[] = {
        {604000 / 6 + 1, 0, 1531},        // toe in the week after transmission
        {100 / 6 + 1, 597600, 1529},      // toe in the week before
    };
    for (const Case& c : cases) {
        // A fresh decoder for each case keeps the previous ephemeris from influencing the week.
        nLogREP rep;
        rep.SetWeekReference(gps(1530, 0));
        nDataMsg m;
        Bytes raw = repb(3, subframes(c.towCount, 1530 % 1024, c.toe));
        ASSERT_EQ(rep.Decode(m, raw.data()), 3);
        EXPECT_EQ(rep.kepler.referenceTime, gps(c.week, c.toe));
    }
}

TEST(Ephemeris, TenBitWeekFollowsThePreviousEphemerisThenTheReference)
{
    nLogREP rep;
    nDataMsg m;
    rep.SetWeekReference(gps(2100, 0));  // a date after the 2019 rollover
    // 2100 % 1024 is 52, which would fit week 1076 just as well; the reference decides for 2100.
    Bytes first = repb(3, subframes(1000, 2100 % 1024, 7200));
    ASSERT_EQ(rep.Decode(m, first.data()), 3);
    EXPECT_EQ(rep.kepler.referenceTime.GetGPSWeek(), 2100);
    // The next one, a week later, rolls the 10-bit week over from the last.
    Bytes next = repb(3, subframes(1000, 2101 % 1024, 7200));
    ASSERT_EQ(rep.Decode(m, next.data()), 3);
    EXPECT_EQ(rep.kepler.referenceTime.GetGPSWeek(), 2101);
}

TEST(Ephemeris, RefusedSubframesKeepThePreviousEphemeris)
{
    nLogREP rep;
    rep.SetWeekReference(gps(1530, 0));
    nDataMsg m;
    Bytes good = repb(5, subframes(100, 506, 7200));
    ASSERT_EQ(rep.Decode(m, good.data()), 5);
    // A copy, because the decoder's own record is what the refused messages might change.
    NEPHEMERIS before = rep.kepler;

    // PRN and toe differ from the good message, so a partial overwrite would show in the checks
    // below.
    Bytes towZero = repb(9, subframes(0, 506, 14400));
    EXPECT_EQ(rep.Decode(m, towZero.data()), 0);
    EXPECT_EQ(rep.GetStatus(), N_INVALID_FIELD);
    ASSERT_EQ(m.Count(), 1);
    // The text names the PRN although 9 is within range; the zero TOW count is what causes the
    // refusal.
    EXPECT_EQ(m.First()->text, "field 2 prn has an invalid value of 9");
    EXPECT_EQ(rep.prn, 5);
    EXPECT_EQ(rep.kepler.toe, before.toe);
    EXPECT_EQ(rep.kepler.referenceTime, before.referenceTime);

    // These lie just outside the accepted range 1 to 141. As m is reused, finding the new text
    // first also shows that a decode drops the diagnostics of the one before.
    for (int prn : {0, 142}) {
        Bytes bad = repb(prn, subframes(100, 506, 7200));
        EXPECT_EQ(rep.Decode(m, bad.data()), 0);
        EXPECT_EQ(m.First()->text, "field 2 prn has an invalid value of " + std::to_string(prn));
    }
    Bytes last = repb(141, subframes(100, 506, 7200));
    EXPECT_EQ(rep.Decode(m, last.data()), 141);

    Bytes shortMsg = oem3Message(14, Bytes(40, 0));
    EXPECT_EQ(rep.Decode(m, shortMsg.data()), 0);
    // The body is all zero, so its PRN is invalid too; this status shows that the length is tested
    // first.
    EXPECT_EQ(rep.GetStatus(), N_NOT_ENOUGH_FIELDS);
}

TEST(Ephemeris, RepAsciiMatchesBinaryInEitherCase)
{
    auto sf = subframes(100, 506, 7200, 3);
    sf[75] = 0xAB;  // a byte the checksum could be mistaken for
    for (bool lower : {false, true}) {
        nLogREP bin, asc;
        // Neither decoder has a previous ephemeris, so both need the same reference to reach the
        // same week.
        bin.SetWeekReference(gps(1530, 0));
        asc.SetWeekReference(gps(1530, 0));
        nDataMsg m;
        Bytes b = repb(17, sf);
        Bytes a = text(repa(17, sf, lower));
        ASSERT_EQ(bin.Decode(m, b.data()), 17);
        ASSERT_EQ(asc.Decode(m, a.data()), 17);
        EXPECT_EQ(asc.kepler.referenceTime, bin.kepler.referenceTime);
        EXPECT_EQ(asc.kepler.crs, bin.kepler.crs);
        EXPECT_EQ(asc.kepler.idot, bin.kepler.idot);
        EXPECT_EQ(asc.clock.iodc, bin.clock.iodc);
        EXPECT_EQ(asc.kepler.accuracyVariance, bin.kepler.accuracyVariance);
    }
}

TEST(Ephemeris, GepFormsFillTheSameRecord)
{
    nLogGEP bin;
    nDataMsg m;
    Bytes b = gepb(77, 5);
    EXPECT_EQ(bin.Decode(m, b.data()), 1);
    // GLONASS PRNs are the slot plus 37, so slot 5 becomes 42.
    EXPECT_EQ(bin.prn, 42);
    EXPECT_EQ(bin.frequencyChannel, -3);
    EXPECT_EQ(bin.unused1[0], 0x5A);
    EXPECT_EQ(bin.week, 1526);
    EXPECT_EQ(bin.seconds, 487200.0);
    EXPECT_EQ(bin.timeOffset, 14);
    EXPECT_EQ(bin.x, 1000.5);
    EXPECT_EQ(bin.tau, 10005.0);
    EXPECT_EQ(bin.gamma, 1.8e-12);
    EXPECT_EQ(bin.word2, 7);
    EXPECT_EQ(bin.word3, 8);

    nLogGEP asc;
    // The text puts week, seconds and offset before slot and channel, unlike the binary layout.
    // The ten state values repeat the builder's 1000.5 x (k + 1), so the ninth is 9004.5.
    Bytes a = text("$GEPA,x,y,1526,487200.0,14,5,-3,0,0,1000.5,2001,3001.5,4002,5002.5,6003,7003.5,"
                   "8004,9004.5,10005,1.8e-12,7,8,0,end*33\r\n");
    EXPECT_EQ(asc.Decode(m, a.data()), 1);
    EXPECT_EQ(asc.prn, bin.prn);
    EXPECT_EQ(asc.frequencyChannel, bin.frequencyChannel);
    EXPECT_EQ(asc.week, bin.week);
    EXPECT_EQ(asc.seconds, bin.seconds);
    EXPECT_EQ(asc.timeOffset, bin.timeOffset);
    EXPECT_EQ(asc.az, bin.az);
    EXPECT_EQ(asc.tau, bin.tau);
    EXPECT_EQ(asc.gamma, bin.gamma);
    EXPECT_EQ(asc.word2, bin.word2);
    EXPECT_EQ(asc.unused1[0], 0);  // the ASCII form has no unused bytes

    // Any id other than 77 in this binary form must raise the exception; reaching FAIL means it
    // was not thrown.
    Bytes wrong = gepb(78, 5);
    try {
        bin.Decode(m, wrong.data());
        FAIL();
    } catch (const nXLogGEP& e) {
        EXPECT_EQ(e.Message(), "Wrong record type");
    }
    EXPECT_EQ(bin.prn, 42);
}

TEST(Ephemeris, GepSlotsOutsideGlonassHaveNoPrn)
{
    // Slots 1 to 24 map to 38 to 61, the rest to 0. The extreme values need the range test before
    // the addition, since INT32_MAX + 37 would overflow.
    const struct {
        int32_t slot, prn;
    } cases[] = {{1, 38}, {24, 61}, {0, 0}, {25, 0}, {-37, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        nLogGEP bin, asc;
        nDataMsg m;
        Bytes b = gepb(77, c.slot);
        EXPECT_EQ(bin.Decode(m, b.data()), 1);
        // The slot is stored as received even when it yields no PRN, and the decode still
        // succeeds.
        EXPECT_EQ(bin.slot, c.slot);
        EXPECT_EQ(bin.prn, c.prn) << "binary, slot " << c.slot;
        Bytes a = text("$GEPA,x,y,1526,487200.0,14," + std::to_string(c.slot) +
                       ",-3,0,0,1,2,3,4,5,6,7,8,9,10,1e-12,7,8,0,end*33\r\n");
        EXPECT_EQ(asc.Decode(m, a.data()), 1);
        EXPECT_EQ(asc.prn, c.prn) << "text, slot " << c.slot;
    }
}
