#include "indep/convert/gpstemps.h"

#include <gtest/gtest.h>

#include "classlib/base/gpsweek.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "platform/os/clock.h"

namespace {

TEST(GPSTempsTest, NormaliseCarriesWholeWeeksInOneStep) {
    struct Case {
        int16_t week;
        int32_t tow;
        int16_t week2;
        int32_t tow2;
    } cases[] = {
        {1500, 0, 1500, 0},
        {1500, 60480000, 1501, 0},
        {1500, -1, 1499, 60479999},
        {1500, 2'000'000'000, 1533, 2'000'000'000 - 33 * 60480000},
        {1500, -2'000'000'000, 1466, 34 * 60480000 - 2'000'000'000},
    };
    for (const Case& c : cases) {
        GPSTEMPS t(c.week, c.tow);
        t.Normalize();
        EXPECT_EQ(t.GetWeek(), c.week2) << c.week << "," << c.tow;
        EXPECT_EQ(t.GetTimeOfWeek(), c.tow2) << c.week << "," << c.tow;
    }
    GPSTEMPS set;
    set.Set(1500, 60480000 + 5);
    EXPECT_EQ(set, GPSTEMPS(1501, 5));
}

TEST(GPSTempsTest, OrderIsPlainTimeOrderAcrossRollovers) {
    // Weeks are full weeks: week 1000 is in 1999, before week 1500.
    EXPECT_TRUE(GPSTEMPS(1000, 100) < GPSTEMPS(1500, 0));
    EXPECT_TRUE(GPSTEMPS(1000, 0) < GPSTEMPS(1500, 0));
    EXPECT_TRUE(GPSTEMPS(1023, 60479999) < GPSTEMPS(1024, 0));
    EXPECT_TRUE(GPSTEMPS(2047, 60479999) < GPSTEMPS(2048, 0));
    // Equal instants written differently are equal, never both > each other.
    EXPECT_EQ(GPSTEMPS(1, 0), GPSTEMPS(0, 60480000));
    EXPECT_FALSE(GPSTEMPS(0, 100) > GPSTEMPS(1024, 100));
    EXPECT_TRUE(GPSTEMPS(0, 100) < GPSTEMPS(1024, 100));

    std::vector<GPSTEMPS> times = {{2048, 5}, {1023, 7}, {0, 100}, {1024, 0}, {1000, 0}, {2047, 60479999}, {0, 0}};
    std::sort(times.begin(), times.end());
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end(),
                               [](const GPSTEMPS& a, const GPSTEMPS& b) { return a.GetSeconds() < b.GetSeconds(); }));
    for (const GPSTEMPS& a : times)
        for (const GPSTEMPS& b : times) {
            EXPECT_FALSE(a < b && b < a);
            EXPECT_EQ(a <= b, !(b < a));
            EXPECT_EQ(a == b, !(a < b) && !(b < a));
        }
}

TEST(GPSTempsTest, SecondsUseTheStoredWeek) {
    EXPECT_EQ(GPSTEMPS(0, 0).GetSeconds(), 0.0L);
    EXPECT_EQ(GPSTEMPS(1, 0).GetSeconds(), 604800.0L);
    EXPECT_EQ(GPSTEMPS(1024, 0).GetSeconds(), 1024.0L * 604800);
    EXPECT_EQ(GPSTEMPS(2100, 150).GetSeconds(), 2100.0L * 604800 + 1.5L);

    struct Case {
        double seconds;
        GPSTEMPS expected;
    } cases[] = {{604800.004, {1, 0}}, {604799.996, {1, 0}}, {1.234, {0, 123}}, {1024.0 * 604800 + 0.005, {1024, 1}}};
    for (const Case& c : cases) {
        GPSTEMPS t;
        t.SetSeconds(c.seconds);
        EXPECT_EQ(t.GetWeek(), c.expected.GetWeek()) << c.seconds;
        EXPECT_EQ(t.GetTimeOfWeek(), c.expected.GetTimeOfWeek()) << c.seconds;
    }
}

TEST(GPSTempsTest, ArithmeticAndDayParts) {
    GPSTEMPS t(1500, 60479900);
    EXPECT_EQ(t + 200, GPSTEMPS(1501, 100));
    EXPECT_EQ(GPSTEMPS(1500, 50) - 100, GPSTEMPS(1499, 60479950));
    EXPECT_EQ(GPSTEMPS(3, 100) - GPSTEMPS(1, 200), GPSTEMPS(1, 60479900));
    EXPECT_EQ(GPSTEMPS(3, 100) + GPSTEMPS(1, 60479950), GPSTEMPS(5, 50));
    GPSTEMPS negative = kNullGPSTime - GPSTEMPS(1, 360000);
    EXPECT_TRUE(negative < kNullGPSTime);
    EXPECT_EQ(negative.Abs(), GPSTEMPS(1, 360000));
    EXPECT_EQ(GPSTEMPS(7, 360000).Abs(), GPSTEMPS(7, 360000));
    GPSTEMPS noonMonday(900, 8640000 + 4320000);
    EXPECT_EQ(noonMonday.GetDay(), GPSTEMPS(900, 8640000));
    EXPECT_EQ(noonMonday.GetTimeOfDay(), GPSTEMPS(0, 4320000));
}

TEST(GPSTempsTest, BinaryFormIsSixLittleEndianBytes) {
    std::ostringstream out;
    out << GPSTEMPS(1042, 51840000);
    EXPECT_EQ(out.str(), std::string("\x12\x04\x00\x04\x17\x03", 6));
    std::istringstream in(out.str());
    GPSTEMPS back;
    in >> back;
    EXPECT_EQ(back, GPSTEMPS(1042, 51840000));
    std::istringstream shortInput(std::string("\x12\x04\x00", 3));
    GPSTEMPS untouched(5, 5);
    shortInput >> untouched;
    EXPECT_TRUE(shortInput.fail());
    EXPECT_EQ(untouched, GPSTEMPS(5, 5));
}

TEST(GPSTempsTest, TenBitWeekResolvesNearReference) {
    struct Case {
        int week10, reference, expected;
    } cases[] = {
        {1023, 1030, 1023},  // just before the 1999 rollover
        {0, 1020, 1024},     // just after it, seen from before
        {1023, 2050, 2047},  // just before the 2019 rollover
        {2, 2040, 2050},     // after the 2019 rollover: not 1026
        {127, 2300, 2175},   // the current era
        {127, 1100, 1151},   // the 1999-2019 era
        {5, 10, 5},          // the first era
    };
    for (const Case& c : cases)
        EXPECT_EQ(gpsweek::Nearest(c.week10, c.reference), c.expected) << c.week10 << " near " << c.reference;
}

TEST(GPSTempsTest, CurrentTimeIsTheClocksUTCPlusLeapSeconds) {
    // 2019-04-07 00:00:00 UTC, the start of week 2048 less 18 leap seconds.
    os::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1554595200)));
    os::Clock* previous = os::SetClock(&clock);
    GPSTEMPS now;
    now.SetCurrentTime();
    EXPECT_EQ(now, GPSTEMPS(2048, 1800));
    clock.Advance(std::chrono::milliseconds(1234));
    now.SetCurrentTime();
    EXPECT_EQ(now, GPSTEMPS(2048, 1923));
    EXPECT_EQ(iCurrentGPSWeek(), 2048);
    EXPECT_EQ(gpsweek::Nearest(1, iCurrentGPSWeek()), 2049);
    os::SetClock(previous);
}

TEST(GPSIntervalTest, OrderedEndsAndIntersection) {
    GPSINTERVAL a(GPSTEMPS(10, 0), GPSTEMPS(5, 0));
    EXPECT_EQ(a.begin, GPSTEMPS(5, 0));
    EXPECT_EQ(a.end, GPSTEMPS(10, 0));
    GPSINTERVAL b(GPSTEMPS(8, 0), GPSTEMPS(20, 0));
    GPSINTERVAL both = GPSINTERVAL::Intersection(a, b);
    EXPECT_EQ(both, GPSINTERVAL(GPSTEMPS(8, 0), GPSTEMPS(10, 0)));
    EXPECT_TRUE(GPSINTERVAL::Intersects(a, b));
    GPSINTERVAL disjoint(GPSTEMPS(11, 0), GPSTEMPS(12, 0));
    EXPECT_FALSE(GPSINTERVAL::Intersection(a, disjoint).IsValid());
    EXPECT_FALSE(GPSINTERVAL::Intersects(a, disjoint));
    EXPECT_TRUE(a.Contains(GPSINTERVAL(GPSTEMPS(6, 0), GPSTEMPS(10, 0))));
    EXPECT_FALSE(a.Contains(b));
    EXPECT_NE(a, b);
}

}  // namespace
