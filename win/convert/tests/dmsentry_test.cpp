/*
 * Checks the rules for typed angles with tables of edge cases. One table leaves the degrees field
 * with signs and limits, another turns angles into fields and back to one angle. The remaining
 * tests cover a missing hemisphere, negative zero and the range of the whole angle.
 */
#include "win/convert/dmsentry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double kDeg = std::numbers::pi / 180;

struct CheckCase {
    int kind;
    const char* typed;
    const char* degrees;  // after leaving the field
    int hemisphere;
    bool message;
    bool zeroed;
};

TEST(DegreesCheck, NormalisesSignsAndRefusesOutOfRange) {
    // Where a message is expected the sign still moves: "-95" becomes "95" in hemisphere 1 and is
    // reported as well.
    const CheckCase cases[] = {
        {kDMSLatitude, "-45", "45", 1, false, false},  {kDMSLatitude, "-0", "0", 1, false, false},
        {kDMSLatitude, "45", "45", 0, false, false},   {kDMSLatitude, "90", "90", 0, false, false},
        {kDMSLatitude, "-95", "95", 1, true, false},   {kDMSLatitude, "91", "91", 0, true, false},
        {kDMSLongitude, "360", "360", 0, false, true}, {kDMSLongitude, "-360", "360", 1, false, true},
        {kDMSLongitude, "361", "361", 0, true, false}, {kDMSLongitude, "-179", "179", 1, false, false},
    };
    for (const CheckCase& c : cases) {
        // Minutes and seconds start non-zero so that zeroing them at 360 degrees can be noticed.
        VDMSFields f{c.typed, "30", "15.00000", 0};
        const VDegreesCheck check = vCheckDegrees(f, c.kind, 5);
        EXPECT_EQ(f.degrees, c.degrees) << c.typed;
        EXPECT_EQ(f.hemisphere, c.hemisphere) << c.typed;
        EXPECT_EQ(!check.message.empty(), c.message) << c.typed;
        EXPECT_EQ(check.zeroMinutesAndSeconds, c.zeroed) << c.typed;
        if (c.zeroed) {
            EXPECT_EQ(f.minutes, "0");
            EXPECT_EQ(f.seconds, "0.00000");
        }
    }
    // Without messages, -400 passes silently but its sign is moved all the same.
    VDMSFields quiet{"-400", "0", "0", 0};
    EXPECT_TRUE(vCheckDegrees(quiet, kDMSLongitude, 5, false).message.empty());
    EXPECT_EQ(quiet.hemisphere, 1);
}

struct AngleCase {
    int kind;
    unsigned decimals;
    double degrees;
    const char* d;
    const char* m;
    const char* s;
    int hemisphere;
};

TEST(DMSFields, AngleToFieldsAndBackAtTheEdges) {
    // In the carrying row, 59.99999 seconds round to 60.0000 at four decimals, which makes 60
    // minutes and so turns 10 degrees into 11. The next row's 59.9999 fits its decimals and stays.
    const AngleCase cases[] = {
        {kDMSLatitude, 5, 0.0, "0", "00", "00.00000", 0},
        {kDMSLatitude, 5, -0.0, "0", "00", "00.00000", 0},
        {kDMSLatitude, 5, -45.5, "45", "30", "00.00000", 1},
        {kDMSLatitude, 5, 90.0, "90", "00", "00.00000", 0},
        {kDMSLatitude, 5, -90.0, "90", "00", "00.00000", 1},
        {kDMSLongitude, 5, 180.0, "180", "00", "00.00000", 0},
        {kDMSLongitude, 5, -180.0, "180", "00", "00.00000", 1},
        {kDMSLongitude, 4, -(10 + 59.0 / 60 + 59.99999 / 3600), "11", "00", "00.0000", 1},  // carries
        {kDMSLongitude, 4, 10 + 59.0 / 60 + 59.9999 / 3600, "10", "59", "59.9999", 0},
        {kDMSLatitude, 0, 12 + 34.0 / 60 + 56.0 / 3600, "12", "34", "056", 0},  // seconds are 3 wide
    };
    for (const AngleCase& c : cases) {
        const VDMSFields f = vRadToDMSFields(c.degrees * kDeg, c.kind, c.decimals);
        EXPECT_EQ(f.degrees, c.d) << c.degrees;
        EXPECT_EQ(f.minutes, c.m) << c.degrees;
        EXPECT_EQ(f.seconds, c.s) << c.degrees;
        EXPECT_EQ(f.hemisphere, c.hemisphere) << c.degrees;
        // Back to one angle, within the last shown decimal of a second.
        const double back = dDMSFieldsToRad(f, c.kind, c.decimals) / kDeg;
        // The fields hold no sign, so this sum is compared with the size of the returned angle.
        const double shown = std::stod(f.degrees) + std::stod(f.minutes) / 60 + std::stod(f.seconds) / 3600;
        // For 5 decimals the tolerance is 0.00001 / 3600, about 2.8e-9 degrees.
        EXPECT_NEAR(std::fabs(back), shown, std::pow(10.0, -static_cast<int>(c.decimals)) / 3600) << c.degrees;
        // Zero has no sign to compare, so those rows skip this check.
        if (shown > 0) {
            EXPECT_EQ(back < 0, c.hemisphere == 1) << c.degrees;
        }
    }
}

TEST(DMSFields, NoHemisphereChosenIsPositiveAndNegativeZeroStaysZero) {
    VDMSFields none{"12", "30", "00.00000", -1};
    EXPECT_GT(dDMSFieldsToRad(none, kDMSLatitude, 5), 0);
    VDMSFields minusZero{"-0", "0", "0.00000", 0};
    vCheckDegrees(minusZero, kDMSLatitude, 5);
    const double a = dDMSFieldsToRad(minusZero, kDMSLatitude, 5);
    EXPECT_LE(a, 0);
    EXPECT_NEAR(a, 0, 1e-10);
    // The table above gives hemisphere 0 for a plain -0.0, so hemisphere 1 here requires an angle
    // slightly below zero, yet within the 1e-10 checked before.
    EXPECT_EQ(vRadToDMSFields(a, kDMSLatitude, 5).hemisphere, 1);
}

TEST(DMSFields, WholeAngleRange) {
    // The limit itself is allowed, and a tenth of a second beyond it is not: minutes and seconds
    // count, not the degrees alone.
    EXPECT_TRUE(boDMSFieldsInRange({"90", "0", "0", 0}, kDMSLatitude));
    EXPECT_FALSE(boDMSFieldsInRange({"90", "0", "0.1", 0}, kDMSLatitude));
    EXPECT_TRUE(boDMSFieldsInRange({"359", "59", "59.9", 1}, kDMSLongitude));
    EXPECT_FALSE(boDMSFieldsInRange({"360", "0", "1", 0}, kDMSLongitude));
}

}  // namespace
