// OEM3-style RAS log: raw almanac subframes and the UTC and ionosphere
// models of subframe 4 page 18, on pages packed from the ICD layout.

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogras.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// Builds RAS almanac messages in binary and ASCII from 30-byte subframe pages and checks the UTC
// and ionosphere values that nLogRAS derives from subframe 4 page 18. page18 packs chosen raw
// integers, rasb and rasa wrap any pages with an announced count, and the tests compare scaled
// results, week numbers and error reports. SetWeekReference comes before Decode wherever a
// shortened week has to be placed in the right 1024-week cycle.
struct Page {
    int subframe, page;
    std::vector<unsigned char> data;
};

// Subframe 4 page 18 with the given values (two's complement bytes).
Page page18(int8_t alpha0, int32_t a1, int32_t a0, uint8_t tot, uint8_t wnt, uint8_t dtls)
{
    std::vector<unsigned char> d(30, 0);
    putBits(d.data(), 56, 8, uint8_t(alpha0));
    putBits(d.data(), 64, 8, 0x10);       // alpha1
    putBits(d.data(), 88, 8, 0xFE);       // beta0
    putBits(d.data(), 120, 24, uint32_t(a1) & 0xFFFFFF);
    putBits(d.data(), 144, 32, uint32_t(a0));
    putBits(d.data(), 176, 8, tot);
    putBits(d.data(), 184, 8, wnt);
    putBits(d.data(), 192, 8, dtls);
    return {4, 18, d};
}

// Each page adds 32 bytes, two for its numbers and 30 of data, after a 28-byte head. n is written
// unchecked so that it can disagree with pages.
Bytes rasb(int week, double sec, int refWeek, uint32_t refSec, int n, const std::vector<Page>& pages)
{
    Bytes body(28, 0);
    putI32(body, 0, week);
    putF64(body, 4, sec);
    putI32(body, 12, refWeek);
    putU32(body, 16, refSec);
    putU32(body, 20, 77);
    putI32(body, 24, n);
    for (const Page& p : pages) {
        body.push_back(uint8_t(p.subframe));
        body.push_back(uint8_t(p.page));
        body.insert(body.end(), p.data.begin(), p.data.end());
    }
    return oem3Message(54, body);
}

std::string rasa(int week, double sec, int refWeek, uint32_t refSec, int n,
                 const std::vector<Page>& pages)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "$RASA,%d,%.1f,%d,%u,77,%d", week, sec, refWeek, refSec, n);
    std::string s = buf;
    for (const Page& p : pages) {
        s += "," + std::to_string(p.subframe) + "," + std::to_string(p.page) + ",";
        for (unsigned char c : p.data) {
            std::snprintf(buf, sizeof buf, "%02X", c);
            s += buf;
        }
    }
    return s + "*1A\r\n";
}

const Page kOther{5, 25, std::vector<unsigned char>(30, 0x55)};

}  // namespace

TEST(Ras, Page18ValuesInBothForms)
{
    const Page p = page18(-1, -1, INT32_MIN, 147, 80, 15);
    // Page 18 comes second, behind an unrelated page, so it has to be found by its numbers and not
    // by its position.
    for (bool ascii : {false, true}) {
        Bytes raw = ascii ? text(rasa(76, 1000.0, 1100, 61440, 2, {kOther, p}))
                          : rasb(76, 1000.0, 1100, 61440, 2, {kOther, p});
        nLogRAS d;
        // The log week is sent as 76, which is 1100 - 1024; a reference in early 2001 selects 1100
        // over 76. The reference week is sent in full and stays 1100.
        d.SetWeekReference(nTime(2001, 1, 0));
        nDataMsg m;
        EXPECT_EQ(d.Decode(m, raw.data()), 1);
        EXPECT_EQ(d.GetStatus(), N_DECODED);
        ASSERT_EQ(d.GetSubframeCount(), 2);
        // Subframes are numbered from 1, so 1 is kOther and 3, asked for below, is past the end
        // and throws.
        EXPECT_EQ(d.GetSubframe(1).pageNumber, 25);
        EXPECT_EQ(d.GetSubframe(1).data[29], 0x55);
        EXPECT_EQ(d.current.GetGPSWeek(), 1100);
        EXPECT_EQ(d.referenceTime.GetGPSWeek(), 1100);
        // The raw value -(2^31) scaled by 2^-30 gives exactly -2, which also proves that all 32
        // bits are read as signed.
        EXPECT_EQ(d.GetUtcA0(), -2.0);
        EXPECT_EQ(d.GetUtcA1(), -std::ldexp(1.0, -50));
        EXPECT_EQ(d.GetLeapSeconds(), 15);
        // WNt 80 is the low byte of week 1104, the one nearest week 1100.
        nTime t = d.GetUtcReferenceTime();
        EXPECT_EQ(t.GetGPSWeek(), 1104);
        EXPECT_EQ(t.GetGPSSecondsOfWeek(), 147 * 4096.0);
        double alpha[4], beta[4];
        ASSERT_EQ(d.GetIonoModel(alpha, beta), 1);
        EXPECT_EQ(alpha[0], -std::ldexp(1.0, -30));
        EXPECT_EQ(alpha[1], 16 * std::ldexp(1.0, -27));
        // The raw byte 0xFE is -2 and the scale of beta0 is 2^11 = 2048.
        EXPECT_EQ(beta[0], -2 * 2048.0);
        EXPECT_THROW(d.GetSubframe(3), NXLogRAS);
    }
}

TEST(Ras, UtcWeekAfterThe2019Rollover)
{
    // Week 2100 (2020): WNt 0x34 is week 2100's low byte.
    nLogRAS d;
    d.SetWeekReference(nTime(2020, 100, 0));
    nDataMsg m;
    // Both weeks are sent as 52 and WNt is 52 too, since 2100 leaves 52 modulo 1024 and modulo
    // 256. Only the reference date in 2020 leads back to 2100.
    Bytes raw = rasb(2100 % 1024, 10.0, 2100 % 1024, 0, 1, {page18(1, 1, 1, 0, 2100 % 256, 18)});
    d.Decode(m, raw.data());
    EXPECT_EQ(d.referenceTime.GetGPSWeek(), 2100);
    EXPECT_EQ(d.GetUtcReferenceTime().GetGPSWeek(), 2100);
    EXPECT_EQ(d.GetUtcA1(), std::ldexp(1.0, -50));
}

TEST(Ras, CountsAndMissingPage18)
{
    const Page p = page18(1, 1, 1, 0, 0, 0);
    struct Case {
        Bytes raw;
        int announced;
    } cases[] = {
        {rasb(76, 1.0, 76, 0, 51, {}), 51},
        {rasb(76, 1.0, 76, 0, -1, {}), -1},
        {rasb(76, 1.0, 76, 0, 3, {p, p}), 3},
        {text(rasa(76, 1.0, 76, 0, 3, {p, p})), 3},
        {text(rasa(76, 1.0, 76, 0, -1, {p})), -1},
        {text(rasa(76, 1.0, 76, 0, INT32_MIN, {p})), INT32_MIN},
        {text(rasa(76, 1.0, 76, 0, INT32_MAX, {p})), INT32_MAX},
    };
    // One report and an empty table are expected each time, even where two good pages are present.
    // The INT32 limits would overflow if the count were multiplied before being checked.
    for (Case& c : cases) {
        nLogRAS d;
        nDataMsg m;
        d.Decode(m, c.raw.data());
        ASSERT_EQ(m.Count(), 1);
        EXPECT_EQ(m.First()->text, "field 7 number of subframes has an invalid value of " +
                                       std::to_string(c.announced));
        EXPECT_EQ(d.GetSubframeCount(), 0);
        double alpha[4], beta[4];
        EXPECT_EQ(d.GetIonoModel(alpha, beta), 0);
        try {
            d.GetUtcA0();
            // Reached only if GetUtcA0 returns: without page 18 it must throw, whereas
            // GetIonoModel signals the same lack by returning 0.
            FAIL();
        } catch (const NXLogRAS& e) {
            EXPECT_EQ(e.Code(), NXLogRAS::kNoPage18);
        }
    }

    // A bad log time withholds the ionosphere model.
    nLogRAS d;
    nDataMsg m;
    Bytes raw = rasb(76, 604800.0, 76, 0, 1, {p});
    d.Decode(m, raw.data());
    EXPECT_EQ(m.First()->text, "field 3 time has an invalid week seconds");
    double alpha[4], beta[4];
    EXPECT_EQ(d.GetIonoModel(alpha, beta), 0);
    // The page itself was stored, so the leap seconds are answered with the 0 it contains instead
    // of an exception.
    EXPECT_EQ(d.GetLeapSeconds(), 0);
}

TEST(Ras, TextWordOutOfRangeIsABadField)
{
    for (const char* word : {"-77", "4294967296", "1e300"}) {
        std::string line = rasa(76, 1000.0, 1100, 61440, 1, {kOther});
        // ,77, occurs once in this line, as the unsigned word before the count, so just that field
        // is replaced.
        line.replace(line.find(",77,"), 4, std::string(",") + word + ",");
        Bytes raw = text(line);
        nLogRAS d;
        d.SetWeekReference(nTime(2001, 1, 0));
        nDataMsg m;
        d.Decode(m, raw.data());
        EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD) << word;
    }
}
