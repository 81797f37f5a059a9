/*
 * Pins down the exact texts VTimeHelper writes for a known time span. The formatting tests first
 * set a format and offset on the shared VDateTimeServer instance, then let the helper fill a
 * buffer and compare it, so the server call has to come before the helper call it affects. The
 * remaining tests cover refused buffers and a resource module with no strings.
 */
#include "win/apps/trelvun/epoch/hlptime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "indep/convert/dtserv.h"
#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/epochtexts.h"

namespace {

const os::ResourceModule kModule{"epoch tests", EpochStringEntries()};

class TimeHelperTest : public ::testing::Test {
protected:
    TimeHelperTest() {
        // 2026-01-05 (Monday of week 2400) 10:00 to 11:30 UTC: GPS time runs
        // 18 leap seconds ahead.
        parameters.begin = GPSTEMPS(2400, 8640000 + (36000 + 18) * 100);
        // Times count hundredths of a second from the start of the GPS week: 8640000 is one day,
        // which reaches Monday, and 41400 s is 11:30.
        parameters.end = GPSTEMPS(2400, 8640000 + (41400 + 18) * 100);
        saved = VDateTimeServer::Instance().GetTimeFormat();
    }
    // The server instance outlives the fixture, so a format left behind would change the texts
    // that later tests see.
    ~TimeHelperTest() override { VDateTimeServer::Instance().SetTimeFormatAndOffset(saved, 0); }

    VSkyvaneParameters parameters;
    // Initialised before the constructor body sets begin and end, so the expected texts need the
    // helper to see values written to parameters afterwards.
    VTimeHelper helper{parameters, &kModule};
    char buffer[79] = {};
    int saved = 1;
};

TEST_F(TimeHelperTest, DateLineEndsWithTheTimeSystem) {
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 0);
    helper.FormatDateLine(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Date:              2026/01/05 (UTC)");
    helper.FormatTimeLine(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Time:              From 10:00 to 11:30");
    helper.FormatTimes(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "10:00 to 11:30");

    // In GPS format the date field shows the week number instead of a calendar date.
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatGPS, 0);
    helper.FormatDate(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "2400 (GPS)");
}

// A span that ends on another day says which: a 24-hour span is not "00:00 to 00:00".
TEST_F(TimeHelperTest, SpanOverMidnightNamesItsEndDay) {
    VSkyvaneParameters longer = parameters;
    longer.end = GPSTEMPS(2400, 2 * 8640000 + (36000 + 18) * 100);
    const VTimeHelper day(longer, &kModule);
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 0);
    day.FormatTimeLine(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Time:              From 10:00 to 2026/01/06 10:00");
    // Local time 14 hours ahead: both ends fall on the next day, the same day.
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatLocal, 14 * 360000);
    helper.FormatTimes(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "00:00 to 01:30");
    // GPS format shows seconds of the week: 86400 + 36018 = 122418 for the start and one day more,
    // 208818, for the end. No end date appears, although the span crosses midnight.
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatGPS, 0);
    day.FormatTimes(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "122418 to 208818");
}

TEST_F(TimeHelperTest, LocalTimeShowsItsSignedOffset) {
    struct Case { int offset; const char* suffix; };
    // Offsets are in hundredths of a second, 360000 to the hour, so 550 * 3600 = 1980000 is 5.5
    // hours.
    for (const Case c : {Case{-5 * 360000, " (Local -5.0h)"}, Case{550 * 3600, " (Local +5.5h)"}}) {
        VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatLocal, c.offset);
        helper.FormatDate(buffer, sizeof buffer);
        const std::string text = buffer;
        // Stops the test on a short text, where the unsigned subtraction below would wrap round.
        ASSERT_GE(text.size(), std::strlen(c.suffix));
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.suffix)), c.suffix);
    }
}

TEST_F(TimeHelperTest, BuffersShorterThan79AreRefused) {
    // One byte below the accepted size; the last check passes an ample size with a null pointer,
    // which must be refused as well.
    char small[78];
    EXPECT_THROW(helper.FormatDateLine(small, sizeof small), VXAssert);
    EXPECT_THROW(helper.FormatDate(small, sizeof small), VXAssert);
    EXPECT_THROW(helper.FormatTimeLine(small, sizeof small), VXAssert);
    EXPECT_THROW(helper.FormatTimes(small, sizeof small), VXAssert);
    EXPECT_THROW(helper.FormatTimes(nullptr, 100), VXAssert);
}

TEST_F(TimeHelperTest, MissingLabelReadsAsAnInternalError) {
    const os::ResourceModule empty{"empty", {}};
    const VTimeHelper bare(parameters, &empty);
    bare.FormatTimes(buffer, sizeof buffer);
    EXPECT_NE(std::string(buffer).find("(#R2327) Internal Software Error."), std::string::npos);
}

}  // namespace
