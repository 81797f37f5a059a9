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
        // The tolerance is half a unit in the fourth decimal of the seconds, turned into degrees,
        // which is the most that rounding the seconds field can lose. 10.99999999 comes back as
        // 11, off by 1e-8 degrees, and still passes.
        EXPECT_NEAR(dDmsToDegrees(t), c.degrees, 0.5e-4 / 3600) << c.degrees;
    }
    // Exact comparison works here because 33 + 30/60 has an exact binary value.
    EXPECT_EQ(dDmsToDegrees({"33", "30", "0.0000", true}), -33.5);
    EXPECT_EQ(dDmsToDegrees({"", "x", "", false}), 0);  // empty or unreadable fields count as 0
}

// The shortest time shown is 1.5 minutes, which is 0.025 hours. A value out of range at either end
// becomes 1.5 rather than the nearest limit: 0.01 hours (0.6 minutes) and 2 hours (120 minutes)
// both show "1.5", while 1 hour still shows "60.0".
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

// A stored "0" stands for no antenna. Showing repairs a model silently, with "_" for each refused
// character and a cut at 16 characters, whereas saving reports the same problems through a
// message.
TEST(Antenna, ModelAndNumberAsShownAndAsSaved) {
    EXPECT_EQ(sAntennaModelText("0"), "<None>");
    EXPECT_EQ(sAntennaModelText("AX1202"), "AX1202");
    EXPECT_EQ(sAntennaModelText("a b<c>"), "a_b_c_");
    EXPECT_EQ(sAntennaModelText("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOP");
    // The number's text depends on the model too: "0" shows as "<None>" only when the model is "0"
    // as well. With a real model it stays "0", and a real number is shown even without a model.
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
    // "<None>" holds the very brackets that are refused elsewhere, so it must be recognised before
    // the character check. A model that is too long is still saved, cut to 16 characters, but one
    // with a bad character is saved empty.
    for (const Case& c : cases) {
        const VAntennaModelSave save = vAntennaModelToSave(c.text);
        EXPECT_EQ(save.model, c.model) << c.text;
        EXPECT_EQ(save.message, c.message) << c.text;
    }
    EXPECT_EQ(sAntennaNumberToSave("<None>"), "0");
    // Seventeen digits are cut to sixteen. The function returns just the text, so unlike the model
    // this cut carries no message.
    EXPECT_EQ(sAntennaNumberToSave("12345678901234567"), "1234567890123456");
}

// Opening and confirming a stored configuration rewrites nothing; what the
// user changes is saved as typed; a new configuration saves what it shows.
TEST(PositionPage, KeepsUntouchedValuesAndSavesEdits) {
    // The values are chosen so that their texts lose something. The latitude's seconds, about
    // 24.44444, show as 24.4444, so saving from the texts alone would change the stored number.
    PositionInfoBlock stored;
    stored.positionStatus = 2;
    stored.latitude = -33.123456789;
    stored.longitude = 151.2;
    stored.height = 12.345678;
    stored.time = 0.01;  // below what the field takes: shown as 1.5 minutes
    stored.horizontal = 0.25;
    stored.vertical = 3;
    const VPositionTexts shown = vPositionTexts(stored);
    EXPECT_EQ(shown.time, "1.5");
    // A field whose text equals the one first shown keeps its stored value, so the whole block
    // must compare equal, including the 0.01 hours that the page shows as 1.5 minutes.
    EXPECT_EQ(vPositionToSave(shown, &shown, stored), stored);

    VPositionTexts edited = shown;
    edited.time = "3.0";
    // Only the seconds change, but the latitude is rebuilt from all its fields and the sign: 33
    // degrees, 7 minutes and 0 seconds south give -(33 + 7/60).
    edited.latitude.seconds = "0.0000";
    edited.status = 1;
    const PositionInfoBlock saved = vPositionToSave(edited, &shown, stored);
    EXPECT_EQ(saved.positionStatus, 1);
    EXPECT_DOUBLE_EQ(saved.time, 0.05);
    EXPECT_DOUBLE_EQ(saved.latitude, -(33 + 7.0 / 60));
    // The untouched neighbours must come through bit for bit, hence the exact comparison.
    EXPECT_EQ(saved.longitude, stored.longitude);
    EXPECT_EQ(saved.height, stored.height);

    // A null second argument marks a new configuration: there is no earlier text to compare with,
    // so each value is read from what is shown. The time becomes 1.5 / 60 = 0.025 hours, not the
    // 0.01 of the block passed in.
    const PositionInfoBlock fresh = vPositionToSave(shown, nullptr, stored);
    EXPECT_DOUBLE_EQ(fresh.time, 0.025);
    EXPECT_NEAR(fresh.latitude, stored.latitude, 0.5e-4 / 3600);
    VPositionTexts none = shown;
    // A status of -1, the case of no choice, is saved as 0 rather than kept from the stored block.
    none.status = -1;
    EXPECT_EQ(vPositionToSave(none, &shown, stored).positionStatus, 0);
}

TEST(PointPage, KeepsUntouchedValuesAndSavesEdits) {
    StaticSiteInfoBlock stored;
    stored.siteStatus = 1;
    SetFieldText(stored.siteName, "Hill");
    SetFieldText(stored.antennaModel, "0");
    SetFieldText(stored.antennaNumber, "0");
    stored.antennaHeight = 1.23456789;
    stored.minSats = 0;  // shown as "4"
    stored.eCutoff = 12;
    stored.autoLogSite = 1;
    const VSiteTexts shown = vSiteTexts(stored);
    EXPECT_EQ(shown.model, "<None>");
    EXPECT_EQ(shown.number, "<None>");
    EXPECT_EQ(shown.minSats, "4");
    EXPECT_EQ(shown.cutoff, "12");
    const VSiteSave kept = vSiteToSave(shown, &shown, stored);
    EXPECT_EQ(kept.message, 0u);
    // The page showed "4" for the stored 0, yet confirming without an edit must leave the 0 alone.
    EXPECT_EQ(kept.site.minSats, 0);
    EXPECT_EQ(kept.site.antennaHeight, stored.antennaHeight);
    EXPECT_EQ(FieldText(kept.site.siteName), "Hill");
    EXPECT_EQ(FieldText(kept.site.antennaModel), "");  // stored empty, read back as "0"
    EXPECT_EQ(FieldText(kept.site.antennaNumber), "0");
    EXPECT_EQ(kept.site.autoLogSite, 1);

    VSiteTexts edited = shown;
    // A refused model doesn't stop the save: the message is returned together with a block that
    // has an empty model and the other edits applied.
    edited.model = "a b";
    edited.minSats = "6";
    edited.cutoff = "20";
    edited.include = false;
    const VSiteSave saved = vSiteToSave(edited, &shown, stored);
    EXPECT_EQ(saved.message, kTextAntennaModelBadChars);
    EXPECT_EQ(FieldText(saved.site.antennaModel), "");
    EXPECT_EQ(saved.site.minSats, 6);
    EXPECT_EQ(saved.site.eCutoff, 20);
    EXPECT_EQ(saved.site.siteStatus, 0);
    // Without the texts first shown, the displayed "4" is what gets saved, not the stored 0.
    EXPECT_EQ(vSiteToSave(shown, nullptr, stored).site.minSats, 4);
}

}  // namespace
