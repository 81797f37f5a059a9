/*
 * Tests a GPS time held as a full week number and seconds of the week: which values are accepted,
 * how additions carry between weeks, comparison, conversion to and from calendar and Julian dates,
 * and printing. A value that is not valid becomes week 0, second 0, here called unset, and many
 * tables expect exactly that. Most tests are tables of cases, with expectTime as the shared check.
 */
#include "classlib/base/ngpstime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/base/tests/commalocale.h"

namespace {

// The week must match exactly; the seconds may differ by the rounding of the arithmetic. The text
// in what names the failing row.
void expectTime(const NGPSTime& t, int week, double seconds, const std::string& what)
{
    EXPECT_EQ(t.Week(), week) << what;
    EXPECT_NEAR(t.Seconds(), seconds, 1e-9) << what;
}

TEST(NGPSTime, ValidityRuleOnConstructionAndSet)
{
    // Weeks 0 to 32767 and seconds 0 to 604800 are accepted, both ends included; anything else
    // gives 0/0. So 604800.0 is kept as it is and not carried into the next week, while 604800.5
    // is refused. NaN is refused too.
    struct Case {
        int week;
        double seconds;
        int expectWeek;
        double expectSeconds;
    } cases[] = {
        {0, 604800.0, 0, 604800.0},  {0, 604800.5, 0, 0.0},   {-1, 0.0, 0, 0.0},
        {32768, 0.0, 0, 0.0},        {32767, 604800.0, 32767, 604800.0},
        {1500, -0.001, 0, 0.0},      {1500, NAN, 0, 0.0},     {2200, 12.5, 2200, 12.5},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.week) + "/" + std::to_string(c.seconds);
        expectTime(NGPSTime(c.week, c.seconds), c.expectWeek, c.expectSeconds, what);
        // Starts from a value other than 0/0, so that a refused Set is seen to clear the time and
        // not merely to leave it alone.
        NGPSTime t(7, 7.0);
        t.Set(c.week, c.seconds);
        expectTime(t, c.expectWeek, c.expectSeconds, "Set " + what);
    }
}

TEST(NGPSTime, AdditionNormalisesIntoTheWeek)
{
    // The sum is split again into whole weeks and a rest. From week 10, going back 2.5 weeks lands
    // at 7.5, which is week 7 and 302400 s. From week 32767 and 604000 s, adding 1000 s gives 200
    // s into week 32768, which is out of range, so the result is unset.
    struct Case {
        int week;
        double seconds;
        double add;
        int expectWeek;
        double expectSeconds;
    } cases[] = {
        {100, 604799.0, 2.0, 101, 1.0},
        {0, 1.0, -2.0, 0, 0.0},  // week -1 is not valid
        {100, 10.0, -10.0, 100, 0.0},
        {100, 0.0, -0.5, 99, 604799.5},
        {5, 10.0, 3 * 604800.0, 8, 10.0},
        {10, 0.0, -2.5 * 604800.0, 7, 302400.0},
        {0, 0.0, 2000.0 * 604800.0 + 7.25, 2000, 7.25},
        {0, 0.0, 1e12, 0, 0.0},  // beyond week 32767
        {32767, 604000.0, 1000.0, 0, 0.0},
        {1, 0.0, NAN, 0, 0.0},
        {1, 0.0, INFINITY, 0, 0.0},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.week) + "/" + std::to_string(c.seconds) +
                                 " + " + std::to_string(c.add);
        NGPSTime t(c.week, c.seconds);
        // The + must leave t unchanged, as the += below starts from the same value and expects the
        // same result.
        expectTime(t + c.add, c.expectWeek, c.expectSeconds, what);
        t += c.add;
        expectTime(t, c.expectWeek, c.expectSeconds, "+= " + what);
    }
}

TEST(NGPSTime, EqualityWithinTheHundredthGrid)
{
    struct Case {
        NGPSTime a, b;
        bool equal;
    } cases[] = {
        {{0, 0.0}, {0, 0.0}, true},
        {{5, 10.0}, {0, 0.0}, false},
        {{0, 10.0}, {0, 10.004}, true},
        {{0, 0.1 + 0.2}, {0, 0.3}, true},  // rounding noise of additions
        {{0, 10.0}, {0, 10.02}, false},
        {{0, 604800.0}, {1, 0.0}, true},   // the end of a week is the next week's start
        // Weeks are full numbers: 1024 weeks apart is 19.6 years apart. Ten-bit
        // weeks are resolved where they are read.
        {{1024, 10.0}, {0, 10.005}, false},
    };
    for (const auto& c : cases) {
        // Checked from both sides, since equality must not depend on which time stands on the
        // left.
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.Week() << "/" << c.a.Seconds();
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        // Equal times must also be equal for the ordering: neither is before the other, and both
        // inclusive comparisons hold.
        if (c.equal) {
            EXPECT_FALSE(c.a < c.b);
            EXPECT_FALSE(c.a > c.b);
            EXPECT_TRUE(c.a <= c.b);
            EXPECT_TRUE(c.a >= c.b);
        }
    }
}

TEST(NGPSTime, OrderIsStrictWeakAcrossRolloversAndTolerance)
{
    // The triple that made the 1024-week rule cyclic, plus times within and
    // just outside the tolerance of each other.
    const std::vector<NGPSTime> times = {
        {0, 100.0},   {500, 0.0},   {1024, 0.0},  {1024, 100.0}, {2048, 50.0},
        {0, 0.0},     {0, 0.004},   {0, 0.008},   {0, 0.012},    {0, 0.016},
        {1, 0.0},     {0, 604800.0}, {0, 604799.996}, {3000, 1.0}, {3000, 0.995},
    };
    // Tries every pair and triple of the list. Equality has to carry over as well as order, which
    // a plain tolerance does not give: with 0.005 s, 0 would equal 0.004 and 0.004 would equal
    // 0.008, yet 0 would not equal 0.008.
    for (const auto& a : times) {
        EXPECT_FALSE(a < a);
        for (const auto& b : times) {
            EXPECT_EQ(a > b, b < a);
            EXPECT_EQ(a <= b, !(b < a));
            EXPECT_EQ(a == b, !(a < b) && !(b < a));
            for (const auto& c : times) {
                // Order must carry over: a before b and b before c puts a before c. std::sort
                // relies on this, and its behaviour is undefined without it.
                if (a < b && b < c) {
                    EXPECT_TRUE(a < c);
                }
                if (a == b && b == c) {
                    EXPECT_TRUE(a == c);
                }
            }
        }
    }
    EXPECT_TRUE(NGPSTime(0, 100.0) < NGPSTime(500, 0.0));
    EXPECT_TRUE(NGPSTime(500, 0.0) < NGPSTime(1024, 0.0));
    EXPECT_TRUE(NGPSTime(0, 100.0) < NGPSTime(1024, 0.0));
    EXPECT_FALSE(NGPSTime(5, 10.0) < NGPSTime(0, 0.0));

    std::vector<NGPSTime> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(NGPSTime, CalendarDatesToGpsTime)
{
    // Days are counted from 1980-01-06. 1981-01-01 is 361 days later, which is 51 weeks and 4
    // days, hence week 51 and 4 * 86400 s. Dates that do not exist or lie before the epoch give an
    // unset time.
    struct Case {
        int year, month, day, hour, minute;
        double seconds;
        int week;
        double secondsOfWeek;
    } cases[] = {
        {1980, 1, 6, 0, 0, 0.0, 0, 0.0},
        {1981, 1, 1, 0, 0, 0.0, 51, 4 * 86400.0},
        {2000, 1, 1, 0, 0, 0.0, 1042, 6 * 86400.0},
        {1999, 8, 22, 0, 0, 0.0, 1024, 0.0},
        {2019, 4, 7, 0, 0, 0.0, 2048, 0.0},
        {99, 12, 31, 0, 0, 0.0, 1042, 5 * 86400.0},  // two-digit 99 is 1999
        {5, 1, 1, 0, 0, 0.0, 1303, 6 * 86400.0},     // two-digit 5 is 2005
        {2000, 1, 1, 23, 59, 59.5, 1042, 6 * 86400.0 + 86399.5},
        {1980, 1, 5, 0, 0, 0.0, 0, 0.0},   // before the GPS epoch: unset
        {2001, 13, 1, 0, 0, 0.0, 0, 0.0},  // no month 13: unset
        {2001, 0, 1, 12, 0, 0.0, 0, 0.0},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                                 std::to_string(c.day);
        NGPSTime t;
        t.SetDateTime(c.year, c.month, c.day, c.hour, c.minute, c.seconds);
        expectTime(t, c.week, c.secondsOfWeek, what);
        // SetDate takes no time of day, so only the midnight rows can be compared with it. The
        // 9/9.0 start shows whether a refused date clears the old value.
        if (c.hour == 0 && c.minute == 0 && c.seconds == 0.0) {
            NGPSTime d(9, 9.0);
            d.SetDate(c.year, c.month, c.day);
            expectTime(d, c.week, c.secondsOfWeek, "SetDate " + what);
        }
    }
}

TEST(NGPSTime, GpsTimeToCalendarDates)
{
    // 3723.5 s after midnight is 1 h, 2 min and 3.5 s. Second 604800 of week 0 must read as the
    // start of the next week, 1980-01-13. Week 6269 starts on 28 February 2100, and a day later it
    // is already 1 March, day 31 + 28 + 1 = 60.
    struct Case {
        int week;
        double seconds;
        int year, month, day, hour, minute;
        double secondsOfMinute;
        int dayOfYear;
    } cases[] = {
        {0, 0.0, 1980, 1, 6, 0, 0, 0.0, 6},
        {1042, 6 * 86400.0 + 0.25, 2000, 1, 1, 0, 0, 0.25, 1},
        {1042, 5 * 86400.0 + 3723.5, 1999, 12, 31, 1, 2, 3.5, 365},
        {0, 604800.0, 1980, 1, 13, 0, 0, 0.0, 13},
        // Gregorian after 2100: 2100 is not a leap year.
        {6261, 0.0, 2100, 1, 3, 0, 0, 0.0, 3},
        {6269, 86400.0, 2100, 3, 1, 0, 0, 0.0, 60},
        {32766, 4 * 86400.0, 2607, 12, 31, 0, 0, 0.0, 365},
    };
    for (const auto& c : cases) {
        const NGPSTime t(c.week, c.seconds);
        int y, mo, d, h, mi;
        double s;
        t.GetDateTime(&y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(y, c.year) << c.week;
        EXPECT_EQ(mo, c.month) << c.week;
        EXPECT_EQ(d, c.day) << c.week;
        EXPECT_EQ(h, c.hour) << c.week;
        EXPECT_EQ(mi, c.minute) << c.week;
        EXPECT_NEAR(s, c.secondsOfMinute, 1e-9) << c.week;
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear) << c.week;
    }
}

TEST(NGPSTime, DatesRoundTripOverTheWholeWeekRange)
{
    // Leap days, the days around the missing leap day of 2100, and a date close to the last valid
    // week. Each must come back unchanged after being stored as week and seconds.
    const int dates[][3] = {{1980, 1, 6}, {1996, 2, 29}, {2000, 2, 29}, {2099, 12, 31},
                            {2100, 3, 1}, {2400, 2, 29}, {2607, 12, 31}};
    for (const auto& date : dates) {
        NGPSTime t;
        t.SetDate(date[0], date[1], date[2]);
        int y, m, d;
        t.GetDate(&y, &m, &d);
        EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{date[0], date[1], date[2]}));
    }
}

TEST(NGPSTime, DayOfYearAroundFebruary)
{
    // 1 March is day 31 + 29 + 1 = 61 in a leap year and day 60 otherwise; the last day is 366 or
    // 365.
    struct Case {
        int year, month, day, dayOfYear;
    } cases[] = {{2000, 3, 1, 61}, {2001, 3, 1, 60}, {2000, 12, 31, 366}, {2001, 12, 31, 365},
                 {2001, 2, 28, 59}};
    for (const auto& c : cases) {
        NGPSTime t;
        t.SetDate(c.year, c.month, c.day);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(NGPSTime, JulianDates)
{
    // Julian days begin at noon, so midnight of the GPS epoch ends in .5. J2000 is noon of
    // 2000-01-01, day 2451545.0, and the epoch lies 7300.5 days before it. Rounding down would
    // give -7301 below, truncation gives -7300.
    EXPECT_DOUBLE_EQ(NGPSTime(0, 0.0).JulianDate(), 2444244.5);
    NGPSTime noon;
    noon.SetDateTime(2000, 1, 1, 12, 0, 0.0);
    EXPECT_DOUBLE_EQ(noon.JulianDate(), 2451545.0);
    EXPECT_EQ(noon.DaysSinceJ2000(), 0);
    NGPSTime later;
    later.SetDateTime(2000, 1, 3, 0, 0, 0.0);
    EXPECT_EQ(later.DaysSinceJ2000(), 1);  // 1.5 days, truncated
    EXPECT_EQ(NGPSTime(0, 0.0).DaysSinceJ2000(), -7300);  // -7300.5 toward zero
}

TEST(NGPSTime, PrintLine)
{
    testing::internal::CaptureStdout();
    // 3723.25 s is 01:02:03.250, and with six full days, 518400 s, the seconds of the week are
    // 522123.250.
    NGPSTime(1042, 6 * 86400.0 + 3723.25).Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "2000-01-01 01:02:03.250, GPS Week= 1042 Sec= 522123.250\n");
}

TEST(NGPSTime, PrintIgnoresTheProcessLocale)
{
    // Must come before Print. It skips the test when the locale cannot be made, and its destructor
    // sets the C locale again at the end of the test.
    REQUIRE_COMMA_LOCALE(comma);
    testing::internal::CaptureStdout();
    NGPSTime(1042, 6 * 86400.0 + 3723.25).Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "2000-01-01 01:02:03.250, GPS Week= 1042 Sec= 522123.250\n");
}

}  // namespace
