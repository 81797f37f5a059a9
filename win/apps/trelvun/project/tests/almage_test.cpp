// The almanac age across the 10-bit week rollovers.

#include <gtest/gtest.h>

#include "win/apps/trelvun/project/almage.h"

namespace {

// Builds an almanac with a single record, so its reference time is the one the age must be counted
// from.
VAlmanac AlmanacOfWeek(int16_t week, int32_t timeOfWeek, unsigned short slot = 1) {
    VAlmanac a;
    VAlmanacStruct r;
    r.PRN = slot;
    r.sqrtA = 5153.6f;
    r.reference = GPSTEMPS(week, timeOfWeek);
    a.SetRecord(r);
    return a;
}

TEST(AlmanacAge, SignedDaysWithRolloverResolved) {
    const GPSTEMPS now(2400, 2 * kTicksPerDay);
    struct Case {
        const char* name;
        int16_t week;
        int32_t timeOfWeek;
        int days;
    };
    // Ten-bit weeks repeat every 1024 weeks, and 2048 is two such periods: week 2398 - 2048 = 350
    // must be taken as 2398, two weeks before now, which gives 14 days. Week 353 stands for 2401
    // and gives -7, so the nearest period may also lie ahead of now.
    const Case cases[] = {
        {"same day", 2400, 2 * kTicksPerDay, 0},
        {"five weeks", 2395, 2 * kTicksPerDay, 35},
        {"a day short of a week", 2399, 3 * kTicksPerDay, 6},
        {"ten-bit week of the same period", 2400 - 2048, 2 * kTicksPerDay, 0},
        {"ten-bit week two weeks back", 2398 - 2048, 2 * kTicksPerDay, 14},
        {"issued a week ahead", 2401, 2 * kTicksPerDay, -7},
        {"ten-bit week a week ahead", 2401 - 2048, 2 * kTicksPerDay, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(iAlmanacAgeDays(AlmanacOfWeek(c.week, c.timeOfWeek), now), c.days);
    }
}

// The GPS record is ten weeks old, 70 days. The GLONASS record is one week old, so an age of 7
// would mean that it had been taken as the reference.
TEST(AlmanacAge, FirstGpsRecordWithAWeekIsTheReference) {
    const GPSTEMPS now(2400, 0);
    VAlmanac a = AlmanacOfWeek(2390, 0, 5);
    VAlmanacStruct glonass;
    glonass.gloNumber = 40;
    glonass.PRN = 40;
    glonass.reference = GPSTEMPS(2399, 0);
    a.SetRecord(glonass);
    EXPECT_EQ(iAlmanacAgeDays(a, now), 70);
    // No record at all: the reference is week 0, so any real time is very old.
    EXPECT_GT(iAlmanacAgeDays(VAlmanac(), now), kAlmanacAgeWarningDays);
}

}  // namespace
