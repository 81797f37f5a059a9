/*
 * Tests how validator clients follow the time format of one date/time server, and how range
 * validators cut their bounds and compare instants with them. The clients are made once and asked
 * again after each format switch, so a changed answer shows that the switch reached them. Range
 * messages are read from the recorded boxes instead of the screen.
 */
#include "win/owlext/validatr/dtvalsrv.h"

#include <gtest/gtest.h>

#include "indep/convert/leapsec.h"
#include "indep/except/vxbase.h"
#include "win/owlext/validatr/timeval.h"
#include "win/owlext/validatr/tests/recordedboxes.h"

namespace {

class DateTimeValidators : public RecordedBoxes {
protected:
    void SetUp() override {
        // Installing comes before the server is made, since a date/time server gets its validator
        // server as it is built; without that, Validators() would dereference null.
        vInstallDateTimeValidators();
        server_ = std::make_unique<VDateTimeServer>();
        // This override hides the base SetUp, so it must be called here for the boxes to be
        // recorded.
        RecordedBoxes::SetUp();
    }

    VDateTimeStateValidatorServer& Validators() { return *VDateTimeStateValidatorServer::Of(server_.get()); }

    std::unique_ptr<VDateTimeServer> server_;
};

TEST_F(DateTimeValidators, ServerStartsInUtcAndSwitchesWithTheFormat) {
    ASSERT_NE(VDateTimeStateValidatorServer::Of(server_.get()), nullptr);
    VStateValidatorClient date(VDateTimeServer::kDate, &Validators());
    VStateValidatorClient precise(VDateTimeServer::kPreciseTime, &Validators());
    EXPECT_TRUE(date.IsValid("2000/2/29"));
    EXPECT_FALSE(date.IsValid("1234"));
    EXPECT_TRUE(date.HasOption(owl::TValidator::voFill));
    EXPECT_TRUE(precise.IsValid("12:30:15.25"));

    server_->SetTimeFormat(VDateTimeServer::kFormatGPS);
    // The date is now a plain number, so the same client refuses the calendar text and accepts
    // 1234. Its fill option has changed too, as the client takes over the current validator's
    // options.
    EXPECT_FALSE(date.IsValid("2000/2/29"));
    EXPECT_TRUE(date.IsValid("1234"));
    EXPECT_FALSE(date.HasOption(owl::TValidator::voFill));
    // A week has 7 * 86400 = 604800 seconds, so 604799.99 still belongs to it and 604800 does not.
    EXPECT_TRUE(precise.IsValid("604799.99"));
    EXPECT_FALSE(precise.IsValid("604800"));
    VStateValidatorClient seconds(VDateTimeServer::kTime, &Validators());
    EXPECT_TRUE(seconds.IsValid("0"));
    EXPECT_TRUE(seconds.IsValid("604799"));
    EXPECT_FALSE(seconds.IsValid("604800"));
    EXPECT_FALSE(seconds.IsValid("12:30"));

    server_->SetTimeFormat(VDateTimeServer::kFormatLocal);
    EXPECT_TRUE(date.IsValid("2000/2/29"));
}

TEST_F(DateTimeValidators, UnknownPartIsAnAssertion) {
    // The flag is none of the four parts, and the formats are numbered 0 to 2; both calls must
    // throw instead of reaching outside the table of sets.
    EXPECT_THROW(Validators().GetValidator(0x02), VXAssert);
    EXPECT_THROW(Validators().OnStateChange(3), VXAssert);
}

TEST_F(DateTimeValidators, PairBoundsAreCutToTheShownPrecision) {
    // The later instant is passed first, yet it becomes the maximum. Ticks are hundredths of a
    // second, so a minute has 6000 and 60479900 is cut to 10079 * 6000 = 60474000.
    VDateTimeRangeValidator minutes(VDateTimeServer::kShortTime, server_.get(), GPSTEMPS(32767, 60479900),
                                    GPSTEMPS(512, 1), 0x21, true);
    EXPECT_EQ(minutes.GetMin(), GPSTEMPS(512, 0));
    EXPECT_EQ(minutes.GetMax(), GPSTEMPS(32767, 60474000));
    VDateTimeRangeValidator seconds(VDateTimeServer::kTime, server_.get(), GPSTEMPS(1, 150), GPSTEMPS(2, 250), 0,
                                    false);
    EXPECT_EQ(seconds.GetMin(), GPSTEMPS(1, 100));
    EXPECT_EQ(seconds.GetMax(), GPSTEMPS(2, 200));
    VDateTimeRangeValidator exact(VDateTimeServer::kPreciseTime, server_.get(), GPSTEMPS(1, 155), GPSTEMPS(2, 255),
                                  0, false);
    EXPECT_EQ(exact.GetMin(), GPSTEMPS(1, 155));
}

TEST_F(DateTimeValidators, RangeComparesDatesTimesOfDayOrWholeInstants) {
    const GPSTEMPS lo(1000, kTicksPerDay + 8 * 360000);   // Monday 08:00
    const GPSTEMPS hi(1000, 3 * kTicksPerDay + 17 * 360000);  // Wednesday 17:00
    VDateTimeRangeValidator date(VDateTimeServer::kDate, server_.get(), lo, hi, 0, false);
    // A date check looks at the day alone: one second past midnight lies before the 08:00 bound
    // but on the same Monday, so it passes.
    EXPECT_TRUE(date.IsInRange(GPSTEMPS(1000, kTicksPerDay + 100), false));  // Monday 00:00:01
    EXPECT_FALSE(date.IsInRange(GPSTEMPS(1000, 100), false));
    VDateTimeRangeValidator time(VDateTimeServer::kShortTime, server_.get(), lo, hi, 0, false);
    // Without the pair only the time of day counts, so noon in the much earlier week 900 lies
    // between 08:00 and 17:00.
    EXPECT_TRUE(time.IsInRange(GPSTEMPS(900, 12 * 360000), false));
    EXPECT_FALSE(time.IsInRange(GPSTEMPS(1000, kTicksPerDay + 7 * 360000), false));
    // With the pair whole instants are compared: Wednesday 18:00 is past the upper bound, and the
    // lower bound itself is in range.
    VDateTimeRangeValidator pair(VDateTimeServer::kShortTime, server_.get(), lo, hi, 0x21, true);
    EXPECT_FALSE(pair.IsInRange(GPSTEMPS(1000, 3 * kTicksPerDay + 18 * 360000), false));
    EXPECT_TRUE(pair.IsInRange(lo, false));
    EXPECT_TRUE(Boxes().empty());

    // A null time is out of range, and with reporting on it brings up exactly one box.
    EXPECT_FALSE(pair.IsInRange(kNullGPSTime, true));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Out of Range");
    char low[128], high[128];
    server_->FormatTime(lo, 0x21, low, sizeof low, " ");
    server_->FormatTime(hi, 0x21, high, sizeof high, " ");
    EXPECT_EQ(Boxes()[0].text,
              std::string("The specified date and time must fall between ") + low + " and " + high + ".");
    time.IsInRange(kNullGPSTime, true);
    EXPECT_EQ(Boxes().back().text.rfind("The time must be between ", 0), 0u);
}

}  // namespace
