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

// Longitudes are averaged the short way round: across ±180° the mean stays
// near ±180°, never on the far side of the earth.
TEST(AngleConvertTest, MeanLongitudeUnwrapsAcrossTheDateLine) {
    const struct {
        std::vector<double> degrees;
        double mean;
    } cases[] = {
        {{}, 0},
        {{10, 20}, 15},
        {{170, -170}, 180},
        {{-170, 170}, 180},
        {{179, -179, 178}, 179 + 1.0 / 3},
        {{-178, 179, -179}, -179 - 1.0 / 3},
        {{151.2, 8.5}, 79.85},
        {{-90, 90}, -90 + 90},
    };
    for (const auto& c : cases) {
        std::vector<double> radians;
        for (double d : c.degrees) radians.push_back(d * std::numbers::pi / 180);
        const double mean = dMeanLongitude(radians) * 180 / std::numbers::pi;
        EXPECT_NEAR(mean, c.mean, 1e-9) << testing::PrintToString(c.degrees);
        EXPECT_GT(mean, -180);
        EXPECT_LE(mean, 180);
    }
}

}  // namespace
