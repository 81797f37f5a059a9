#include "indep/convert/hlpangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Parts {
    std::string d, m, s, h;
};

Parts parts(double angle, int kind, unsigned short decimals, bool strip) {
    Parts p;
    vDegToDMSText(p.d, p.m, p.s, p.h, angle, kind, nullptr, decimals, strip);
    return p;
}

TEST(AngleTextTest, PartsOfTheWorkedExamples) {
    struct Case {
        double angle;
        int kind;
        unsigned short decimals;
        bool strip;
        const char *d, *m, *s, *h;
    } cases[] = {
        {-33.5, kAngleLatitude, 2, false, "33", "30", "00.00", "S"},
        {5.25, kAngleLongitude, 5, false, "  5", "15", "00.00000", "E"},
        {5.25, kAngleLongitude, 5, true, "5", "15", "00.00000", "E"},
        {190, kAngleLongitude, 2, true, "170", "00", "00.00", "W"},
        {91, kAngleLatitude, 2, true, "89", "00", "00.00", "S"},
        {-1, kAngleGeneric, 5, true, "1", "00", "00.00000", "-"},
        {1e9 + 0.5, kAngleLongitude, 1, true, "79", "30", "00.0", "W"},  // many turns, one step
        // Seconds that would show as 60.00 carry into the minutes and degrees.
        {10 + 59.0 / 60 + 59.996 / 3600, kAngleLongitude, 2, true, "11", "00", "00.00", "E"},
        {10 + 59.0 / 60 + 59.994 / 3600, kAngleLongitude, 2, true, "10", "59", "59.99", "E"},
        {10 + 59.0 / 60 + 59.96 / 3600, kAngleLongitude, 1, true, "11", "00", "00.0", "E"},
    };
    for (const Case& c : cases) {
        Parts p = parts(c.angle, c.kind, c.decimals, c.strip);
        SCOPED_TRACE(testing::Message() << c.angle << " kind " << c.kind);
        EXPECT_EQ(p.d, c.d);
        EXPECT_EQ(p.m, c.m);
        EXPECT_EQ(p.s, c.s);
        EXPECT_EQ(p.h, c.h);
    }
}

TEST(AngleTextTest, Lines) {
    struct Case {
        double angle;
        int kind;
        unsigned short decimals;
        int hemisphereLast;
        bool strip;
        const char* line;
    } cases[] = {
        {-33.5, kAngleLatitude, 2, 0, false, "S 33 30 00.00"},
        {-33.5, kAngleLatitude, 2, 1, false, "33 30 00.00 S"},
        {-33.5, kAngleLatitude, 2, 0, true, "S33 30 00.00"},
        {-1.0, kAngleGeneric, 5, 0, false, "-1 00 00.00000"},
        {1.0, kAngleGeneric, 5, 0, false, " 1 00 00.00000"},
        {5.25, kAngleLongitude, 5, 0, false, "E   5 15 00.00000"},
    };
    for (const Case& c : cases) {
        std::string line;
        vDegToDMSLine(line, c.angle, c.kind, nullptr, c.decimals, c.hemisphereLast, c.strip);
        EXPECT_EQ(line, c.line) << c.angle;
    }
    std::string untouched = "keep";
    vDegToDMSLine(untouched, 1, kAngleLatitude, nullptr, 2, 7, false);
    EXPECT_EQ(untouched, "keep");
    std::string fromRadians;
    vRadToDMSLine(fromRadians, -33.5 * M_PI / 180, kAngleLatitude, nullptr, 2, 0, false);
    EXPECT_EQ(fromRadians, "S 33 30 00.00");
}

TEST(AngleTextTest, Reading) {
    double angle;
    vDMSTextToDeg(&angle, "45", "30", "0.0", "S", kAngleLatitude, nullptr, 5);
    EXPECT_DOUBLE_EQ(angle, -(45.5 + 1e-6 / 3600));
    vDMSTextToDeg(&angle, "45", "30", "0.0", "s", kAngleLatitude, nullptr, 5);  // letters are exact
    EXPECT_GT(angle, 0);
    vDMSTextToDeg(&angle, "12x", "junk", "7.5abc", "E", kAngleLongitude, nullptr, 1);
    EXPECT_DOUBLE_EQ(angle, 12 + (7.5 + 0.01) / 3600);
    double radians;
    vDMSTextToRad(&radians, "90", "0", "0", "N", kAngleLatitude, nullptr, 2);
    EXPECT_NEAR(radians, M_PI / 2, 1e-8);
}

TEST(AngleTextTest, HemisphereLettersFromTheStringTable) {
    static const os::StringEntry kGerman[] = {{20700, "N"}, {20701, "S"}, {20702, "O"}, {20703, "W"}};
    static const os::StringEntry kPartial[] = {{20702, "O"}, {20703, ""}};
    const os::ResourceModule german{"german", kGerman};
    const os::ResourceModule partial{"partial", kPartial};
    std::string positive, negative;
    vGetHemisphereLetters(kAngleLongitude, positive, negative, &german);
    EXPECT_EQ(positive + negative, "OW");
    vGetHemisphereLetters(kAngleLongitude, positive, negative, &partial);
    EXPECT_EQ(positive + negative, "EW");
    vGetHemisphereLetters(kAngleLatitude, positive, negative, nullptr);
    EXPECT_EQ(positive + negative, "NS");
    vGetHemisphereLetters(kAngleGeneric, positive, negative, &german);
    EXPECT_EQ(positive + negative, " -");

    // Without a module the program's own table is asked.
    os::SetProgramModule(&german);
    std::string line;
    vDegToDMSLine(line, -5.25, kAngleLongitude, nullptr, 2, 1, true);
    os::SetProgramModule(nullptr);
    EXPECT_EQ(line, "5 15 00.00 W");
    vDegToDMSLine(line, 5.25, kAngleLongitude, &german, 2, 1, true);
    EXPECT_EQ(line, "5 15 00.00 O");
}

TEST(AngleTextTest, ConverterObjects) {
    VDMSConvert convert(2, 1);
    EXPECT_EQ(convert.Latitude().ToText(-33.5), "33 30 00.00 S");
    EXPECT_EQ(convert.Longitude().ToText(5.25), "  5 15 00.00 E");
    EXPECT_NEAR(convert.Latitude().FromText("  33 30 00.00 S"), -33.5, 1e-6);
    convert.SetHemisphereLast(0);
    EXPECT_NEAR(convert.Longitude().FromText("W 170 15 00.00"), -170.25, 1e-6);
    std::string d, m, s, h;
    convert.Longitude().ToParts(-170.25, d, m, s, h);
    EXPECT_EQ(d + "|" + m + "|" + s + "|" + h, "170|15|00.00|W");
    VDMSConvertHelper generic;
    EXPECT_EQ(generic.ToText(-1), "-1 00 00.00000");
}

}  // namespace
