// GPS week and second against GNU date on both sides of the 1999 and 2019
// rollovers: on the GPS scale with `date -u`, and as UTC with the right/UTC
// zone, whose tz data carries its own leap-second table.

#include <gtest/gtest.h>

#include "classlib/base/gpsweek.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "indep/convert/leapsec.h"
#include "indep/convert/timecnvt.h"
#include "testsupport/command.h"

namespace {

struct Instant {
    int week;
    int secondsOfWeek;
};

const Instant kInstants[] = {
    {0, 0},        {500, 1000},   {1023, 518400}, {1023, 604799}, {1024, 0},     {1024, 86399},
    {1042, 518413}, {2047, 345600}, {2047, 604799}, {2048, 0},      {2048, 1},     {2100, 123456},
};

std::string calendarText(const Instant& at) {
    JULIANDATE j;
    vWeekSecondsToJulian(&j, at.week, at.secondsOfWeek);
    char text[32];
    return lpszJulianDateTimeText(j, text, sizeof text, 0);
}

GPSTEMPS parseBack(const std::string& text) {
    JULIANDATE j;
    vDateTimeTextToJulian(&j, text.c_str());
    GPSTEMPS t;
    vJulianToGPS(j, &t);
    return t;
}

class GnuDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::commandOutput("date --version | head -1").find("GNU") == std::string::npos)
            GTEST_SKIP() << "GNU date not found";
    }
    void TearDown() override { vSetFixedLeapSeconds(std::nullopt); }
};

TEST_F(GnuDateTest, GPSScaleAgreesWithDateBothWays) {
    vSetFixedLeapSeconds(0);
    for (const Instant& at : kInstants) {
        long long unixSeconds = 315964800LL + at.week * 604800LL + at.secondsOfWeek;
        std::string expected = testsupport::commandOutput("date -u -d @" + std::to_string(unixSeconds) + " '+%Y/%m/%d %H:%M:%S'");
        EXPECT_EQ(calendarText(at), expected) << at.week << " " << at.secondsOfWeek;
        EXPECT_EQ(parseBack(expected), GPSTEMPS(static_cast<int16_t>(at.week), at.secondsOfWeek * 100)) << expected;
    }
}

TEST_F(GnuDateTest, UTCAgreesWithRightZoneBothWays) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/right/UTC"))
        GTEST_SKIP() << "tzdata right/UTC not installed";
    for (const Instant& at : kInstants) {
        // In right/UTC the clock counts leap seconds; at the GPS epoch it read 315964809.
        long long rightSeconds = 315964809LL + at.week * 604800LL + at.secondsOfWeek;
        std::string expected =
            testsupport::commandOutput("TZ=right/UTC date -d @" + std::to_string(rightSeconds) + " '+%Y/%m/%d %H:%M:%S'");
        EXPECT_EQ(calendarText(at), expected) << at.week << " " << at.secondsOfWeek;
        EXPECT_EQ(parseBack(expected), GPSTEMPS(static_cast<int16_t>(at.week), at.secondsOfWeek * 100)) << expected;
    }
}

TEST_F(GnuDateTest, TenBitWeeksLandInTheirEra) {
    // A receiver that sends week mod 1024 is resolved against a reference a
    // few months off, on either side of each rollover.
    for (const Instant& at : kInstants) {
        for (int offset : {-20, 20}) {
            int week = gpsweek::Nearest(at.week % 1024, at.week + offset);
            EXPECT_EQ(week, at.week) << at.week << " offset " << offset;
        }
    }
}

}  // namespace
