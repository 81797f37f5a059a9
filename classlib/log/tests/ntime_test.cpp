/*
 * Checks nTime against known calendar and GPS values: a time is set through one representation and
 * read back through another, so the conversions are tested as well as the setters. Rejected input
 * is examined through codeOf, which turns nTimeSetExcept into its numeric code. Several tests then
 * read the object again after a failed call to confirm that it kept its earlier state. Each test
 * builds its own times and shares nothing with the others.
 */
#include <functional>

#include <gtest/gtest.h>

#include "classlib/log/ntime.h"

namespace {

// Returns -1 when nothing is thrown, because 0 is itself a code in use: SetDate with year 0 gives
// it. Exceptions of other types pass through.
int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const nTimeSetExcept& e) {
        return e.Code();
    }
    return -1;
}

TEST(nTime, GpsEpoch)
{
    nTime t;
    EXPECT_FALSE(t.IsSet());
    t.SetDate(1980, 1, 6);
    EXPECT_TRUE(t.IsSet());
    // Days count from 1 January of year 1 as day 1, which puts the start of GPS time at 722820.
    EXPECT_EQ(t.GetDayNumber(), 722820);
    EXPECT_EQ(t.GetGPSWeek(), 0);
    EXPECT_EQ(t.GetGPSSeconds(), 0.0L);
}

TEST(nTime, DayNumbers)
{
    struct Case {
        // Day 1461 is 3 * 365 + 366, the last day of leap year 4. A doy of 0 means the day of year
        // is not checked for that row.
        int n, year, doy;
    } cases[] = {{1, 1, 1}, {365, 1, 365}, {1461, 4, 366}, {1185840, 3247, 0}};
    for (const auto& c : cases) {
        nTime t;
        t.SetDayNumber(c.n);
        EXPECT_EQ(t.GetYear(), c.year) << c.n;
        if (c.doy) {
            EXPECT_EQ(t.GetDayOfYear(), c.doy) << c.n;
        }
        EXPECT_EQ(t.GetDayNumber(), c.n);
    }
    nTime t;
    EXPECT_EQ(codeOf([&] { t.SetDayNumber(1185841); }), 2);
    EXPECT_FALSE(t.IsSet());
}

TEST(nTime, GpsWeekBoundaries)
{
    nTime t;
    // The last half second of a week: 604799.5 - 6 * 86400 = 86399.5 seconds into the seventh day.
    // Week 1024 modulo 1024 is 0.
    t.SetGPSTime(1024, 604799.5);
    EXPECT_EQ(t.GetYear(), 1999);
    EXPECT_EQ(t.GetMonth(), 8);
    EXPECT_EQ(t.GetDayOfMonth(), 28);
    EXPECT_DOUBLE_EQ(t.GetSecondsOfDay(), 86399.5);
    EXPECT_EQ(t.GetGPSWeekMod1024(), 0);
    // The seconds range is half open, so 604800 is refused instead of carried into the next week.
    EXPECT_EQ(codeOf([&] { t.SetGPSTime(1024, 604800.0); }), 11);
    EXPECT_EQ(t.GetYear(), 1999);  // unchanged
}

TEST(nTime, RolloverAgainstPreviousTime)
{
    nTime t;
    t.SetGPSTime(1030, 100.0);
    // With -1 the period comes from the time already held: 1030 is 1024 + 6, so week 6 resolves to
    // 1030 again. An unset time has no period to follow and keeps 6, while an explicit period of 2
    // gives 2 * 1024 + 6 = 2054.
    t.SetGPSTimeRollover(6, 200.0, -1);
    EXPECT_EQ(t.GetGPSWeek(), 1030);
    nTime fresh;
    fresh.SetGPSTimeRollover(6, 200.0, -1);
    EXPECT_EQ(fresh.GetGPSWeek(), 6);
    nTime explicitPeriod;
    explicitPeriod.SetGPSTimeRollover(6, 200.0, 2);
    EXPECT_EQ(explicitPeriod.GetGPSWeek(), 2054);
}

TEST(nTime, TenBitWeekNearAReference)
{
    nTime ref;
    ref.SetDate(2026, 12, 14);  // week 2447
    // Candidates for a 10-bit week lie 1024 apart. For 502 they include 1526 and 2550, on either
    // side of the reference: notAfter rules out the later one, and without it the closer one wins.
    struct Case {
        int week10;
        bool notAfter;
        int want;
    } cases[] = {
        {502, true, 1526},   // 2009: the candidate after today is 2028
        {400, true, 2448},   // exactly today
        {399, false, 2447},  // nearest
        {502, false, 2550},  // nearest is the later period
    };
    for (const auto& c : cases) {
        nTime t;
        t.SetGPSTimeNear(c.week10, 0.0, ref, c.notAfter);
        EXPECT_EQ(t.GetGPSWeek(), c.want) << c.week10;
    }
}

TEST(nTime, GlonassDay)
{
    nTime t;
    t.SetDate(2009, 6, 1);
    struct Case {
        int n, y, m, d;
    } cases[] = {{1, 2008, 1, 1}, {366, 2008, 12, 31}, {367, 2009, 1, 1}, {1461, 2011, 12, 31}};
    for (const auto& c : cases) {
        // Copied so that every row starts from the 2009 date, which selects the years 2008 to
        // 2011.
        nTime g = t;
        g.SetGlonassDay(c.n);
        EXPECT_EQ(g.GetYear(), c.y);
        EXPECT_EQ(g.GetMonth(), c.m);
        EXPECT_EQ(g.GetDayOfMonth(), c.d);
    }
    EXPECT_EQ(codeOf([&] { t.SetGlonassDay(1462); }), 10);
    EXPECT_EQ(codeOf([&] { t.SetGlonassDay(0); }), 10);
    nTime unset;
    // Without a date there is nothing to select the four years from, so even a valid day number is
    // refused.
    EXPECT_EQ(codeOf([&] { unset.SetGlonassDay(1); }), 16);
}

TEST(nTime, SetterChecks)
{
    nTime t;
    EXPECT_EQ(codeOf([&] { t.SetTimeOfDay(23, 59, 59.999); }), -1);
    EXPECT_EQ(codeOf([&] { t.SetTimeOfDay(24, 0, 0); }), 3);
    EXPECT_EQ(codeOf([&] { t.SetTimeOfDay(1, 60, 0); }), 4);
    EXPECT_EQ(codeOf([&] { t.SetTimeOfDay(1, 1, 60.0); }), 5);
    EXPECT_EQ(codeOf([&] { t.SetDate(0, 1, 1); }), 0);
    EXPECT_EQ(codeOf([&] { t.SetDate(2001, 13, 1); }), 1);
    EXPECT_EQ(codeOf([&] { t.SetDate(2001, 2, 29); }), 2);
    EXPECT_EQ(codeOf([&] { t.SetSecondsOfDay(86400); }), 12);
    EXPECT_EQ(codeOf([&] { t.SetDayOfYear(367); }), 6);
    try {
        t.SetSecondsOfDay(90000.7);
    } catch (const nTimeSetExcept& e) {
        // The message shows the seconds cut to a whole number, 90000.7 becoming 90000.
        EXPECT_EQ(e.Message(), "day seconds of 90000");
    }
}

TEST(nTime, AddAndSubtractAcrossYears)
{
    nTime t;
    t.SetDate(2001, 12, 31);
    t.AddSeconds(86400);
    EXPECT_EQ(t.GetYear(), 2002);
    EXPECT_EQ(t.GetDayOfYear(), 1);
    t.SubtractSeconds(1);
    EXPECT_EQ(t.GetYear(), 2001);
    EXPECT_EQ(t.GetDayOfYear(), 365);
    EXPECT_DOUBLE_EQ(t.GetSecondsOfDay(), 86399.0);
    nTime a = t;
    // Going back 400 days crosses a year boundary, and the difference must still come out in plain
    // seconds.
    a.AddSeconds(-86400.0 * 400);
    EXPECT_DOUBLE_EQ(t - a, 86400.0 * 400);
}

TEST(nTime, SecondsOfWeekKeepsTheWeek)
{
    nTime t;
    t.SetGPSTime(1526, 300000.0);
    t.SetSecondsOfWeek(10.0);
    EXPECT_EQ(t.GetGPSWeek(), 1526);
    EXPECT_DOUBLE_EQ(t.GetGPSSecondsOfWeek(), 10.0);
}

}  // namespace
