// The OEM3-style range log in its four forms, on messages built from the
// published layouts.

#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogrge.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// Five of these values lose digits on the way: psrStd, adrStd, doppler, cno and lock go out as
// 32-bit floats from both builders, while psr and adr stay doubles.
struct Obs {
    int prn;
    double psr, psrStd, adr, adrStd, doppler, cno, lock;
    unsigned status;
};

// Tracking word: state 4, channel, frequency, system type, code type.
unsigned rgeWord(int channel, int frequency = 0, int systemType = 0)
{
    // The channel starts at bit 4, so rgeWord(30) gives 480 | 512 | 4 = 0x3E4. A channel of 32 or
    // more would run into bit 9, which is set here in any case.
    return 4u | 1u << 9 | unsigned(channel) << 4 | unsigned(systemType) << 15 |
           unsigned(frequency) << 20;
}

// Lays out the binary form: a 20-byte head, then 44 bytes per observation, wrapped as log 32. n
// goes into the count field as given and is not tied to obs.size(), which lets a test announce
// more records than it sends, or a negative number.
Bytes rgeb(int week, double seconds, int n, const std::vector<Obs>& obs, unsigned selfTest = 0)
{
    Bytes body(20, 0);
    putI32(body, 0, week);
    putF64(body, 4, seconds);
    putI32(body, 12, n);
    putU32(body, 16, selfTest);
    for (const Obs& o : obs) {
        size_t at = body.size();
        putI32(body, at, o.prn);
        putF64(body, at + 4, o.psr);
        putF32(body, at + 12, float(o.psrStd));
        putF64(body, at + 16, o.adr);
        putF32(body, at + 24, float(o.adrStd));
        putF32(body, at + 28, float(o.doppler));
        putF32(body, at + 32, float(o.cno));
        putF32(body, at + 36, float(o.lock));
        putU32(body, at + 40, o.status);
    }
    return oem3Message(32, body);
}

std::string rgea(int week, double seconds, int n, const std::vector<Obs>& obs, unsigned selfTest = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "$RGEA,%d,%.2f,%d,%x", week, seconds, n, selfTest);
    std::string s = buf;
    for (const Obs& o : obs) {
        // Seventeen significant digits bring a double back unchanged, and nine do the same for a
        // float. The casts through float first drop the digits the binary form cannot hold, so
        // both forms send the same numbers.
        std::snprintf(buf, sizeof buf, ",%d,%.17g,%.9g,%.17g,%.9g,%.9g,%.9g,%.9g,%08x", o.prn, o.psr,
                      double(float(o.psrStd)), o.adr, double(float(o.adrStd)),
                      double(float(o.doppler)), double(float(o.cno)), double(float(o.lock)),
                      o.status);
        s += buf;
    }
    return s + "*00\r\n";
}

// Compressed 20-byte record fields.
struct Packed {
    // The widths in the first word are 6, 5 and 21 bits, so prn ends at 63, cno at 31 and lock at
    // 0x1FFFFF. rgeCompressed does not mask them, and a larger prn or cno would spill into its
    // neighbour.
    unsigned prn, cno, lock;  // raw fields
    int32_t adrRaw;
    int32_t dopplerRaw;       // 28 bits
    int64_t psrRaw;           // 36 bits
    unsigned adrStdCode, psrStdCode, status;
};

// Packs 20-byte records behind a 12-byte head. The count comes from recs.size(), so a false count
// has to be patched in afterwards, and the time is sent in hundredths: 100.0 s becomes 10000.
Bytes rgeCompressed(int32_t id, int week, double seconds, const std::vector<Packed>& recs)
{
    Bytes body(12, 0);
    putU16(body, 0, uint16_t(recs.size()));
    putU16(body, 2, uint16_t(week));
    putU32(body, 4, uint32_t(std::llround(seconds * 100)));
    for (const Packed& p : recs) {
        size_t at = body.size();
        // Keeping 36 bits preserves a negative range in two's complement: -(2^35) becomes
        // 0x800000000, which splits into 8 for the upper four bits and 0 for the lower 32. Without
        // the mask, sign bits would overwrite the Doppler in the word they share.
        uint64_t psr = uint64_t(p.psrRaw) & 0xFFFFFFFFFULL;
        putU32(body, at, p.prn | p.cno << 6 | p.lock << 11);
        putU32(body, at + 4, uint32_t(p.adrRaw));
        putU32(body, at + 8, uint32_t(p.dopplerRaw) << 4 | uint32_t(psr >> 32));
        putU32(body, at + 12, uint32_t(psr));
        putU32(body, at + 16, p.adrStdCode | p.psrStdCode << 4 | p.status << 8);
    }
    return oem3Message(id, body);
}

const std::vector<Obs> kTwo = {
    {7, 21085818.268, 0.08, -110806726.009, 0.004, -884.525, 50.364, 1200.5, rgeWord(0)},
    {7, 21085815.965, 0.2, -86342851.094, 0.006, -688.764, 42.402, 1100.25, rgeWord(0, 1)},
};

}  // namespace

TEST(RgeDecode, AsciiAndBinaryFormsGiveTheSameObservations)
{
    nLogRGE bin, asc;
    nDataMsg mb, ma;
    Bytes b = rgeb(502, 487392.0, 2, kTwo);
    Bytes a = text(rgea(502, 487392.0, 2, kTwo));
    ASSERT_EQ(bin.Decode(mb, b.data()), 1);
    ASSERT_EQ(asc.Decode(ma, a.data()), 1);
    EXPECT_EQ(bin.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    ASSERT_EQ(bin.GetSelectedCount(), 2);
    ASSERT_EQ(asc.GetSelectedCount(), 2);
    EXPECT_EQ(bin.current, asc.current);
    // Reals that the binary form carries as floats agree to float precision.
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(bin.GetPRN(j), asc.GetPRN(j));
        EXPECT_EQ(bin.GetPseudorange(j), asc.GetPseudorange(j));
        EXPECT_FLOAT_EQ(bin.GetPseudorangeStdDev(j), asc.GetPseudorangeStdDev(j));
        EXPECT_EQ(bin.GetCarrierPhase(j), asc.GetCarrierPhase(j));
        EXPECT_FLOAT_EQ(bin.GetCarrierPhaseStdDev(j), asc.GetCarrierPhaseStdDev(j));
        EXPECT_FLOAT_EQ(bin.GetDoppler(j), asc.GetDoppler(j));
        EXPECT_FLOAT_EQ(bin.GetCToNo(j), asc.GetCToNo(j));
        EXPECT_FLOAT_EQ(bin.GetLockTime(j), asc.GetLockTime(j));
        EXPECT_EQ(bin.GetTrackingStatus(j).statusWord, asc.GetTrackingStatus(j).statusWord);
    }
    EXPECT_EQ(bin.GetPseudorange(1), 21085815.965);
    EXPECT_EQ(bin.GetTrackingStatus(1).frequency, 1);
    EXPECT_EQ(bin.fineTime, 1);
    EXPECT_EQ(bin.validTime, 1);
}

TEST(RgeDecode, CountBeyondTheMessageIsRefused)
{
    struct Case {
        Bytes raw;
        int announced;
    } cases[] = {
        {rgeb(502, 10.0, 5, kTwo), 5},   // two records present
        {rgeb(502, 10.0, 73, {}), 73},
        {rgeb(502, 10.0, -1, {}), -1},
        {rgeCompressed(65, 502, 10.0, {}), 0},
    };
    // The count is the first body byte, after the 12-byte message head. Going from 0 to 3 changes
    // the XOR checksum in byte 3 by the same bits, so the message stays consistent.
    cases[3].raw[12] = 3;  // RGED claiming three records, holding none
    cases[3].raw[3] ^= 3;
    cases[3].announced = 3;
    for (Case& c : cases) {
        nLogRGE d;
        nDataMsg m;
        // Decode returns 1 for a refused log as well; the refusal shows in the status, the text
        // and the empty selection.
        EXPECT_EQ(d.Decode(m, c.raw.data()), 1);
        EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
        EXPECT_EQ(texts(m), std::vector<std::string>{
                                "field 4 number of observations has an invalid value of " +
                                std::to_string(c.announced)});
        EXPECT_EQ(d.GetSelectedCount(), 0);
        EXPECT_EQ(d.current.GetGPSSecondsOfWeek(), 10.0);  // the time was taken
    }
}

TEST(RgeDecode, BadTrackingWordDropsOnlyItsObservation)
{
    std::vector<Obs> three = kTwo;
    // The message then holds the good L1, channel 30, the good L2 and a repeated channel 0 L1. A
    // record takes nine fields and its status word is field 14 + 9i, hence 23 for i = 1 and 41 for
    // i = 3.
    three.insert(three.begin() + 1, Obs{9, 2e7, 0.1, 0, 0.01, 10, 45, 5, rgeWord(30)});
    three.push_back(Obs{9, 2e7, 0.1, 0, 0.01, 10, 45, 5, rgeWord(0)});  // clashes with the first
    nLogRGE d;
    nDataMsg m;
    Bytes b = rgeb(502, 100.0, 4, three);
    EXPECT_EQ(d.Decode(m, b.data()), 1);
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(texts(m), (std::vector<std::string>{
                            "field 23 tracking status has an invalid channel number of 30",
                            "field 41 tracking status has an invalid data has two frequencies in "
                            "the same channel"}));
    // The epoch is finished with the good observations.
    ASSERT_EQ(d.GetSelectedCount(), 2);
    EXPECT_EQ(d.GetPseudorange(0), kTwo[0].psr);
    EXPECT_EQ(d.GetPseudorange(1), kTwo[1].psr);
    EXPECT_EQ(d.fineTime, 1);
}

TEST(RgeDecode, ShortAsciiLogKeepsTheObservationsItHolds)
{
    nLogRGE d;
    nDataMsg m;
    // The head announces three observations but one follows. The binary form is refused outright
    // when records are lacking, whereas the text form keeps what it has read and reports too few
    // fields.
    Bytes a = text(rgea(502, 100.0, 3, {kTwo[0]}));
    EXPECT_EQ(d.Decode(m, a.data()), 1);
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    ASSERT_EQ(d.GetSelectedCount(), 1);
    EXPECT_EQ(d.GetPseudorange(0), kTwo[0].psr);
    EXPECT_EQ(d.validTime, 1);

    // A text that ends after the count of 0: both time flags are set.
    nLogRGE e;
    Bytes empty = text("$RGEA,502,100.00,0*00\r\n");
    EXPECT_EQ(e.Decode(m, empty.data()), 1);
    EXPECT_EQ(e.GetStatus(), N_DECODED);
    EXPECT_EQ(e.fineTime, 1);
}

TEST(RgeDecode, CompressedRecordsUnpack)
{
    const double psr = 20000000.0;
    const double adr = -psr / 0.19029367 + 3 * 16777216.0 + 0.25;  // wrapped three times
    // The raw phase is a signed 32-bit count of 1/256 cycle, so it wraps every 16777216 cycles.
    // fmod takes off 6 * 8388608, which is three whole wraps, and leaves about -4.44 million
    // cycles. An odd multiple would leave the phase half a wrap off, and the decoder could not get
    // back to it.
    Packed a{3, 31, 0x1FFFFF, int32_t(std::llround(std::fmod(adr, 8388608.0) * 256)), -1,
             int64_t(psr * 128), 15, 9, rgeWord(2, 0, 2)};
    Packed b{5, 10, 64, 0, 2560, -(int64_t(1) << 35), 0, 15, rgeWord(4, 1)};
    for (int32_t id : {33, 65}) {
        nLogRGE d;
        nDataMsg m;
        Bytes raw = rgeCompressed(id, 502, 100.0, {a, b});
        EXPECT_EQ(d.Decode(m, raw.data()), 1);
        ASSERT_EQ(d.GetSelectedCount(), 2);
        EXPECT_EQ(d.GetPRN(0), 122);  // system type 2 numbers from 120
        // The C/N0 code counts from 20, so 31 gives 51 and 10 gives 30. Lock time is in 1/32 s:
        // 0x1FFFFF / 32 = 65535.96875 is the largest it can hold.
        EXPECT_DOUBLE_EQ(d.GetCToNo(0), 51.0);
        EXPECT_DOUBLE_EQ(d.GetLockTime(0), 65535.96875);
        EXPECT_DOUBLE_EQ(d.GetDoppler(0), -1.0 / 256);
        EXPECT_DOUBLE_EQ(d.GetPseudorange(0), psr);
        EXPECT_NEAR(d.GetCarrierPhase(0), -psr / 0.19029367, 1.0);
        // Code 15 stands for (15 + 1) / 512 here, and in log 33 range code 9 stands for (9 + 1) /
        // 16 = 0.625. Log 65 reads the same range codes on a coarser scale.
        EXPECT_DOUBLE_EQ(d.GetCarrierPhaseStdDev(0), 0.03125);
        EXPECT_DOUBLE_EQ(d.GetPseudorangeStdDev(0), id == 33 ? 0.625 : 2.375);
        EXPECT_DOUBLE_EQ(d.GetPseudorangeStdDev(1), id == 33 ? 1.0 : 152.0);
        EXPECT_DOUBLE_EQ(d.GetPseudorange(1), -268435456.0);
        EXPECT_DOUBLE_EQ(d.GetDoppler(1), 10.0);
        EXPECT_DOUBLE_EQ(d.GetCToNo(1), 30.0);
        EXPECT_DOUBLE_EQ(d.GetLockTime(1), 2.0);
        // Lock of 65536 s is within the SBAS limit; the negative range is not.
        auto t = texts(m);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0], "field 16 pseudorange value of -268435456.000000 exceeds limit of "
                        "-149896229.000000");
    }
}

TEST(RgeDecode, TimeQualityAndLimitsFollowTheSelfTestWord)
{
    std::vector<Obs> one = {kTwo[0]};
    one[0].doppler = 25000.5;
    // The Doppler of 25000.5 is reported just in the case where fineTime ends as 1. Bit 8 or bit
    // 25 alone clears fineTime but leaves validTime, while 0x700 clears both.
    struct Case {
        unsigned selfTest;
        int fine, valid;
        size_t warnings;
    } cases[] = {{0, 1, 1, 1}, {0x700, 0, 0, 0}, {1u << 25, 0, 1, 0}, {1u << 8, 0, 1, 0}};
    for (const Case& c : cases) {
        nLogRGE d;
        nDataMsg m;
        Bytes raw = rgeb(502, 100.0, 1, one, c.selfTest);
        d.Decode(m, raw.data());
        EXPECT_EQ(d.fineTime, c.fine);
        EXPECT_EQ(d.validTime, c.valid);
        EXPECT_EQ(size_t(m.Count()), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(texts(m)[0],
                      "field 11 L1 doppler value of 25000.500000 exceeds limit of 25000.000000");
            EXPECT_EQ(d.GetStatus(), N_BOUND_EXCEEDED);
        }
    }
}

TEST(RgeDecode, BadTimeAndBadPrnAreReported)
{
    nLogRGE d;
    nDataMsg m;
    // A good empty log comes first, so that the rejected time has something to leave in place:
    // 604800 is one past the last second of a week, and current must stay at 100.0.
    Bytes first = rgeb(502, 100.0, 0, {});
    d.Decode(m, first.data());
    std::vector<Obs> one = {kTwo[0]};
    one[0].prn = 139;
    Bytes raw = rgeb(502, 604800.0, 1, one);
    EXPECT_EQ(d.Decode(m, raw.data()), 1);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"field 3 time has an invalid week seconds",
                                                   "field 6 prn has an invalid value of 139"}));
    EXPECT_EQ(d.current.GetGPSSecondsOfWeek(), 100.0);
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
}

TEST(RgeDecode, TenBitWeekResolvedAfterThe2019Rollover)
{
    // Week 2100 (2020) sent as 2100 - 2048 = 52: placed by a date elsewhere
    // in the input, or by today when there is none.
    nLogRGE d;
    nTime reference;
    reference.SetDate(2020, 4, 1);
    d.SetWeekReference(reference);
    nDataMsg m;
    Bytes raw = rgeb(2100 % 1024, 100.0, 0, {});
    d.Decode(m, raw.data());
    EXPECT_EQ(d.current.GetGPSWeek(), 2100);

    nLogRGE today;
    today.Decode(m, raw.data());
    // The result moves with the clock, so the test pins a lower bound and the remainder: resolving
    // may add whole 1024-week cycles and nothing else.
    EXPECT_GE(today.current.GetGPSWeek(), 2100);
    EXPECT_EQ(today.current.GetGPSWeek() % 1024, 52);
}
