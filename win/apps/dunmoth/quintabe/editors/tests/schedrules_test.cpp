// The rules of a receiver schedule: overlaps, configurations, session
// length, weekdays across midnight, row letters.

#include "win/apps/dunmoth/quintabe/editors/schedrules.h"

#include <gtest/gtest.h>

#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

// Builds a time from 6000 ticks a minute; hours may reach 24, which lands on the next day.
GPSTEMPS At(int hours, int minutes = 0) { return GPSTEMPS(0, (hours * 60 + minutes) * 6000); }

// Index 0 is Sunday, the same order as the weekday bytes in the schedule file.
constexpr VWeekdays kSunday{1, 0, 0, 0, 0, 0, 0};
constexpr VWeekdays kMonday{0, 1, 0, 0, 0, 0, 0};
constexpr VWeekdays kTuesday{0, 0, 1, 0, 0, 0, 0};
constexpr VWeekdays kSaturday{0, 0, 0, 0, 0, 0, 1};

// A stop earlier than its start means the session runs into the next day, so Sunday 23:00 to 10:30
// collides with Monday's 10:00 session while a stop at 09:00 does not. Touching ends count as an
// overlap: 09:00 to 10:00 conflicts with a start at 10:00.
TEST(ScheduleOverlap, ComparesEverySessionWithEveryOtherOnEachDay) {
    const VSessionTiming ten{At(10), At(11), kMonday}, twelve{At(12), At(13), kMonday};
    struct Case {
        const char* what;
        VSessionTiming added;
        bool overlaps;
    } cases[] = {
        {"between the two", {At(11, 30), At(11, 45), kMonday}, false},
        {"around both", {At(9), At(14), kMonday}, true},
        {"inside the first", {At(10, 15), At(10, 45), kMonday}, true},
        {"ending as the first starts", {At(9), At(10), kMonday}, true},
        {"the same hours on Tuesday", {At(10), At(11), kTuesday}, false},
        {"Sunday night into Monday's first", {At(23), At(10, 30), kSunday}, true},
        {"Sunday night into Monday morning", {At(23), At(9), kSunday}, false},
        {"Saturday night into Sunday's session", {At(23), At(1), kSaturday}, false},
    };
    // The base pair is free of overlap by itself, so a true result below can only come from the
    // added session.
    EXPECT_FALSE(boSessionsOverlap({ten, twelve}));
    for (const Case& c : cases)
        EXPECT_EQ(boSessionsOverlap({ten, twelve, c.added}), c.overlaps) << c.what;
    // Saturday's night runs on into Sunday, the start of the week.
    EXPECT_TRUE(boSessionsOverlap({{At(23), At(2), kSaturday}, {At(1), At(3), kSunday}}));
    // A stop read from a file one day on (a session passing midnight).
    EXPECT_TRUE(boSessionsOverlap({{At(22), At(2) + kTicksPerDay, kMonday}, {At(1), At(3), kTuesday}}));
    EXPECT_FALSE(boSessionsOverlap({}));
}

// The limit counts distinct names, not sessions, so repeating "G0" is free and the eleventh
// different name is the first to fail.
TEST(ScheduleGroups, AtMostTenConfigurations) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("G" + std::to_string(i));
    names.push_back("G0");  // eleven sessions, ten configurations
    EXPECT_FALSE(boTooManyGroups(names));
    names.push_back("G10");
    EXPECT_TRUE(boTooManyGroups(names));
    EXPECT_FALSE(boTooManyGroups({"a", "b"}));
}

TEST(SessionTimes, StopAfterStartByFiveMinutes) {
    EXPECT_EQ(uCheckSessionTimes(At(10), At(10, 5)), 0u);
    EXPECT_EQ(uCheckSessionTimes(At(10), At(10, 4)), kTextSessionTooShort);
    // Equal times count as too short; the other message is kept for a stop that lies before the
    // start.
    EXPECT_EQ(uCheckSessionTimes(At(10), At(10)), kTextSessionTooShort);
    EXPECT_EQ(uCheckSessionTimes(At(10), At(9)), kTextStartAfterStop);
}

TEST(Weekdays, ShiftAcrossMidnightAndShowAsLetters) {
    const VWeekdays sundayMonday{1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(vShiftWeekdays(sundayMonday, -1), (VWeekdays{1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(vShiftWeekdays(kSaturday, 1), kSunday);
    EXPECT_EQ(sWeekdayLetters({1, 1, 1, 1, 1, 1, 1}), "UMTWRFS");
    // The letters follow the stored order, not the calendar: Sunday moved back gives "S" and
    // Monday moved back gives "U", hence "SU".
    EXPECT_EQ(sWeekdayLetters(sundayMonday, -1), "SU");
    EXPECT_EQ(sWeekdayLetters(kSaturday, 1), "U");

    // Local 01:00 Monday two hours east of UTC is Sunday 23:00 UTC, shown again as Monday.
    const int32_t offset = iLocalOffsetTicks(2, false);
    EXPECT_EQ(offset, 2 * 3600 * 100);
    // One hour minus two leaves a negative time, and that sign is how iDayShift knows to return
    // -1.
    const GPSTEMPS utcStart = At(1) - offset;
    EXPECT_EQ(iDayShift(utcStart), -1);
    const VWeekdays stored = vShiftWeekdays(kMonday, iDayShift(utcStart));
    EXPECT_EQ(stored, kSunday);
    const GPSTEMPS storedStart = At(23);
    // Stored as 23:00, the start plus two hours is 25:00, one day on, so Sunday is shown as Monday
    // and the round trip closes.
    EXPECT_EQ(sWeekdayLetters(stored, iDayShift(storedStart + offset)), "M");

    EXPECT_EQ(iDayShift(At(23, 59)), 0);
    EXPECT_EQ(iDayShift(At(24)), 1);
    // The true flag adds one hour: 5.5 hours are 330 minutes, plus 60 makes 390.
    EXPECT_EQ(iLocalOffsetTicks(5.5, true), 390 * 6000);
    EXPECT_EQ(iLocalOffsetTicks(-3.5, false), -210 * 6000);
}

TEST(TimeOfDay, ShownAndReadWithTheLocalOffset) {
    const int32_t two = iLocalOffsetTicks(2, false);
    EXPECT_EQ(sTimeOfDayText(At(23), 0), "23:00");
    EXPECT_EQ(sTimeOfDayText(At(23), two), "01:00");
    EXPECT_EQ(sTimeOfDayText(At(2) + kTicksPerDay, 0), "02:00");
    // The text wraps in both directions: 00:30 less two hours is -1:30 and shows as 22:30, just as
    // 25:00 shows as 01:00.
    EXPECT_EQ(sTimeOfDayText(At(0, 30), -two), "22:30");

    GPSTEMPS t;
    ASSERT_TRUE(boReadTimeOfDay("01:00", two, t));
    // The value read is not wrapped into the day. It stays at minus one hour, so the caller can
    // still derive the day shift from it.
    EXPECT_EQ(t.Ticks(), At(1).Ticks() - two);
    ASSERT_TRUE(boReadTimeOfDay("7:05", 0, t));
    EXPECT_EQ(t, At(7, 5));
    for (const char* bad : {"", "24:00", "12:60", "12", "ab:cd", "12:30x"})
        EXPECT_FALSE(boReadTimeOfDay(bad, 0, t)) << bad;
}

}  // namespace
