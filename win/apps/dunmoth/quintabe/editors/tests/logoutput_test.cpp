// The output a picked log starts with, the period checks of the interval
// picker and the texts of the log tables.

#include "win/apps/dunmoth/quintabe/editors/logoutput.h"

#include <gtest/gtest.h>

#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

TEST(LogDefaultOutput, FollowsTheDialectsIndex) {
    struct Case {
        bool plain;
        int index;
        int32_t trigger;
        double period;
        int32_t port;
    } cases[] = {
        {true, 0, 1, 10, 3},    // PRTKB
        {true, 1, 0, 0, 3},     // REPB, on change
        {true, 8, 1, 1, 2},     // RTCM1
        {true, 11, 1, 1, 2},    // RTCM1819, the last plain log
        {false, 4, 0, 0, 3},    // IONUTCB: index 4 is CMROBS in the plain table
        {false, 5, 1, 1, 2},    // CMROBS
        {false, 12, 1, 10, 2},  // RTCM3
        {false, 15, 1, 10, 2},  // RTCM1006, the last IS log
        {true, 12, 0, 0, 0},    // beyond the plain table
        {false, 16, 0, 0, 0},
        {false, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const VLogDefaultOutput out = vDefaultLogOutput(c.plain, c.index);
        EXPECT_EQ(out.trigger, c.trigger) << c.plain << " " << c.index;
        EXPECT_EQ(out.period, c.period) << c.plain << " " << c.index;
        EXPECT_EQ(out.port, c.port) << c.plain << " " << c.index;
    }
}

TEST(PeriodCheck, KeepsWhatTheReceiverTakesAndReplacesTheRest) {
    struct Case {
        const char* text;
        unsigned message;
        const char* replacement;
    } cases[] = {
        {"0.1", 0, ""},
        {"3600", 0, ""},
        {"0.5", 0, ""},
        {"0.3", 0, ""},
        {"  60", 0, ""},
        {"10sec", 0, ""},  // the leading number counts
        {"0.05", kTextPeriodRange, "0.1"},
        {"-5", kTextPeriodRange, "0.1"},
        {"3601", kTextPeriodRange, "3600"},
        {"3600.5", kTextPeriodRange, "3600"},
        {"0.25", kTextPeriodTenths, "1"},
        {"2.5", kTextPeriodWhole, "1"},
        {"1.01", kTextPeriodWhole, "1"},
        {"", kTextPeriodRange, "1"},
        {"fast", kTextPeriodRange, "1"},
    };
    for (const Case& c : cases) {
        const VPeriodCheck check = vCheckPeriodText(c.text);
        EXPECT_EQ(check.message, c.message) << c.text;
        EXPECT_EQ(check.replacement, c.replacement) << c.text;
    }
    // Every period the picker offers passes its own check.
    for (const char* choice : kPeriodChoices)
        EXPECT_EQ(vCheckPeriodText(choice).message, 0u) << choice;
}

TEST(LogTableTexts, DestinationIntervalAndPeriod) {
    EXPECT_EQ(sDestinationText(1), "COM1");
    EXPECT_EQ(sDestinationText(2), "COM2");
    EXPECT_EQ(sDestinationText(3), "Data Card");
    EXPECT_EQ(sDestinationText(4), "");
    EXPECT_EQ(sDestinationText(0, "?"), "?");

    EXPECT_EQ(sIntervalText(0, 99), "ONCHANGED");
    EXPECT_EQ(sIntervalText(1, 0.5), "ONTIME 0.50");
    EXPECT_EQ(sIntervalText(1, 10.7), "ONTIME 10");
    EXPECT_EQ(sIntervalText(1, 3600), "ONTIME 3600");
    EXPECT_EQ(sIntervalText(1, 1e30), "ONTIME 1000000000000000019884624838656");
    EXPECT_EQ(sIntervalText(2, 1), "");
    EXPECT_EQ(sIntervalText(-1, 1, "?"), "?");

    EXPECT_EQ(sPeriodText(10), "10");
    EXPECT_EQ(sPeriodText(0.5), "0.50");
    EXPECT_EQ(sPeriodText(2.25), "2.25");
}

}  // namespace
