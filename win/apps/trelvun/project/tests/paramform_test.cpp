// The parameters dialog's rules: span, mask and interval checks, the box
// labels and which boxes can be changed.

#include <gtest/gtest.h>

#include "win/apps/trelvun/project/paramform.h"
#include "win/apps/trelvun/project/params.h"
#include "win/apps/trelvun/project/tests/projfixture.h"

namespace {

// Normalize carries an end past the last day into the next week; a negative span puts the end
// before the begin.
VParametersForm FormFrom(GPSTEMPS begin, int64_t spanTicks) {
    VParametersForm f = VParametersForm::FromParameters(vNewProjectParameters());
    f.begin = begin;
    f.end = begin + static_cast<int32_t>(spanTicks);
    f.end.Normalize();
    return f;
}

TEST(ParametersForm, SpanMaskAndIntervalChecks) {
    const int64_t minute = 60 * kTicksPerSecond;
    // Day 6 at 01:00 plus 24 hours is day 0 at 01:00 of week 2401, so the length of the span has
    // to be taken across the week change.
    const GPSTEMPS today(2400, 6 * kTicksPerDay + 60 * minute);  // late in the week: the span crosses it
    struct Case {
        const char* name;
        int64_t span;
        std::string mask, interval;
        const char* message;  // empty: accepted
    };
    // The limits are tried from both sides: exactly 24 hours passes and one minute more does not,
    // a mask of 90 passes and 95 does not. An interval of 7 passes as a whole number of minutes,
    // while 0 and 61 are refused.
    const Case cases[] = {
        {"24 h", 24 * 60 * minute, "15", "10", ""},
        {"24 h 1 min", (24 * 60 + 1) * minute, "15", "10", "The total planning period can not exceed 24 hours."},
        {"zero span", 0, "15", "10", "Ending time cannot preceed starting time."},
        {"end first", -minute, "15", "10", "Ending time cannot preceed starting time."},
        {"mask 90", minute, "90", "1", ""},
        {"mask 95", minute, "95", "10", "elevation mask"},
        {"mask decimal", minute, "7.5", "10", "elevation mask"},
        {"interval 7", minute, "15", "7", ""},
        {"interval 0.1", minute, "15", "0.1", "whole number of minutes"},
        {"interval 0", minute, "15", "0", "whole number of minutes"},
        {"interval 61", minute, "15", "61", "whole number of minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VParametersForm f = FormFrom(today, c.span);
        f.mask = c.mask;
        f.interval = c.interval;
        auto r = f.ToParameters(vNewProjectParameters());
        const std::string message = c.message;
        // Parameters and message exclude each other: a refused form yields no parameters, and its
        // message must contain the expected words.
        EXPECT_EQ(r.parameters.has_value(), message.empty());
        if (!message.empty()) {
            EXPECT_NE(r.message.find(message), std::string::npos) << r.message;
        }
        if (r.parameters) {
            EXPECT_EQ(r.parameters->interval, std::stoi(c.interval));
            EXPECT_EQ(r.parameters->begin, f.begin);
            // Compares full tick counts rather than times of week, since the end of the 24-hour
            // case falls in the next week.
            EXPECT_EQ(r.parameters->end.Ticks() - r.parameters->begin.Ticks(), c.span);
        }
    }
}

// All three weeks are above 1023 and must come back whole: 1536 may not be reduced to its ten-bit
// form, 512.
TEST(ParametersForm, TodaysWeeksAreAccepted) {
    for (int16_t week : {int16_t{1536}, int16_t{2400}, int16_t{3000}}) {
        auto r = FormFrom(GPSTEMPS(week, 0), 3600 * kTicksPerSecond).ToParameters(vNewProjectParameters());
        ASSERT_TRUE(r.parameters) << week;
        EXPECT_EQ(r.parameters->begin.GetWeek(), week);
    }
}

// Slots run through both systems without a gap: 1 to 37 are GPS and 38 to 61 are GLONASS, so slot
// 38 is labelled 38 - 37 = R1 and slot 61 is R24.
TEST(ParametersForm, BoxesAreLabelledBySystemAndRoundTrip) {
    EXPECT_EQ(VParametersForm::kGpsBoxes, 37);
    EXPECT_EQ(VParametersForm::kGlonassBoxes, 24);
    EXPECT_EQ(VParametersForm::SlotLabel(1), "G1");
    EXPECT_EQ(VParametersForm::SlotLabel(37), "G37");
    EXPECT_EQ(VParametersForm::SlotLabel(38), "R1");
    EXPECT_EQ(VParametersForm::SlotLabel(61), "R24");
    for (const auto& choice : VParametersForm::IntervalChoices()) EXPECT_EQ(choice.find('.'), std::string::npos);

    VSkyvaneParameters p = projtest::SomeParameters();
    VParametersForm f = VParametersForm::FromParameters(p);
    EXPECT_TRUE(f.rejected[6]);
    EXPECT_TRUE(f.rejected[39]);
    EXPECT_FALSE(f.rejected[0]);
    // The base passed in is a new project's parameters, not p, so a value in which p differs from
    // them must have come through the form.
    auto r = f.ToParameters(vNewProjectParameters());
    ASSERT_TRUE(r.parameters);
    EXPECT_EQ(*r.parameters, p);
}

// Slot 3 has an unhealthy record, slot 4 a healthy one and slot 40 none. With the flag set, the
// unhealthy box is locked; without it, the box opens. A slot without a record stays locked even
// then.
TEST(ParametersForm, UnhealthyBoxesFollowTheHealthyOnlyFlag) {
    VAlmanac almanac = *projtest::SampleAlmanac();
    VAlmanacStruct sick = *almanac.GetStruct(3);
    sick.health = 63;
    almanac.SetRecord(sick);
    ASSERT_TRUE(almanac.IsValid(3));
    ASSERT_FALSE(almanac.IsValid(40));
    EXPECT_TRUE(VParametersForm::IsUnhealthy(almanac, 3));
    EXPECT_FALSE(VParametersForm::IsUnhealthy(almanac, 4));
    EXPECT_FALSE(VParametersForm::IsBoxEnabled(almanac, 3, true));
    EXPECT_TRUE(VParametersForm::IsBoxEnabled(almanac, 3, false));
    EXPECT_TRUE(VParametersForm::IsBoxEnabled(almanac, 4, true));
    EXPECT_FALSE(VParametersForm::IsBoxEnabled(almanac, 40, false));
}

}  // namespace
