/*
 * Pins down how NGPSTime values compare, subtract and carry across weeks. Ops gathers the five
 * comparison results, so that one check shows whether the operators agree with each other.
 */
#include <gtest/gtest.h>

#include "classlib/gnss/ngpstime.h"

namespace kestrova {
namespace {

struct Ops {
    bool gt, ge, lt, le, eq;
    bool operator==(const Ops&) const = default;
};

Ops compare(const NGPSTime& a, const NGPSTime& b)
{
    return {a > b, a >= b, a < b, a <= b, a == b};
}

TEST(ConversionGpsTime, ToleranceOfTwoHundredths)
{
    NGPSTime a(500, 100.0), b(500, 100.015), c(500, 100.03);
    // Times 0.015 s apart count as equal, so >= and <= hold both ways while > and < fail; 0.03 s
    // apart they are ordered.
    EXPECT_EQ(compare(a, b), (Ops{false, true, false, true, true}));
    EXPECT_EQ(compare(b, a), (Ops{false, true, false, true, true}));
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(a < c);
}

TEST(ConversionGpsTime, WeekDecidesFirst)
{
    EXPECT_TRUE(NGPSTime(100, 10.0) < NGPSTime(101, 0.0));
    EXPECT_FALSE(NGPSTime(101, 0.0) < NGPSTime(100, 10.0));
    // Full weeks: 1024 weeks apart is nineteen years apart, never the same.
    EXPECT_TRUE(NGPSTime(1124, 5.0) > NGPSTime(100, 10.0));
    EXPECT_FALSE(NGPSTime(100, 10.0) > NGPSTime(1124, 5.0));
    EXPECT_FALSE(NGPSTime(1124, 10.0) == NGPSTime(100, 10.0));
}

TEST(ConversionGpsTime, ZeroTime)
{
    NGPSTime zero, t(5, 1.0);
    EXPECT_FALSE(t < zero);
    EXPECT_TRUE(zero <= zero);
    EXPECT_TRUE(zero == zero);
    EXPECT_FALSE(t <= zero);
    EXPECT_TRUE(zero >= zero);
    EXPECT_FALSE(zero > zero);
}

TEST(ConversionGpsTime, Difference)
{
    // The broadcast week counter wraps every 1024 weeks; a difference must count full weeks and
    // not fold to 0.
    EXPECT_DOUBLE_EQ(NGPSTime(1524, 0) - NGPSTime(500, 0), 1024 * 604800.0);
    EXPECT_DOUBLE_EQ(NGPSTime(2600, 0) - NGPSTime(500, 0), 2100 * 604800.0);
    EXPECT_DOUBLE_EQ(NGPSTime(500, 0) - NGPSTime(2600, 0), -2100 * 604800.0);
    EXPECT_DOUBLE_EQ(NGPSTime(2000, 0) - NGPSTime(), 2000 * 604800.0);
    EXPECT_DOUBLE_EQ(NGPSTime(10, 604799.0) - NGPSTime(11, 1.0), -2.0);
    // 604799 + 2 = 604801 s passes the week's 604800, so it carries to week 11, second 1.
    NGPSTime t = NGPSTime(10, 604799.0) + 2.0;
    EXPECT_EQ(t.Week(), 11);
    EXPECT_DOUBLE_EQ(t.Seconds(), 1.0);
}

}  // namespace
}  // namespace kestrova
