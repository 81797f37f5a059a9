// OEM4-style RANGE and RANGECMP logs on messages built from the published
// layouts.

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogrange.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// OEM4 tracking word: state 4, channel, phase/parity/code lock, system,
// signal type (bits 21-25).
unsigned word(int channel, int signal = 0, int system = 0)
{
    // The state is in bits 0-4, the channel in 5-9, the three locks in 10-12 and the system from
    // bit 16. word(0, 9) is 0x01201C04. Nothing is masked, so a channel above 31 would run into
    // the lock bits.
    return 4u | unsigned(channel) << 5 | 7u << 10 | unsigned(system) << 16 | unsigned(signal) << 21;
}

// One RANGE observation with its members in message order, 44 bytes when packed. glo is the
// GLONASS frequency channel plus 7, so that it is never negative on the wire.
struct Obs {
    uint16_t prn, glo;
    double psr;
    float psrStd;
    double adr;
    float adrStd, doppler, cno, lock;
    unsigned status;
};

// n is written as given and need not match obs, which the count tests rely on. The closing 77 is
// the number Decode is expected to return.
Bytes rangeb(int n, const std::vector<Obs>& obs, uint8_t timeStatus = 180)
{
    Bytes body(4, 0);
    putI32(body, 0, n);
    for (const Obs& o : obs) {
        // The start of the record has to be taken before the first put, because the puts lengthen
        // the body.
        size_t at = body.size();
        putU16(body, at, o.prn);
        putU16(body, at + 2, o.glo);
        putF64(body, at + 4, o.psr);
        putF32(body, at + 12, o.psrStd);
        putF64(body, at + 16, o.adr);
        putF32(body, at + 24, o.adrStd);
        putF32(body, at + 28, o.doppler);
        putF32(body, at + 32, o.cno);
        putF32(body, at + 36, o.lock);
        putU32(body, at + 40, o.status);
    }
    return oem4Message(43, body, timeStatus, 1567, 342000000, 77);
}

// Nine significant digits restore a float exactly and seventeen a double, so the ASCII and binary
// results can be compared for equality. The status goes out as eight hex digits.
std::string rangea(int n, const std::vector<Obs>& obs)
{
    std::string body = std::to_string(n);
    char b[256];
    for (const Obs& o : obs) {
        std::snprintf(b, sizeof b, ",%u,%u,%.17g,%.9g,%.17g,%.9g,%.9g,%.9g,%.9g,%08x", o.prn, o.glo,
                      o.psr, double(o.psrStd), o.adr, double(o.adrStd), double(o.doppler),
                      double(o.cno), double(o.lock), o.status);
        body += b;
    }
    return oem4Ascii("RANGEA", body);
}

// The first two entries share PRN 3 and channel 0 but differ in signal type, which is allowed. The
// third is a GLONASS satellite on a channel of its own.
const std::vector<Obs> kObs = {
    {3, 0, 20213930.641, 0.05f, -106224932.512, 0.008f, -1140.227f, 51.0f, 1234.5f, word(0)},
    {3, 0, 20213929.547, 0.2f, -82772666.965, 0.02f, -888.492f, 45.0f, 1200.25f, word(0, 9)},
    {51, 8, 19800000.25, 0.3f, -105800000.5, 0.01f, 2000.5f, 48.0f, 300.0f, word(5, 0, 1)},
};

}  // namespace

TEST(Range, AsciiAndBinaryFormsGiveTheSameObservations)
{
    NLogRANGE bin, asc;
    nDataMsg mb, ma;
    Bytes b = rangeb(3, kObs);
    Bytes a = text(rangea(3, kObs));
    EXPECT_EQ(bin.Decode(mb, b.data()), 77);
    asc.Decode(ma, a.data());
    EXPECT_EQ(bin.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.GetStatus(), N_DECODED) << (ma.First() ? ma.First()->text : "");
    ASSERT_EQ(bin.GetSelectedCount(), 3);
    ASSERT_EQ(asc.GetSelectedCount(), 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(bin.GetPRN(j), asc.GetPRN(j));
        EXPECT_EQ(bin.GetPseudorange(j), asc.GetPseudorange(j));
        EXPECT_EQ(bin.GetPseudorangeStdDev(j), asc.GetPseudorangeStdDev(j));
        EXPECT_EQ(bin.GetCarrierPhase(j), asc.GetCarrierPhase(j));
        EXPECT_EQ(bin.GetCarrierPhaseStdDev(j), asc.GetCarrierPhaseStdDev(j));
        EXPECT_EQ(bin.GetDoppler(j), asc.GetDoppler(j));
        EXPECT_EQ(bin.GetCToNo(j), asc.GetCToNo(j));
        EXPECT_EQ(bin.GetLockTime(j), asc.GetLockTime(j));
    }
    EXPECT_EQ(bin.GetPseudorange(1), 20213929.547);
    EXPECT_EQ(bin.GetTrackingStatus(1).frequency, 1);
    // GLONASS frequency channel 8 - 7 = 1 gives the carrier frequency.
    EXPECT_DOUBLE_EQ(bin.GetTrackingStatus(2).GetFrequency(), GlonassL1(1));
    EXPECT_DOUBLE_EQ(asc.GetTrackingStatus(2).GetFrequency(), GlonassL1(1));
    EXPECT_EQ(bin.fineTime, 1);
    EXPECT_EQ(bin.validTime, 1);
    EXPECT_EQ(bin.current.GetGPSWeek(), 1567);
}

TEST(Range, BadRecordsDropOnlyThemselves)
{
    std::vector<Obs> obs = kObs;
    obs[1].status = 20;                              // tracking state 20
    obs.push_back(obs[0]);                           // same channel and signal again
    NLogRANGE d;
    nDataMsg m;
    Bytes b = rangeb(4, obs);
    EXPECT_EQ(d.Decode(m, b.data()), 77);
    // The expected field numbers advance by nine for each record from 7 for the first: 7 + 9 = 16
    // for the second record and 7 + 27 = 34 for the fourth.
    EXPECT_EQ(texts(m), (std::vector<std::string>{
                            "field 16 tracking status has an invalid tracking state",
                            "field 34 tracking status has an invalid data has two frequencies in "
                            "the same channel"}));
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    ASSERT_EQ(d.GetSelectedCount(), 2);
    // The remaining observations close up, so PRN 51 moves from index 2 to index 1. The invalid
    // status therefore does not mean that the table is empty.
    EXPECT_EQ(d.GetPRN(1), 51);
    EXPECT_EQ(d.fineTime, 1);
}

TEST(Range, CountsAreBoundedByTheMessage)
{
    // The body holds three records, so 4 is the first count too many. 1 << 30 records of 44 bytes
    // would come to 11 * 2^32 bytes, which wraps to 0 in 32 bits and would pass a careless length
    // check.
    for (int n : {4, -1, 1 << 30}) {
        NLogRANGE d;
        nDataMsg m;
        Bytes b = rangeb(n, kObs);
        d.Decode(m, b.data());
        EXPECT_EQ(texts(m), std::vector<std::string>{
                                "field 1 number of observations has an invalid value of " +
                                std::to_string(n)});
        EXPECT_EQ(d.GetSelectedCount(), 0);
    }
    // An ASCII log announcing three records but holding two keeps the two.
    NLogRANGE d;
    nDataMsg m;
    Bytes a = text(rangea(3, {kObs[0], kObs[1]}));
    // Unlike a binary count that is too large, which keeps nothing, a text line that ends early
    // keeps the records read so far and the time from its header.
    EXPECT_EQ(d.Decode(m, a.data()), 0);
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(d.GetSelectedCount(), 2);
    EXPECT_EQ(d.fineTime, 1);

    NLogRANGE empty;
    // Time status 100 is enough for a valid time but not for a fine one, and a log without
    // observations is still decoded.
    Bytes z = rangeb(0, {}, 100);
    EXPECT_EQ(empty.Decode(m, z.data()), 77);
    EXPECT_EQ(empty.GetSelectedCount(), 0);
    EXPECT_EQ(empty.fineTime, 0);
    EXPECT_EQ(empty.validTime, 1);
}

namespace {

// One RANGECMP record in the integer units of the message: Doppler and phase in 1/256, pseudorange
// in 1/128, lock time in 1/32 s. psrStd is a code and cno counts from 20 dB-Hz.
struct Cmp {
    unsigned status;
    int32_t doppler;  // 28 bits
    int64_t psr;      // 36 bits
    int32_t adr;
    unsigned psrStd, adrStd, prn, lock, cno, glo;
};

Bytes packCmp(const Cmp& c)
{
    Bytes r(24, 0);
    // Keeps the low 36 bits of the two's complement value; -(2^35) becomes 0x800000000 and must be
    // sign-extended again by the decoder.
    uint64_t psr = uint64_t(c.psr) & 0xFFFFFFFFFULL;
    putU32(r, 0, c.status);
    // The pseudorange straddles two words: its low 4 bits sit above the 28-bit Doppler, the other
    // 32 fill the next word.
    putU32(r, 4, (uint32_t(c.doppler) & 0x0FFFFFFF) | uint32_t(psr & 0xF) << 28);
    putU32(r, 8, uint32_t(psr >> 4));
    putU32(r, 12, uint32_t(c.adr));
    putU32(r, 16, c.psrStd | c.adrStd << 4 | c.prn << 8 | (c.lock & 0xFFFF) << 16);
    // The 21-bit lock time is split 16 and 5 across the last two words. glo is not masked, so a
    // value such as 40, too large for the 32 channels, reaches the decoder.
    putU32(r, 20, (c.lock >> 16) | c.cno << 5 | c.glo << 10);
    return r;
}

Bytes rangecmpb(const std::vector<Cmp>& recs)
{
    Bytes body(4, 0);
    putI32(body, 0, int32_t(recs.size()));
    for (const Cmp& c : recs) {
        Bytes r = packCmp(c);
        body.insert(body.end(), r.begin(), r.end());
    }
    return oem4Message(140, body);
}

// Each record becomes a single field of 48 hex digits, in the byte order of the binary form.
std::string rangecmpa(const std::vector<Cmp>& recs)
{
    std::string body = std::to_string(recs.size());
    for (const Cmp& c : recs) {
        body += ",";
        char b[3];
        for (unsigned char x : packCmp(c)) {
            std::snprintf(b, sizeof b, "%02x", x);
            body += b;
        }
    }
    return oem4Ascii("RANGECMPA", body);
}

}  // namespace

TEST(RangeCmp, PackedFieldsInBothForms)
{
    const double psr = 21000000.5;
    const double lambda = 299792458.0 / 1575.42e6;
    // The phase counter wraps every 2^23 = 8388608 cycles, so the decoder has to restore the whole
    // turns from the pseudorange. The extra half cycle shows that the phase itself is kept, and
    // stays within the tolerance of 1.0 below.
    const double adr = -psr / lambda + 2 * 8388608.0 + 0.5;  // rolled over twice
    std::vector<Cmp> recs = {
        {word(0), -1, int64_t(psr * 128), int32_t(std::llround(std::fmod(adr, 8388608.0) * 256)),
         9, 15, 17, 0x1FFFFF, 31, 0},
        {word(1, 0, 1), 2560, -(int64_t(1) << 35), 0, 0, 0, 40, 64, 0, 6},
        {word(2), 0, 0, 0, 0, 0, 0, 32, 10, 0},  // PRN 0 frees its channel
    };
    for (bool ascii : {false, true}) {
        NLogRANGECMP d;
        nDataMsg m;
        Bytes raw = ascii ? text(rangecmpa(recs)) : rangecmpb(recs);
        d.Decode(m, raw.data());
        EXPECT_EQ(d.GetStatus(), N_DECODED) << (m.First() ? m.First()->text : "");
        ASSERT_EQ(d.GetSelectedCount(), 2);
        EXPECT_EQ(d.GetPRN(0), 17);
        EXPECT_DOUBLE_EQ(d.GetDoppler(0), -1.0 / 256);
        EXPECT_DOUBLE_EQ(d.GetPseudorange(0), psr);
        EXPECT_NEAR(d.GetCarrierPhase(0), -psr / lambda, 1.0);
        // The code 9 stands for 2.375 m and the code 0, in the second record, for 0.05 m.
        EXPECT_DOUBLE_EQ(d.GetPseudorangeStdDev(0), 2.375);
        EXPECT_DOUBLE_EQ(d.GetCarrierPhaseStdDev(0), 0.03125);
        // All 21 bits set give 2097151 / 32, which fails if the upper five bits are lost.
        EXPECT_DOUBLE_EQ(d.GetLockTime(0), 65535.96875);
        EXPECT_DOUBLE_EQ(d.GetCToNo(0), 51.0);
        // The most negative 36-bit value, -(2^35) / 128; without sign extension it would come out
        // positive.
        EXPECT_DOUBLE_EQ(d.GetPseudorange(1), -268435456.0);
        EXPECT_DOUBLE_EQ(d.GetDoppler(1), 10.0);
        EXPECT_DOUBLE_EQ(d.GetPseudorangeStdDev(1), 0.05);
        EXPECT_DOUBLE_EQ(d.GetLockTime(1), 2.0);
        // GLONASS frequency field 6 is channel -1.
        EXPECT_EQ(d.Record(d.GetChannelEntry(1)).glonassFrequency.Get(), 31);
        EXPECT_DOUBLE_EQ(d.GetTrackingStatus(1).GetFrequency(), GlonassL1(-1));
    }
}

TEST(RangeCmp, GlonassFrequencyFieldMapping)
{
    // The index is the field less 7, modulo 32: 0 gives 25, 6 gives 31, 7 gives 0 and 31 gives 24.
    // Negative channels thus occupy the upper end of the table.
    const std::pair<unsigned, int> cases[] = {{0, 25}, {6, 31}, {7, 0}, {31, 24}};
    for (auto [field, index] : cases) {
        NLogRANGECMP d;
        nDataMsg m;
        Bytes raw = rangecmpb({{word(1, 0, 1), 0, 20000000 * 128LL, 0, 0, 0, 40, 64, 10, field}});
        d.Decode(m, raw.data());
        ASSERT_EQ(d.GetSelectedCount(), 1);
        EXPECT_EQ(d.Record(d.GetChannelEntry(0)).glonassFrequency.Get(), index);
    }
    // Beyond the 32 channels the field can name: that observation is dropped.
    NLogRANGECMP d;
    nDataMsg m;
    Bytes raw = rangecmpb({{word(1, 0, 1), 0, 0, 0, 0, 0, 40, 64, 10, 40}});
    d.Decode(m, raw.data());
    EXPECT_EQ(d.GetSelectedCount(), 0);
    EXPECT_EQ(texts(m), std::vector<std::string>{
                            "field 3 glonass frequency has an invalid value of 40"});
}
