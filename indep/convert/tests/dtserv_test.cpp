#include "indep/convert/dtserv.h"

#include <gtest/gtest.h>

#include <string>

#include "indep/convert/leapsec.h"
#include "indep/convert/timecnvt.h"
#include "indep/orlatec/singletn.h"

namespace {

class Recorder : public VStateChangeClientAbstract {
public:
    Recorder(VStateChangeServer* server, std::string* log, char name)
        : VStateChangeClientAbstract(server), log_(log), name_(name) {}
    void OnStateChange(int state) override { *log_ += name_ + std::to_string(state); }

private:
    std::string* log_;
    char name_;
};

class DateTimeServerTest : public ::testing::Test {
protected:
    void TearDown() override {
        VDateTimeServer::SetValidatorServerFactory(nullptr);
        vSetFixedLeapSeconds(std::nullopt);
    }

    std::string Format(VDateTimeServer& server, const GPSTEMPS& t, unsigned short flags) {
        char out[64];
        server.FormatTime(t, flags, out, sizeof out, " ");
        return out;
    }

    static GPSTEMPS utc(int y, int mo, int d, int h, int mi, int s) {
        GREGORIANDATE date;
        date.year = y;
        date.month = static_cast<uint8_t>(mo);
        date.day = static_cast<uint8_t>(d);
        GPSTEMPS t;
        vGregorianTimeToGPS(date, h, mi, s, 0, &t);
        return t;
    }
};

TEST_F(DateTimeServerTest, FreshServerAndNotifications) {
    std::string log;
    VDateTimeServer::SetValidatorServerFactory(
        [&log](VDateTimeServer* server) { return std::make_unique<Recorder>(server, &log, 'V'); });
    VDateTimeServer server;
    EXPECT_EQ(log, "V1");  // told directly, not through a notice
    EXPECT_EQ(server.GetTimeFormat(), VDateTimeServer::kFormatUTC);
    EXPECT_EQ(server.GetLocalOffset(), 0);
    EXPECT_EQ(server.GetClientCount(), 1);

    Recorder a(&server, &log, 'A'), b(&server, &log, 'B'), c(&server, &log, 'C');
    log.clear();
    EXPECT_EQ(server.SetTimeFormat(VDateTimeServer::kFormatUTC), VDateTimeServer::kFormatUTC);
    EXPECT_EQ(log, "");
    EXPECT_EQ(server.SetTimeFormatAndOffset(VDateTimeServer::kFormatLocal, 360000), VDateTimeServer::kFormatUTC);
    EXPECT_EQ(log, "C2B2A2V2");
    EXPECT_EQ(server.GetLocalOffset(), 360000);

    int format, offset, leap;
    server.GetTimeSettings(&format, &offset, &leap);
    EXPECT_EQ(format, 2);
    EXPECT_EQ(offset, 360000);
    EXPECT_EQ(leap, 18);
    server.SetTimeFormat(VDateTimeServer::kFormatUTC);
    EXPECT_EQ(server.GetLocalOffset(), 0);
}

TEST_F(DateTimeServerTest, OffsetIgnoredOutsideLocalFormat) {
    VDateTimeServer server;
    server.SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 360000);
    GPSTEMPS t = utc(2009, 10, 8, 12, 34, 56);
    EXPECT_EQ(Format(server, t, 0x01 | 0x10), "2009/10/08 12:34:56");
    server.SetTimeFormat(VDateTimeServer::kFormatLocal);
    EXPECT_EQ(Format(server, t, 0x01 | 0x10), "2009/10/08 13:34:56");
}

TEST_F(DateTimeServerTest, FormatsOfTheWorkedExamples) {
    VDateTimeServer server;
    struct Case {
        int format;
        GPSTEMPS time;
        unsigned short flags;
        const char* text;
    } cases[] = {
        {VDateTimeServer::kFormatGPS, {1500, 34567800}, 0x01 | 0x40, "1500 345678.00"},
        {VDateTimeServer::kFormatGPS, {476, 34567800}, 0x01 | 0x40, "476 345678.00"},  // weeks are full weeks
        {VDateTimeServer::kFormatGPS, {2100, 5}, 0x01 | 0x20, "2100 0"},
        {VDateTimeServer::kFormatGPS, {2100, 5}, 0x01, "2100"},
        {VDateTimeServer::kFormatUTC, utc(2009, 10, 8, 12, 34, 56), 0x01 | 0x20 | 0x02, "09/10/08 12:34"},
        {VDateTimeServer::kFormatUTC, utc(2009, 10, 8, 12, 34, 56), 0x20 | 0x10 | 0x40, "12:34:56.00"},
        {VDateTimeServer::kFormatUTC, utc(2009, 10, 8, 12, 34, 56), 0x20, "12:34"},
        {VDateTimeServer::kFormatUTC, utc(2009, 10, 8, 12, 34, 56), 0x01, "2009/10/08"},
        {VDateTimeServer::kFormatUTC, utc(2019, 4, 7, 0, 0, 0), 0x01 | 0x10, "2019/04/07 00:00:00"},
    };
    for (const Case& c : cases) {
        char out[64];
        server.FormatTimeAs(c.time, c.flags, c.format, out, sizeof out, " ");
        EXPECT_STREQ(out, c.text) << c.format << " " << c.flags;
    }
    EXPECT_EQ(server.GetTimeFormat(), VDateTimeServer::kFormatUTC);
    char small[6];
    server.FormatTime(utc(2009, 10, 8, 12, 34, 56), 0x01 | 0x10, small, sizeof small, " ");
    EXPECT_STREQ(small, "2009/");
}

TEST_F(DateTimeServerTest, UTCIsGPSTimeLessLeapSeconds) {
    VDateTimeServer server;
    server.SetTimeFormat(VDateTimeServer::kFormatGPS);
    char out[64];
    // 2019-04-07 00:00:00 UTC is 18 s into GPS week 2048.
    server.FormatTime(utc(2019, 4, 7, 0, 0, 0), 0x01 | 0x10, out, sizeof out, " ");
    EXPECT_STREQ(out, "2048 18");
}

TEST_F(DateTimeServerTest, ParsingTexts) {
    VDateTimeServer server;
    GPSTEMPS t;
    EXPECT_TRUE(server.StringToTime("2009/10/08 12:34:56", 0x01 | 0x10, &t));
    EXPECT_EQ(t, utc(2009, 10, 8, 12, 34, 56));
    EXPECT_FALSE(server.StringToTime("2009/10/08", 0x01 | 0x10, &t));
    EXPECT_FALSE(server.StringToTime("2009/10/08 ", 0x01 | 0x10, &t));
    EXPECT_TRUE(server.StringToTime("2009/10/08", 0x01, &t));
    EXPECT_EQ(t, utc(2009, 10, 8, 0, 0, 0));
    EXPECT_FALSE(server.StringToTime(std::string(256, '1').c_str(), 0x01, &t));

    server.SetTimeFormatAndOffset(VDateTimeServer::kFormatLocal, 360000);
    EXPECT_TRUE(server.StringToTime("2009/10/08 13:34:56", 0x01 | 0x10, &t));
    EXPECT_EQ(t, utc(2009, 10, 8, 12, 34, 56));

    server.SetTimeFormat(VDateTimeServer::kFormatGPS);
    EXPECT_TRUE(server.StringToTime("1500 345678.00", 0x01 | 0x40, &t));
    EXPECT_EQ(t, GPSTEMPS(1500, 34567800));
    EXPECT_TRUE(server.StringToTime("2100 604799.99", 0x01 | 0x40, &t));
    EXPECT_EQ(t, GPSTEMPS(2100, 60479999));
    EXPECT_FALSE(server.StringToTime("1500 12x", 0x01 | 0x40, &t));
    EXPECT_TRUE(server.StringToTime("86400", 0x10, &t));
    EXPECT_EQ(t, GPSTEMPS(0, 8640000));
}

TEST_F(DateTimeServerTest, FixedLeapSecondsFromTheSettings) {
    VDateTimeServer server;
    server.SetTimeSettings(VDateTimeServer::kFormatUTC, 0, 0);
    EXPECT_EQ(server.GetLeapSeconds(), 0);
    char out[64];
    server.FormatTime(GPSTEMPS(2048, 0), 0x01 | 0x10, out, sizeof out, " ");
    EXPECT_STREQ(out, "2019/04/07 00:00:00");
}

TEST_F(DateTimeServerTest, SharedThroughSingletonHandles) {
    std::string log;
    VDateTimeServer::SetValidatorServerFactory(
        [&log](VDateTimeServer* server) { return std::make_unique<Recorder>(server, &log, 'V'); });
    {
        VSingletonServerT<VDateTimeServer> first;
        VSingletonServerT<VDateTimeServer> second;
        EXPECT_EQ(log, "");  // made on first use only
        first->SetTimeFormat(VDateTimeServer::kFormatGPS);
        EXPECT_EQ(second->GetTimeFormat(), VDateTimeServer::kFormatGPS);
        EXPECT_EQ(log, "V1V0");
    }
    VSingletonServerT<VDateTimeServer> later;  // the last handle went: a fresh server
    EXPECT_EQ(later->GetTimeFormat(), VDateTimeServer::kFormatUTC);
    EXPECT_EQ(&VDateTimeServer::Instance(), later.operator->());
}

}  // namespace
