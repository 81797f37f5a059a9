/*
 * Tests two ways of reading numbers. The boParse functions take a whole text and refuse it if
 * anything but spaces surrounds the number; the boScan functions read from a pointer, move it past
 * the number and leave the rest to the caller. They also differ on reals out of range, and the
 * last test shows the decimal separator staying a point under a comma locale.
 */
#include "classlib/base/numparse.h"

#include <cmath>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "classlib/base/tests/commalocale.h"

namespace {

TEST(NumParse, WholeTextIntegers)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12},          {" -7 ", true, -7},        {"+3", true, 3},
        {"12abc", false, 0},       {"", false, 0},            {"  ", false, 0},
        {"1.5", false, 0},         {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0},  {"-2147483648", true, INT32_MIN},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // The -99 must survive a refused text: the output is written only on success. Values one
        // past either kind of limit are refused, not clipped.
        int32_t v = -99;
        EXPECT_EQ(boParseLong(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
    int32_t v = 0;
    EXPECT_FALSE(boParseLong(nullptr, &v));
}

TEST(NumParse, WholeTextReals)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5e3", true, 1500.0}, {" -0.25\n", true, -0.25}, {"1,5", false, 0},
        {"1.5x", false, 0},      {"1e400", false, 0},       {"0.00001e305", true, 1e300},
        {"nan", false, 0},       {"inf", false, 0},         {"", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(boParseDouble(c.text, &v), c.ok) << c.text;
        // For refused texts only the answer is checked, not what v holds.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumParse, ScanStopsWhereTheNumberEnds)
{
    // The consumed count includes leading spaces, so "  12.5" is 6. An exponent without digits is
    // not part of the number: "1e" reads 1 and stops at the e. "0x1p3" reads 0 and stops at the x.
    // Out of range values still succeed here, as zero or HUGE_VAL, while boParseDouble refuses
    // "1e400".
    struct Case {
        const char* text;
        bool ok;
        double value;
        std::size_t consumed;
    } cases[] = {
        {"  12.5xyz", true, 12.5, 6}, {"-3e2", true, -300, 4},   {"+.5", true, 0.5, 3},
        {"1,5", true, 1, 1},          {"abc", false, 0, 0},      {"", false, 0, 0},
        {"1e-400", true, 0, 6},       {"-1e400", true, -HUGE_VAL, 6},
        {"2.5e-310", true, 2.5e-310, 8}, {"0x1p3", true, 0, 1},  {"1e", true, 1, 1},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        double value = 0;
        EXPECT_EQ(boScanDouble(p, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(p - c.text), c.consumed) << c.text;
    }

    const char* text = " -12:34";
    const char* p = text;
    long value = 0;
    ASSERT_TRUE(boScanInt(p, value));
    EXPECT_EQ(value, -12);
    EXPECT_EQ(*p, ':');
    // A failed scan keeps the earlier -12 in value, both for a text without a number and for one
    // too large for a long.
    const char* none = "x";
    EXPECT_FALSE(boScanInt(none, value));
    EXPECT_EQ(value, -12);
    const char* tooLong = "99999999999999999999";
    EXPECT_FALSE(boScanInt(tooLong, value));
    EXPECT_EQ(*tooLong, '9');
}

TEST(NumParse, IgnoresTheProcessLocale)
{
    REQUIRE_COMMA_LOCALE(comma);
    double v = 0;
    EXPECT_TRUE(boParseDouble("2.5", &v));
    EXPECT_EQ(v, 2.5);
    // The comma is refused even though it is the separator of the locale now set.
    EXPECT_FALSE(boParseDouble("2,5", &v));
}

}  // namespace
