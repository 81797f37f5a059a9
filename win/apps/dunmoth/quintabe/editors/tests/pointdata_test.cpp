// The texts of the Position and Point pages and the values they save.

#include "win/apps/dunmoth/quintabe/editors/pointdata.h"

#include <gtest/gtest.h>

#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

TEST(Dms, AnglesToFieldsAndBack) {
    struct Case {
        double degrees;
        const char *d, *m, *s;
        bool negative;
    } cases[] = {
        {-33.5, "33", "30", "0.0000", true},
        {45.123456, "45", "7", "24.4416", false},
        {0, "0", "0", "0.0000", false},
        {-0.25, "0", "15", "0.0000", true},
        {179.999999, "179", "59", "59.9964", false},
        // Seconds that round to 60 carry into the minutes and degrees.
        {10.99999999, "11", "0", "0.0000", false},
        {90, "90", "0", "0.0000", false},
    };
    for (const Case& c : cases) {
        const VDmsTexts t = vDegreesToDms(c.degrees);
        EXPECT_EQ(t.degrees, c.d) << c.degrees;
        EXPECT_EQ(t.minutes, c.m) << c.degrees;
        EXPECT_EQ(t.seconds, c.s) << c.degrees;
        EXPECT_EQ(t.negative, c.negative) << c.degrees;
        EXPECT_NEAR(dDmsToDegrees(t), c.degrees, 0.5e-4 / 3600) << c.degrees;
    }
    EXPECT_EQ(dDmsToDegrees({"33", "30", "0.0000", true}), -33.5);
    EXPECT_EQ(dDmsToDegrees({"", "x", "", false}), 0);  // empty or unreadable fields count as 0
}

TEST(AveragingTime, ShowsMinutesWithinTheReceiversRange) {
    struct Case {
        double hours;
        const char* minutes;
    } cases[] = {
        {0.5, "30.0"}, {1, "60.0"}, {0.025, "1.5"}, {0.01, "1.5"}, {2, "1.5"}, {0, "1.5"}, {-1, "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sAveragingMinutesText(c.hours), c.minutes) << c.hours;
    EXPECT_DOUBLE_EQ(dMinutesTextToHours("1.5"), 0.025);
    EXPECT_EQ(dMinutesTextToHours(""), 0);
}

TEST(Antenna, ModelAndNumberAsShownAndAsSaved) {
    EXPECT_EQ(sAntennaModelText("0"), "<None>");
    EXPECT_EQ(sAntennaModelText("AX1202"), "AX1202");
    EXPECT_EQ(sAntennaModelText("a b<c>"), "a_b_c_");
    EXPECT_EQ(sAntennaModelText("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(sAntennaNumberText("0", "0"), "<None>");
    EXPECT_EQ(sAntennaNumberText("AX1202", "0"), "0");
    EXPECT_EQ(sAntennaNumberText("0", "1234"), "1234");

    struct Case {
        const char* text;
        const char* model;
        unsigned message;
    } cases[] = {
        {"<None>", "", 0},
        {"AX1202", "AX1202", 0},
        {"", "", 0},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP", kTextAntennaModelTooLong},
        {"a<b", "", kTextAntennaModelBadChars},
        {"a b", "", kTextAntennaModelBadChars},
        {"ab>", "", kTextAntennaModelBadChars},
    };
    for (const Case& c : cases) {
        const VAntennaModelSave save = vAntennaModelToSave(c.text);
        EXPECT_EQ(save.model, c.model) << c.text;
        EXPECT_EQ(save.message, c.message) << c.text;
    }
    EXPECT_EQ(sAntennaNumberToSave("<None>"), "0");
    EXPECT_EQ(sAntennaNumberToSave("12345678901234567"), "1234567890123456");
}

}  // namespace
