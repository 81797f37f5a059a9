// The time ruler's examples, and its labels against GNU date in GPS time, UTC
// (leap seconds from tzdata's right/ zones) and a fixed local zone.
#include "win/wingraph/rultime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "indep/convert/timecnvt.h"
#include "win/wingraph/tests/fakemeasure.h"
#include "testsupport/command.h"

namespace {

// Builds time rulers over spans from a fraction of a minute to a century and checks the step, tick
// labels, edge labels, caption and pixel positions they settle on. The fixture's helper makes the
// rulers on one shared server, font and relayout counter, so a test sets the server's time format
// first: labels and captions follow it. Spans are GPS instants, made from a UTC calendar time or
// from a week and its seconds. The last test takes its expected labels from an outside clock, the
// date command.
constexpr owl::TSize kTimeBox{200, 12};
// 7200 s at 100 ticks a second. The server takes its offset in these ticks, positive to the east:
// this value gives the caption "+02:00".
constexpr int kTwoHours = 720000;  // ticks

GPSTEMPS Utc(int y, int mo, int d, int h, int mi, int s) {
    GREGORIANDATE date;
    date.year = y;
    date.month = static_cast<uint8_t>(mo);
    date.day = static_cast<uint8_t>(d);
    GPSTEMPS t;
    vGregorianTimeToGPS(date, h, mi, s, 0, &t);
    return t;
}

// The seconds are not wrapped at 604800, so a larger value runs on into later weeks; the span
// limits use this to reach a century ahead. Adding in double keeps fractions such as 1234.5.
GPSTEMPS Gps(int week, double secondsOfWeek) {
    GPSTEMPS t;
    t.SetSeconds(week * 604800.0 + secondsOfWeek);
    return t;
}

class TimeRulerTest : public ::testing::Test {
protected:
    // Resets the shared font's height first, so that a height left by an earlier ruler in the same
    // test does not carry over. The ruler is built straight in the caller's variable, without a
    // move, and holds pointers into the fixture, which outlives the test's locals.
    VRulerTime Make(GPSTEMPS begin, GPSTEMPS end, int pixelEnd = 1000, bool edges = false) {
        font.height = kFontHeightPending;
        VRulerTimeSpec spec;
        spec.server = &server;
        spec.owner = [this] { ++relayouts; };
        spec.edgeLabels = edges;
        return VRulerTime({begin, end}, kTimeBox, {0, pixelEnd}, &font, false, spec);
    }
    // Another exception type is not caught here and fails the test by itself. The kind is 2 for
    // both limits; the reason tells them apart, 1 for too short and 2 for too long.
    void ExpectThrows(GPSTEMPS begin, GPSTEMPS end, int reason) {
        try {
            Make(begin, end);
            ADD_FAILURE() << "no exception";
        } catch (const VXRuler& e) {
            EXPECT_EQ(e.GetReason(), reason);
            EXPECT_EQ(e.GetKind(), 2);
        }
    }
    // Declared first, so it is in force before the server and font are constructed and until after
    // they are destroyed.
    FakeMeasureScope fake;
    VDateTimeServer server;
    VGraphFontManager font;
    int relayouts = 0;
};

// Both limits are inclusive: a difference of 10 passes and 9 throws, and 3155760000 s (36525 days
// of 86400 s) passes while one second more throws.
TEST_F(TimeRulerTest, SpanLimits) {
    server.SetTimeFormat(VDateTimeServer::kFormatUTC);
    GPSTEMPS t0 = Gps(2000, 1000);
    EXPECT_NO_THROW(Make(t0, t0 + 10));
    ExpectThrows(t0, t0 + 9, 1);
    EXPECT_NO_THROW(Make(t0, Gps(2000, 1000 + 3155760000.0)));
    ExpectThrows(t0, Gps(2000, 1001 + 3155760000.0), 2);
}

// Ticks stand on round clock times, not at multiples of the step from the span's start: from 10:07
// with a step of 3600 s the first is 11:00. A tick exactly on the span's end counts, so a day in
// steps of 21600 s has five labels, with 00:00 at both ends.
TEST_F(TimeRulerTest, StepSearchExamples) {
    server.SetTimeFormat(VDateTimeServer::kFormatUTC);
    struct {
        const char* name;
        GPSTEMPS begin, end;
        int pixelEnd;
        double step;
        int unit;
        std::vector<std::string> labels;
    } const cases[] = {
        {"a day: 43200 s gives 2 ticks and ends the search", Utc(2003, 5, 17, 0, 0, 0), Utc(2003, 5, 18, 0, 0, 0),
         1000, 21600, 4, {"00:00", "06:00", "12:00", "18:00", "00:00"}},
        {"an hour: 1800 s ends the search", Utc(2003, 5, 17, 10, 0, 0), Utc(2003, 5, 17, 11, 0, 0), 1000, 900, 3,
         {"10:00", "10:15", "10:30", "10:45", "11:00"}},
        {"10:07 to 14:00: 7200 s gives 1 tick", Utc(2003, 5, 17, 10, 7, 0), Utc(2003, 5, 17, 14, 0, 0), 1000, 3600,
         4, {"11:00", "12:00", "13:00", "14:00"}},
        // Room for 3 labels where 900 s makes 4: the step becomes the multiple 1800.
        {"labels of the table step do not fit", Utc(2003, 5, 17, 10, 0, 0), Utc(2003, 5, 17, 11, 0, 0), 90, 1800, 3,
         {"10:00", "10:30", "11:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VRulerTime r = Make(c.begin, c.end, c.pixelEnd);
        EXPECT_EQ(r.GetStep(), c.step);
        EXPECT_EQ(r.GetUnit(), c.unit);
        // Fatal on a mismatch, because the loop below indexes the expected labels by the ruler's
        // own tick count.
        ASSERT_EQ(r.GetNumTicks(), static_cast<int>(c.labels.size()));
        for (int i = 1; i <= r.GetNumTicks(); ++i)
            EXPECT_EQ(r.GetTickLabel(i), c.labels[i - 1]) << i;
        // Ticks are numbered from 1; the numbers just outside the range give an empty label.
        EXPECT_EQ(r.GetTickLabel(0), "");
        EXPECT_EQ(r.GetTickLabel(r.GetNumTicks() + 1), "");
    }
}

// The span starts at 10:07, between ticks, so the start gets a label at pixel 0. It ends on the
// 14:00 tick, which already labels that end, so the call returns false. Without the edge option
// even the start has none.
TEST_F(TimeRulerTest, EdgeLabelsOnlyWhereNoTickStands) {
    server.SetTimeFormat(VDateTimeServer::kFormatUTC);
    VRulerTime r = Make(Utc(2003, 5, 17, 10, 7, 0), Utc(2003, 5, 17, 14, 0, 0), 1000, true);
    std::string text;
    int pos = -1;
    ASSERT_TRUE(r.GetEdgeLabel(true, text, pos));
    EXPECT_EQ(text, "10:07");
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(r.GetEdgeLabel(false, text, pos));
    VRulerTime plain = Make(Utc(2003, 5, 17, 10, 7, 0), Utc(2003, 5, 17, 14, 0, 0), 1000, false);
    EXPECT_FALSE(plain.GetEdgeLabel(true, text, pos));
}

// An end exactly on a boundary belongs to the period before it: 20:00 to midnight names the 17th
// alone. Dates are taken after the offset is applied, so 01:00 to 05:00 UTC at two hours west is
// 23:00 to 03:00 and reads 16-17.
TEST_F(TimeRulerTest, CaptionSuffixes) {
    struct {
        const char* name;
        int format, offset;
        GPSTEMPS begin, end;
        const char* caption;
    } const cases[] = {
        {"GPS, two weeks", 0, 0, Gps(1234, 500000), Gps(1235, 100000), "GPS Week : 1234 - 1235"},
        {"GPS, ends on the next week's start", 0, 0, Gps(1234, 500000), Gps(1235, 0), "GPS Week : 1234"},
        {"GPS, inside one week", 0, 0, Gps(1234, 3600), Gps(1234, 7200), "GPS Week : 1234"},
        {"UTC, one day", 1, 0, Utc(2003, 5, 17, 10, 0, 0), Utc(2003, 5, 17, 14, 0, 0), "UTC Time : 2003/05/17"},
        {"UTC, over midnight", 1, 0, Utc(2003, 5, 17, 20, 0, 0), Utc(2003, 5, 18, 4, 0, 0),
         "UTC Time : 2003/05/17-18"},
        {"UTC, ends at midnight", 1, 0, Utc(2003, 5, 17, 20, 0, 0), Utc(2003, 5, 18, 0, 0, 0),
         "UTC Time : 2003/05/17"},
        {"UTC, years", 1, 0, Utc(2003, 6, 1, 0, 0, 0), Utc(2004, 3, 1, 0, 0, 0), "UTC Time : 2003-2004"},
        {"local, two hours east", 2, kTwoHours, Utc(2003, 5, 17, 10, 0, 0), Utc(2003, 5, 17, 14, 0, 0),
         "Local Time(+02:00) : 2003/05/17"},
        {"local, west over midnight", 2, -kTwoHours, Utc(2003, 5, 17, 1, 0, 0), Utc(2003, 5, 17, 5, 0, 0),
         "Local Time(-02:00) : 2003/05/16-17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetTimeFormatAndOffset(c.format, c.offset);
        EXPECT_EQ(Make(c.begin, c.end).GetCaptionSuffix(), c.caption);
    }
}

// Data come as GPS seconds and must stand under the label of their own
// clock time: the span's ends at the axis ends, each tick's instant at its tick.
TEST_F(TimeRulerTest, DataStandUnderTheirClockTimeInEveryTimeSystem) {
    // As wide as the ruler's default 1000 pixels, so client positions and tick positions compare
    // directly. The span is 43200 s, or 43.2 s a pixel; an hour's offset applied to the labels but
    // not to the data would put them about 83 pixels apart.
    const owl::TRect client{0, 0, 1000, 10};
    const GPSTEMPS begin = Utc(2026, 4, 10, 6, 0, 0), end = Utc(2026, 4, 10, 18, 0, 0);
    for (const auto& [format, offset] : {std::pair{0, 0}, {1, 0}, {2, kTwoHours / 2}, {2, -kTwoHours}}) {
        SCOPED_TRACE(testing::Message() << "format " << format << " offset " << offset);
        server.SetTimeFormatAndOffset(format, offset);
        VRulerTime r = Make(begin, end);
        EXPECT_NEAR(VRulerAbstract::ValueToClient(r, static_cast<double>(begin.GetSeconds()), client), 0, 1);
        EXPECT_NEAR(VRulerAbstract::ValueToClient(r, static_cast<double>(end.GetSeconds()), client), 1000, 1);
        for (int i = 1; i <= r.GetNumTicks(); ++i)
            EXPECT_NEAR(VRulerAbstract::ValueToClient(r, r.GetTickSeconds(i), client), r.GetTickPos(i), 1) << i;
    }
}

// The first label is the second of the week at which the span starts, 3600, and the next is one
// step of 900 s on.
TEST_F(TimeRulerTest, GpsLabelsAreSecondsOfWeek) {
    server.SetTimeFormat(VDateTimeServer::kFormatGPS);
    VRulerTime r = Make(Gps(1234, 3600), Gps(1234, 7200));
    EXPECT_EQ(r.GetStep(), 900);
    EXPECT_EQ(r.GetTickLabel(1), "3600");
    EXPECT_EQ(r.GetTickLabel(2), "4500");
}

TEST_F(TimeRulerTest, ChangingTheTimeFormatRelabelsAndAsksForALayout) {
    server.SetTimeFormat(VDateTimeServer::kFormatUTC);
    VRulerTime r = Make(Utc(2003, 5, 17, 10, 0, 0), Utc(2003, 5, 17, 11, 0, 0));
    EXPECT_EQ(r.GetTickLabel(1), "10:00");
    server.SetTimeFormat(VDateTimeServer::kFormatGPS);
    // The ruler was made after the first format was set, so this one change accounts for the
    // single call to the owner.
    EXPECT_EQ(relayouts, 1);
    EXPECT_EQ(r.GetCaptionSuffix(), "GPS Week : 1218");
    // The label now starts with a digit and has no colon. A label of digits alone gives npos here,
    // which also differs from 0.
    EXPECT_NE(r.GetTickLabel(1).find_first_not_of("0123456789"), 0u);
    EXPECT_EQ(r.GetTickLabel(1).find(':'), std::string::npos);
}

// The TZ setting holds for this one command. The format is quoted for the shell because it may
// contain spaces.
std::string Date(const char* zone, long long seconds, const char* format) {
    return testsupport::commandOutput(std::string("TZ=") + zone + " date -d @" + std::to_string(seconds) + " '" + format + "'");
}

TEST_F(TimeRulerTest, LabelsAgreeWithGnuDate) {
    if (testsupport::commandOutput("date --version | head -1").find("GNU") == std::string::npos ||
        !std::filesystem::exists("/usr/share/zoneinfo/right/Etc/GMT-2"))
        GTEST_SKIP() << "GNU date or tzdata's right/ zones missing";
    // Spans before and after the leap second of 2016-12-31, one across UTC midnight.
    const std::pair<GPSTEMPS, GPSTEMPS> spans[] = {
        {Gps(1800, 86400 * 3 + 5000), Gps(1800, 86400 * 3 + 5000 + 6 * 3600)},
        {Gps(2345, 86400 * 5 + 79000), Gps(2345, 86400 * 6 + 7000)},
        {Gps(2345, 86400 + 1234.5), Gps(2345, 86400 + 1234.5 + 95)},
    };
    // The first span lasts 6 hours, the second 4 hours over midnight (79000 s into one day to 7000
    // s into the next). The third lasts 95 s from a half second, so its ticks are close enough to
    // need seconds in their labels.
    for (const auto& [begin, end] : spans) {
        for (int format : {0, 1, 2}) {
            SCOPED_TRACE(format);
            server.SetTimeFormatAndOffset(format, format == 2 ? kTwoHours : 0);
            VRulerTime r = Make(begin, end);
            // Keeps the loop below from passing with hardly a label compared.
            ASSERT_GT(r.GetNumTicks(), 2);
            for (int i = 1; i <= r.GetNumTicks(); ++i) {
                double gps = r.GetTickSeconds(i);
                // A tick computed a hair under its whole second, such as 1000.9999999, would
                // otherwise be floored to the second before.
                auto whole = static_cast<long long>(std::floor(gps + 1e-6));
                std::string label = r.GetTickLabel(i);
                if (format == 0) {
                    // Seconds of week from the calendar on the GPS scale.
                    std::string dhms = Date("UTC", 315964800 + whole, "+%w %H %M %S");
                    int w, h, m, s;
                    ASSERT_EQ(std::sscanf(dhms.c_str(), "%d %d %d %d", &w, &h, &m, &s), 4);
                    // Weekday 0 is Sunday, on which the GPS week starts. The first span's start
                    // reads 3 01 23 20, giving 259200 + 3600 + 1380 + 20 = 264200, which is 3 *
                    // 86400 + 5000 again.
                    EXPECT_EQ(label, std::to_string(w * 86400 + h * 3600 + m * 60 + s)) << i;
                    continue;
                }
                // In right/ zones the clock counts leap seconds: at the GPS epoch it read 315964809.
                const char* zone = format == 1 ? "right/UTC" : "right/Etc/GMT-2";
                const char* shape = r.GetUnit() <= 2 ? "+%H:%M:%S" : "+%H:%M";
                // Etc zones carry the POSIX sign, so GMT-2 is two hours east of UTC and matches
                // the positive offset set on the server.
                std::string expected = Date(zone, 315964809 + whole, shape);
                // Compares the start of the label, as long as the date's text; anything the ruler
                // writes after it is not checked.
                EXPECT_EQ(label.substr(0, expected.size()), expected) << i;
            }
        }
    }
}

}  // namespace
