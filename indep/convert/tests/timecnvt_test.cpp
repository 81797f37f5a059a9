/*
 * Checks the calendar, GPS and text conversions against worked dates, one tick being a hundredth
 * of a second. The fixture tests pin the leap seconds to zero, so their expected values are plain
 * day arithmetic; the UTCCalendarTest cases run on the leap-second table. The pinned count is
 * shared state, so it is dropped again after each fixture test; otherwise the table tests would
 * see zero.
 */
#include "indep/convert/timecnvt.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "indep/convert/leapsec.h"
#include "indep/except/vxbase.h"

namespace {

// The weekday stays 0, which does no harm because the conversions from a date do not read it.
GREGORIANDATE date(int y, int m, int d) {
    GREGORIANDATE g;
    g.year = y;
    g.month = static_cast<uint8_t>(m);
    g.day = static_cast<uint8_t>(d);
    return g;
}

// The examples count calendar dates on the GPS scale (no leap seconds).
class GPSScaleCalendar : public ::testing::Test {
protected:
    void SetUp() override { vSetFixedLeapSeconds(0); }
    void TearDown() override { vSetFixedLeapSeconds(std::nullopt); }
};

// 2000-01-01 is 7300 days after day 2444245, that is 1042 weeks and 6 days, so the time of week is
// 6 * 8640000 = 51840000. 1980-01-05 lies one day before the epoch and must give week -1 with a
// Saturday, not week 0 with a negative time.
TEST_F(GPSScaleCalendar, DatesToGPSTime) {
    struct Case {
        int y, m, d;
        int32_t julianDay;
        int16_t week;
        int32_t tow;
    } cases[] = {
        {1980, 1, 6, 2444245, 0, 0},
        {2000, 1, 1, 2451545, 1042, 51840000},
        {1999, 8, 22, 2451413, 1024, 0},
        {1999, 8, 21, 2451412, 1023, 51840000},
        {2019, 4, 7, 2458581, 2048, 0},
        {1980, 1, 5, 2444244, -1, 51840000},
    };
    for (const Case& c : cases) {
        JULIANDATE j;
        vGregorianToJulian(date(c.y, c.m, c.d), &j);
        EXPECT_EQ(j.day, c.julianDay) << c.y << "-" << c.m << "-" << c.d;
        GPSTEMPS t;
        vGregorianToGPS(date(c.y, c.m, c.d), &t);
        EXPECT_EQ(t, GPSTEMPS(c.week, c.tow)) << c.y << "-" << c.m << "-" << c.d;
        GREGORIANDATE back;
        vGPSToGregorian(t, &back);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
    }
}

TEST_F(GPSScaleCalendar, JulianDayToGregorianWithWeekday) {
    GREGORIANDATE g;
    long timeOfDay = -1;
    vJulianToGregorian(JULIANDATE{2444245, 123}, &g, &timeOfDay);
    EXPECT_EQ(g.year, 1980);
    EXPECT_EQ(g.month, 1);
    EXPECT_EQ(g.day, 6);
    EXPECT_EQ(g.weekday, 6);  // Sunday
    EXPECT_EQ(timeOfDay, 123);
    // The day number leaves 6 when divided by 7; the GPS count starts at Sunday, so this becomes
    // (6 + 1) % 7 = 0.
    EXPECT_EQ(iGPSWeekday(2444245), 0);
    EXPECT_TRUE(boIsLeapYear(2000));
    EXPECT_FALSE(boIsLeapYear(1900));
    EXPECT_TRUE(boIsLeapYear(2024));
    EXPECT_FALSE(boIsLeapYear(2023));
}

TEST_F(GPSScaleCalendar, AWholeDayOfTicksCarries) {
    GPSTEMPS t;
    vJulianToGPS(JULIANDATE{2451545, 8640000}, &t);
    // The conversion carries into week 1043, time 0. The expected value spells that instant as
    // week 1042 plus 60480000 ticks, a full week, so the check also relies on GPSTEMPS treating
    // both as equal.
    EXPECT_EQ(t, GPSTEMPS(1042, 51840000 + 8640000));
    vGregorianTimeToGPS(date(2000, 1, 1), 24, 0, 0, 0, &t);
    EXPECT_EQ(t, GPSTEMPS(1042, 51840000 + 8640000));
    // Saturday 24:00 is the next week's Sunday.
    vGregorianTimeToGPS(date(1999, 8, 21), 24, 0, 0, 0, &t);
    EXPECT_EQ(t, GPSTEMPS(1024, 0));

    JULIANDATE j;
    // The fraction is about 8639999.999 ticks, which rounds up to a full day and must carry into
    // the day number.
    vRealToJulian(&j, 2451545.9999999999L);
    EXPECT_EQ(j, (JULIANDATE{2451546, 0}));
    vRealToJulian(&j, 2451545.5L);
    EXPECT_EQ(j, (JULIANDATE{2451545, 4320000}));
    EXPECT_EQ(dJulianToReal(j), 2451545.5L);

    JULIANDATE sum{10, 8000000};
    vAddJulian(&sum, JULIANDATE{1, 640000});
    EXPECT_EQ(sum, (JULIANDATE{12, 0}));
    // 0 - 1 ticks borrows a day: 12 - 1 - 1 = 10, with 8639999 ticks left.
    vSubtractJulian(&sum, JULIANDATE{1, 1});
    EXPECT_EQ(sum, (JULIANDATE{10, 8639999}));
}

TEST_F(GPSScaleCalendar, GPSToJulianAndSecondForms) {
    JULIANDATE j;
    vGPSToJulian(GPSTEMPS(1042, 51840000 + 4529678), &j);
    EXPECT_EQ(j, (JULIANDATE{2451545, 4529678}));
    vWeekSecondsToJulian(&j, 1042, 518400.5);
    EXPECT_EQ(j, (JULIANDATE{2451545, 50}));
    vGPSSecondsToJulian(&j, 1042.0 * 604800 + 518400 + 86400);
    EXPECT_EQ(j, (JULIANDATE{2451546, 0}));
    EXPECT_EQ(dJulianToGPSSeconds(JULIANDATE{2451545, 50}), 1042.0L * 604800 + 518400.5L);
    EXPECT_EQ(dJulianToSecondsOfWeek(JULIANDATE{2451545, 50}), 518400.5L);
    EXPECT_EQ(iJulianToGPSWeek(JULIANDATE{2451545, 0}), 1042);
    EXPECT_THROW(vWeekSecondsToJulian(&j, 1042, 604800.1), VXAssert);
    EXPECT_THROW(vWeekSecondsToJulian(&j, 1042, -0.001), VXAssert);
}

TEST_F(GPSScaleCalendar, Texts) {
    char out[32];
    JULIANDATE j{2451545, 4529678};
    struct Case {
        int decimals;
        const char* text;
    } cases[] = {{2, "12:34:56.78"}, {0, "12:34:56"}, {1, "12:34:56.7"}, {3, "12:34:56.780"}};
    // Decimals are cut, not rounded: .78 shows as .7 with one decimal and disappears with none.
    for (const Case& c : cases)
        EXPECT_STREQ(lpszJulianTimeText(j, out, sizeof out, c.decimals), c.text) << c.decimals;
    EXPECT_STREQ(lpszJulianTimeText(JULIANDATE{0, 500}, out, sizeof out, 2), "00:00:05.00");
    EXPECT_STREQ(lpszJulianDateText(j, out, sizeof out), "2000/01/01");
    EXPECT_STREQ(lpszJulianDateTimeText(j, out, sizeof out, 2), "2000/01/01 12:34:56.78");
    EXPECT_THROW(lpszJulianTimeText(j, out, sizeof out, -1), VXAssert);
    char tiny[8];
    EXPECT_THROW(lpszJulianDateText(j, tiny, sizeof tiny), VXAssert);

    // One week and 360000 ticks are 168 + 1 hours. The text has 10 characters, so the 9-byte
    // buffer further down must be refused.
    vFormatElapsedTime(kNullGPSTime - GPSTEMPS(1, 360000), out, sizeof out);
    EXPECT_STREQ(out, "-169:00:00");
    vFormatElapsedTime(GPSTEMPS(0, 6100), out, sizeof out);
    EXPECT_STREQ(out, "00:01:01");
    char small[9];
    EXPECT_THROW(vFormatElapsedTime(kNullGPSTime - GPSTEMPS(1, 360000), small, sizeof small), VXAssert);
}

TEST_F(GPSScaleCalendar, TextReaders) {
    struct Case {
        const char* text;
        int fields;
        unsigned long ticks;
    } cases[] = {
        {"12:34:56.78", 3, 4529678}, {"12:34", 2, 4524000},  {"12", 1, 4320000},
        {"", 0, 0},                  {"25:00:00", 3, 9000000}, {"0:0:0.29", 3, 29},
    };
    // 0.29 * 100 falls just under 29 in a double, so that case fails if the reader truncates
    // without its small offset. The preset 99 shows that an empty text still writes 0.
    for (const Case& c : cases) {
        unsigned long ticks = 99;
        EXPECT_EQ(iTimeTextToTicks(c.text, &ticks), c.fields) << c.text;
        EXPECT_EQ(ticks, c.ticks) << c.text;
    }
    JULIANDATE j;
    vDateTimeTextToJulian(&j, "2009/10/08 12:34:56");
    EXPECT_EQ(j, (JULIANDATE{lJulianDayNumber(2009, 10, 8), 4529600}));
    // A missing day stays 0 and is passed on as day 0 rather than rejected.
    vDateTextToJulian(&j, "2009/10");
    EXPECT_EQ(j.day, lJulianDayNumber(2009, 10, 0));
    EXPECT_THROW(vDateTimeTextToJulian(&j, "2009/10/08"), VXAssert);
    EXPECT_THROW(vDateAndTimeTextToJulian(&j, "", "12:00"), VXAssert);
    EXPECT_THROW(vGregorianToJulian(date(2000, 1, 1), nullptr), VXInvalidPtr);
}

TEST_F(GPSScaleCalendar, JulianBinaryFormIsGPSTime) {
    std::ostringstream out;
    vWriteJulian(out, JULIANDATE{2451545, 0});
    std::ostringstream expected;
    expected << GPSTEMPS(1042, 51840000);
    EXPECT_EQ(out.str(), expected.str());
    std::istringstream in(out.str());
    JULIANDATE back;
    vReadJulian(in, &back);
    EXPECT_EQ(back, (JULIANDATE{2451545, 0}));
}

TEST(UTCCalendarTest, LeapSecondsFromTheTable) {
    GPSTEMPS t;
    // 13 leap seconds are in force on this date, hence the extra 1300 ticks.
    vGregorianToGPS(date(2000, 1, 1), &t);
    EXPECT_EQ(t, GPSTEMPS(1042, 51840000 + 1300));
    vGregorianToGPS(date(1980, 1, 6), &t);
    EXPECT_EQ(t, GPSTEMPS(0, 0));
    // 23:59:59 still has 17 leap seconds and the next midnight 18, so the gap is one ordinary
    // second plus the inserted one.
    vGregorianTimeToGPS(date(2016, 12, 31), 23, 59, 59, 0, &t);
    GPSTEMPS after;
    vGregorianToGPS(date(2017, 1, 1), &after);
    EXPECT_EQ(after - t, GPSTEMPS(0, 200));  // the leap second lies between them
    JULIANDATE j;
    vGPSToJulian(after, &j);
    EXPECT_EQ(j, (JULIANDATE{lJulianDayNumber(2017, 1, 1), 0}));
    EXPECT_EQ(iLeapSecondsAtGPS(after), 18);
    EXPECT_EQ(iLeapSecondsAtGPS(after - 100), 17);
}

TEST(UTCCalendarTest, TableCanBeExtended) {
    // The new count must hold from midnight of its date: 19 on 2040-01-01, still 18 the day
    // before.
    vAddLeapSecond(2040, 1, 1, 19);
    JULIANDATE j{lJulianDayNumber(2040, 1, 1), 0};
    EXPECT_EQ(iLeapSecondsAtUTC(j), 19);
    j.day -= 1;
    EXPECT_EQ(iLeapSecondsAtUTC(j), 18);
    vAddLeapSecond(2040, 1, 1, 18);  // withdrawn again: the count stays
    EXPECT_EQ(iLeapSecondsAtUTC(JULIANDATE{lJulianDayNumber(2041, 1, 1), 0}), 18);
}

}  // namespace
