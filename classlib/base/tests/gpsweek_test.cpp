#include "classlib/base/gpsweek.h"

#include <gtest/gtest.h>

namespace {

TEST(GpsWeekRule, NearestNotAfterAndTheRule) {
    struct Case {
        int week10, reference, today, want;
    };
    const Case cases[] = {
        // A reference from the input or the span: the nearest period.
        {1023, 1030, 2449, 1023},  // just before the 1999 rollover
        {0, 1020, 2449, 1024},     // just after it, seen from before
        {2, 2040, 2449, 2050},     // after the 2019 rollover
        {502, 2040, 2449, 2550},   // the later period is nearer, even past today
        {1000, 5, 2449, 1000},     // never before week 0
        {0, 512, 2449, 1024},      // half a period away: the later one
        // No reference: the latest period not after today plus a few weeks.
        {862, gpsweek::kNoReference, 2449, 1886},  // a 2016 file, not 2035
        {403, gpsweek::kNoReference, 2449, 2451},  // issued for the coming weeks
        {460, gpsweek::kNoReference, 2449, 1484},  // eight years ahead is no almanac
        {15, gpsweek::kNoReference, 2449, 2063},
        {7, gpsweek::kNoReference, 3, 7},          // the first period
    };
    for (const Case& c : cases)
        EXPECT_EQ(gpsweek::Resolve(c.week10, c.reference, c.today), c.want)
            << c.week10 << " reference " << c.reference << " today " << c.today;
    EXPECT_EQ(gpsweek::NotAfter(400, 2448), 2448);
    EXPECT_EQ(gpsweek::NotAfter(401, 2448), 1425);
    EXPECT_TRUE(gpsweek::IsTenBit(1023));
    EXPECT_FALSE(gpsweek::IsTenBit(1024));
    EXPECT_FALSE(gpsweek::IsTenBit(-1));
}

// An ephemeris' reference time (toe) taken in the week of the time it was
// sent, and a first observation in the week of its ephemeris.
TEST(GpsWeekRule, WeekNearCrossesTheStartOfAWeek) {
    struct Case {
        int week;
        double reference, seconds;
        int want;
    };
    const Case cases[] = {
        {1525, 7200, 14400, 1525},       // same week
        {1525, 597600, 3600, 1526},      // sent late Saturday, toe early next week
        {1525, 3600, 601200, 1524},      // sent early Sunday, toe late last week
        {1525, 0, 302400, 1525},         // exactly half a week: same week
        {1525, 0, 302401, 1524},
        {0, 0, 600000, 0},               // never before week 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(gpsweek::WeekNear(c.week, c.reference, c.seconds), c.want)
            << c.week << " " << c.reference << " " << c.seconds;
}

}  // namespace
