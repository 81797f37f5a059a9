#include "indep/convert/anglcnvt.h"

#include <gtest/gtest.h>

#include <numbers>

#include "indep/except/vxbase.h"

namespace {

TEST(AngleConvertTest, DegreesMinutesSeconds) {
    struct Case {
        double degrees, d, m, s;
    } cases[] = {
        {30.5, 30, 30, 0},
        {-30.25, -30, 15, 0},
        {10 + 59.0 / 60 + 59.9995 / 3600, 11, 0, 0},  // 59.9995 s carries
        {-(10 + 59.0 / 60 + 59.9995 / 3600), -11, 0, 0},
        {12 + 30.0 / 60 + 59.9995 / 3600, 12, 31, 0},
        {1e12 + 0.5, 1e12, 30, 0},  // too large to nudge: still ends
    };
    for (const Case& c : cases) {
        double d, m, s;
        vDegToDegMinSec(c.degrees, &d, &m, &s);
        EXPECT_EQ(d, c.d) << c.degrees;
        EXPECT_EQ(m, c.m) << c.degrees;
        EXPECT_NEAR(s, c.s, 1e-3) << c.degrees;
    }
    double degrees;
    vDegMinSecToDeg(-30, 15, 0, &degrees);
    EXPECT_DOUBLE_EQ(degrees, -30.25);
    vDegMinSecTextToDeg("45 30 15.5", &degrees);
    EXPECT_DOUBLE_EQ(degrees, 45 + 30.0 / 60 + 15.5 / 3600);
    vDegMinSecTextToDeg("45", &degrees);
    EXPECT_DOUBLE_EQ(degrees, 45);
}

TEST(AngleConvertTest, Texts) {
    struct Case {
        double degrees;
        const char* text;
    } cases[] = {
        {-0.5, "-0 30 00.000000"},
        {45.504305555, "45 30 15.499998"},  // the arithmetic, not a rounded 15.500000
        {-30.25, "-30 15 00.000000"},
        {0, "0 00 00.000000"},
    };
    for (const Case& c : cases) {
        char out[32];
        vDegToDegMinSecText(c.degrees, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.degrees;
    }
    char tiny[6];
    EXPECT_THROW(vDegToDegMinSecText(45.5, tiny, sizeof tiny), VXAssert);
}

TEST(AngleConvertTest, RadiansAndSignedParts) {
    double value;
    vDegToRad(180, &value);
    EXPECT_DOUBLE_EQ(value, std::numbers::pi);
    vRadToDeg(std::numbers::pi / 2, &value);
    EXPECT_DOUBLE_EQ(value, 90);
    EXPECT_EQ(iDegTextToRad("90", &value), 1);
    EXPECT_DOUBLE_EQ(value, std::numbers::pi / 2);
    EXPECT_EQ(iRadTextToDeg("junk", &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_THROW(vDegToRad(1, nullptr), VXInvalidPtr);

    char negative;
    int d, m;
    double s;
    EXPECT_EQ(iDegToSignedDMS(-0.5, &negative, &d, &m, &s), 30);
    EXPECT_TRUE(negative);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(iRadToSignedDMS(-30.25 * std::numbers::pi / 180, &negative, &d, &m, &s), 15);
    EXPECT_EQ(d, 30);
    EXPECT_EQ(iAbs(-4), 4);
}

}  // namespace
