/*
 * Tests the reading of RINEX 2 navigation files, GPS and GLONASS, from text written by the tests
 * to the orbits and time models the loaders return. Small helpers build headers and records with
 * sound default values, and a test then replaces the one field it is about. Orbits are drawn with
 * kReadFirst, then kReadNext until null, and each one returned belongs to the caller. Further
 * tests damage, cut or empty the files and check the error codes, and the last one requires
 * version 3 files to be refused with a telling message.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/rinex/getrfile.h"
#include "classlib/io/rinex/tests/rinextext.h"
#include "classlib/io/testing/refusedalloc.h"

namespace kestrova {
namespace {

using rinextest::labelled;

// Right-aligns each value in a field of 19 columns behind the head, so "37.0" gets 15 blanks. The
// head is 22 columns on the first line of a GPS record and 3 on the lines after it. A value may
// not exceed 19 characters, since the padding is an unsigned difference.
std::string navLine(const std::string& head, std::initializer_list<const char*> values)
{
    std::string l = head;
    for (const char* v : values) {
        std::string f = v;
        l += std::string(19 - f.size(), ' ') + f;
    }
    return l;
}

// A GPS record: PRN, IODE, IODC, health, week, and whether line 8 is written.
std::vector<std::string> gpsRecord(const char* prn, const char* iode, const char* iodc,
                                   const char* health, const char* week, bool line8 = true)
{
    // Element n is line n + 1 of the record, which is how tests address a field: r[3] begins with
    // the ephemeris time, r[5] holds the codes on L2, the week and the L2 P flag, and r[6] the
    // accuracy, health and IODC. The exponents are written with D, d and E on purpose, as all
    // three have to be read.
    std::vector<std::string> r = {
        navLine(std::string(prn) + " 10  7  2  0  0  0.0", {"1.5D-05", "-1.5d-11", "0.0"}),
        navLine("   ", {iode, "-30.0", "4.5E-09", "1.0"}),
        navLine("   ", {"-1.0E-06", "0.01", "8.0E-06", "5153.7"}),
        navLine("   ", {"432000.0", "1.0E-07", "-2.0", "-1.0E-07"}),
        navLine("   ", {"0.96", "200.0", "0.5", "-8.0E-09"}),
        navLine("   ", {"1.0E-10", "1.0", week, "0.0"}),
        navLine("   ", {"2.0", health, "-1.0E-08", iodc}),
    };
    if (line8)
        r.push_back(navLine("   ", {"430000.0", "4.0"}));
    return r;
}

// Builds a complete GPS header from which the ION BETA or LEAP SECONDS line can be left out, since
// a model needs its lines complete. END OF HEADER comes last, so a test can insert further lines
// just before it.
std::vector<std::string> gpsHeader(bool beta = true, bool leap = true, const char* utcWeek = "1590")
{
    std::vector<std::string> h = {
        labelled("     2              NAVIGATION DATA", "RINEX VERSION / TYPE"),
        labelled("CCRINEXN V1.6.0 UX  CDDIS               03-JUL-10 15:33", "PGM / RUN BY / DATE"),
        labelled("    0.1676D-07  0.2235D-07 -0.1192D-06 -0.1192D-06", "ION ALPHA"),
    };
    if (beta)
        h.push_back(labelled("    0.1208D+06  0.1310D+06 -0.1310D+06 -0.1966D+06", "ION BETA"));
    // The week is padded to 9 columns whatever its length: "1590" gets 5 blanks, "566" gets 6.
    h.push_back(labelled(std::string("    0.133179128170D-06 0.107469588780D-12   552960") +
                             std::string(9 - std::strlen(utcWeek), ' ') + utcWeek,
                         "DELTA-UTC: A0,A1,T,W"));
    if (leap)
        h.push_back(labelled("    15", "LEAP SECONDS"));
    h.push_back(labelled("", "END OF HEADER"));
    return h;
}

// Holds the temporary directory for the length of one test and reads GPS files through the public
// type test and loader.
class RinexNavTest : public ::testing::Test {
protected:
    // Writes the lines, checks that the file is recognised as GPS navigation, and returns its
    // orbits in file order. The loader is gone when this returns, so the orbits have to stand on
    // their own.
    std::vector<std::unique_ptr<NGPSOrbit>> gps(const std::vector<std::string>& lines)
    {
        NCString name = rinextest::writeLines(dir_, "n.10n", lines);
        EXPECT_EQ(GetRinexOrbitType(name), NRinexOrbitLoader::kTypeCode);
        std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(name));
        std::vector<std::unique_ptr<NGPSOrbit>> out;
        // Only the first call asks for kReadFirst; repeating it would return the first orbit
        // without end.
        for (int i = kReadFirst;; i = kReadNext) {
            NGPSOrbit* o = loader->GetGPSOrbit(i);
            if (!o)
                break;
            out.emplace_back(o);
        }
        return out;
    }
    testsupport::TempDir dir_;
};

TEST_F(RinexNavTest, RecordsBecomeOrbitsOrAreStepped)
{
    auto lines = gpsHeader();
    // Of these records PRN 41 is stepped over, and so is PRN 7, whose IODC 38 does not agree with
    // its IODE 37. PRN 5, 6, 8 and 12 remain, in that order.
    for (const auto& rec : {gpsRecord(" 5", "37.0", "0.0", "0.0", "1590.0"),
                            gpsRecord("41", "37.0", "37.0", "0.0", "1590.0"),
                            gpsRecord(" 6", "37.0", "37.0", "1.0", "1590.0"),
                            gpsRecord(" 7", "37.0", "38.0", "0.0", "1590.0"),
                            gpsRecord(" 8", "37.0", "256.0", "0.0", "1590.0", false),
                            gpsRecord("12", "37.0", "37.0", "0.0", "566.0")})
        lines.insert(lines.end(), rec.begin(), rec.end());
    const auto orbits = gps(lines);
    // The unhealthy PRN 6 is kept with its health.
    ASSERT_EQ(orbits.size(), 4u);
    EXPECT_EQ(orbits[0]->satellite, 5);
    EXPECT_EQ(orbits[0]->Ephemeris().IODC, 37);  // IODC 0 takes the IODE
    EXPECT_EQ(orbits[1]->satellite, 6);
    EXPECT_EQ(orbits[1]->Ephemeris().health, 1);
    EXPECT_EQ(orbits[0]->Ephemeris().health, 0);
    const auto& eight = orbits[2];
    EXPECT_EQ(eight->satellite, 8);
    // The low 8 bits of IODC 256 are zero and take the IODE, while the upper bits stay: 256 + 37 =
    // 293.
    EXPECT_EQ(eight->Ephemeris().IODC, 293);
    EXPECT_DOUBLE_EQ(orbits[0]->a0, 1.5e-05);
    EXPECT_DOUBLE_EQ(orbits[0]->a1, -1.5e-11);
    // The file gives the square root of the semi-major axis; the ephemeris keeps the axis itself.
    EXPECT_DOUBLE_EQ(orbits[0]->Ephemeris().A, 5153.7 * 5153.7);
    EXPECT_EQ(orbits[0]->referenceTime.Week(), 1590);
    EXPECT_DOUBLE_EQ(orbits[0]->referenceTime.Seconds(), 432000.0);
    // An orbit is valid from two hours before its reference time to four hours after it.
    EXPECT_DOUBLE_EQ(orbits[0]->validity.begin.Seconds(), 432000.0 - 7200);
    EXPECT_DOUBLE_EQ(orbits[0]->validity.end.Seconds(), 432000.0 + 14400);
    // A 10-bit week is put right by the record's date (2010: 566 + 1024).
    EXPECT_EQ(orbits[3]->satellite, 12);
    EXPECT_EQ(orbits[3]->referenceTime.Week(), 1590);
}

// Accuracy, transmission time, codes on L2, the L2 P flag and the fit
// interval as the file writes them; a record without line 8 has no
// transmission time. A DELTA-UTC week of 10 bits takes the records' period.
TEST_F(RinexNavTest, RecordsKeepWhatTheFileSays)
{
    // The header gives the week as 566, while the records say 1590, which is 566 + 1024.
    auto lines = gpsHeader(true, true, "566");
    auto rec = gpsRecord(" 5", "37.0", "37.0", "0.0", "1590.0");
    // Values unlike the defaults of gpsRecord, so a field taken from the wrong column would show.
    rec[5] = navLine("   ", {"1.0E-10", "2.0", "1590.0", "1.0"});
    rec[6] = navLine("   ", {"4.7", "0.0", "-1.0E-08", "37.0"});
    rec[7] = navLine("   ", {"430218.0", "6.0"});
    lines.insert(lines.end(), rec.begin(), rec.end());
    auto bare = gpsRecord(" 7", "37.0", "37.0", "0.0", "1590.0", false);
    lines.insert(lines.end(), bare.begin(), bare.end());
    const auto orbits = gps(lines);
    ASSERT_EQ(orbits.size(), 2u);
    const NGPSEphemeris& e = orbits[0]->Ephemeris();
    EXPECT_DOUBLE_EQ(e.accuracy, 4.7);
    EXPECT_DOUBLE_EQ(e.transmissionTime, 430218.0);
    EXPECT_EQ(e.codesOnL2, 2);
    EXPECT_EQ(e.l2PDataFlag, 1);
    EXPECT_EQ(e.fitInterval, 1);
    EXPECT_DOUBLE_EQ(orbits[1]->Ephemeris().accuracy, 2.0);
    // A negative time marks a missing transmission time, as 0 would be a valid second of the week.
    EXPECT_LT(orbits[1]->Ephemeris().transmissionTime, 0.0);
    EXPECT_EQ(orbits[1]->Ephemeris().fitInterval, 0);

    // The UTC model is asked from a loader from which no orbit has been drawn, so the week has to
    // be completed without the caller reading records first.
    std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(rinextest::writeLines(dir_, "w.10n", lines)));
    ASSERT_TRUE(loader);
    NGPSUTCModel utc;
    ASSERT_TRUE(loader->GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.referenceTime.Week(), 1590);
    EXPECT_DOUBLE_EQ(utc.referenceTime.Seconds(), 552960);
}

// Values no broadcast field can hold were converted to integers unchecked.
TEST_F(RinexNavTest, RecordsWithFieldsOutOfRangeAreStepped)
{
    auto lines = gpsHeader();
    // The first seven break one limit each: IODE above 255 or negative, IODC above 1023 or
    // negative, and a week that is huge or negative. PRN 8 sits on the upper limits and is kept;
    // its IODC agrees with its IODE because 1023 = 3 * 256 + 255.
    for (const auto& rec : {gpsRecord(" 1", "256.0", "0.0", "0.0", "1590.0"),
                            gpsRecord(" 2", "1.0D+15", "0.0", "0.0", "1590.0"),
                            gpsRecord(" 3", "-1.0", "0.0", "0.0", "1590.0"),
                            gpsRecord(" 4", "37.0", "1024.0", "0.0", "1590.0"),
                            gpsRecord(" 5", "37.0", "-1.0D+20", "0.0", "1590.0"),
                            gpsRecord(" 6", "37.0", "37.0", "0.0", "1.0D+15"),
                            gpsRecord(" 7", "37.0", "37.0", "0.0", "-1.0"),
                            gpsRecord(" 8", "255.0", "1023.0", "0.0", "32767.0")})
        lines.insert(lines.end(), rec.begin(), rec.end());
    // The ephemeris time must lie within the week: 0 is allowed, 604800, the first second of the
    // next week, is not.
    for (const char* toe : {"-1.0", "604800.0"}) {
        auto rec = gpsRecord(" 9", "37.0", "37.0", "0.0", "590.0");
        rec[3] = navLine("   ", {toe, "1.0E-07", "-2.0", "-1.0E-07"});
        lines.insert(lines.end(), rec.begin(), rec.end());
    }
    const auto orbits = gps(lines);
    ASSERT_EQ(orbits.size(), 1u);
    EXPECT_EQ(orbits[0]->satellite, 8);
    EXPECT_EQ(orbits[0]->Ephemeris().IODE, 255);

    std::vector<std::string> glonass = {
        labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
        labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
        labelled("", "END OF HEADER"),
    };
    // Appends one GLONASS record of four lines, with slot, health and channel as the only fields
    // that vary.
    auto rec = [&](const char* slot, const char* health, const char* channel) {
        glonass.push_back(navLine(std::string(slot) + " 09  4  1  0 15  0.0", {"0.1D-03", "0.9D-12", "0.0"}));
        glonass.push_back(navLine("   ", {"-0.1D+05", "0.2D+01", "0.0", health}));
        glonass.push_back(navLine("   ", {"0.2D+05", "0.1D+00", "0.1D-08", channel}));
        glonass.push_back(navLine("   ", {"0.3D+04", "-0.3D+01", "0.0", "0.0"}));
    };
    rec(" 1", "1.0D+15", "1.0");
    rec(" 2", "-1.0D+15", "1.0");
    rec(" 3", "0.0", "1.0D+15");
    // Channels -129 and 256 lie just outside what one byte can hold, signed or unsigned.
    rec(" 4", "0.0", "-129.0");
    rec(" 5", "0.0", "256.0");
    rec(" 6", "0.0", "253.0");  // a channel written as an unsigned byte
    rec(" 7", "0.0", "-7.0");
    std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(rinextest::writeLines(dir_, "r.09g", glonass)));
    ASSERT_TRUE(loader);
    std::vector<std::pair<int, int>> kept;
    for (int i = kReadFirst;; i = kReadNext) {
        std::unique_ptr<NGLOOrbit> o(loader->GetGLOOrbit(i));
        if (!o)
            break;
        // The loader numbers GLONASS satellites from 38, so 37 is taken off to get back the slot
        // in the file.
        kept.emplace_back(o->satellite - 37, o->Ephemeris().channel);
    }
    // Channel 253 is read as 253 - 256 = -3, and -7 passes as written. The records for slots 1 to
    // 5 are stepped over without ending the file.
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{6, -3}, {7, -7}}));
}

TEST_F(RinexNavTest, HeaderModelsOnlyWhenComplete)
{
    // Each model depends on its own lines: without ION BETA there is no ionosphere model but still
    // a UTC model, and without LEAP SECONDS it is the other way round.
    struct Case {
        bool beta, leap;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        auto lines = gpsHeader(c.beta, c.leap);
        auto rec = gpsRecord(" 5", "37.0", "37.0", "0.0", "1590.0");
        lines.insert(lines.end(), rec.begin(), rec.end());
        std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(rinextest::writeLines(dir_, "m.10n", lines)));
        ASSERT_TRUE(loader);
        NGPSIonoModel iono;
        NGPSUTCModel utc;
        EXPECT_EQ(loader->GetIonoModel(&iono), c.beta);
        EXPECT_EQ(loader->GetGPSUTCModel(&utc), c.leap);
        if (c.beta) {
            EXPECT_DOUBLE_EQ(iono.alpha[0], 0.1676e-07);
            EXPECT_DOUBLE_EQ(iono.beta[3], -0.1966e+06);
        }
        if (c.leap) {
            EXPECT_EQ(utc.leapSeconds, 15);
            EXPECT_DOUBLE_EQ(utc.A0, 0.133179128170e-06);
            EXPECT_EQ(utc.referenceTime.Week(), 1590);
            EXPECT_DOUBLE_EQ(utc.referenceTime.Seconds(), 552960);
        }
    }
}

// LEAP SECONDS is the first number of columns 1-12 in both kinds of file,
// also where the writer did not right-align it in the first six.
TEST_F(RinexNavTest, LeapSecondsAnywhereInTheirTwelveColumns)
{
    // The second row has its number in columns 11 and 12, the third has two numbers of which the
    // first counts, and a blank field gives no model instead of one with zero leap seconds.
    const struct {
        const char* field;
        bool model;
        int leap;
    } cases[] = {{"    15", true, 15}, {"          16", true, 16}, {"  17    18", true, 17}, {"", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.field + "]");
        auto gpsLines = gpsHeader(true, false);
        // gpsHeader was asked to leave out its own LEAP SECONDS line, so this is the only one. It
        // goes in before the last line, END OF HEADER.
        gpsLines.insert(gpsLines.end() - 1, labelled(c.field, "LEAP SECONDS"));
        const auto rec = gpsRecord(" 5", "37.0", "37.0", "0.0", "1590.0");
        gpsLines.insert(gpsLines.end(), rec.begin(), rec.end());
        auto gpsLoader = std::make_unique<NRinexOrbitLoader>(rinextest::writeLines(dir_, "l.10n", gpsLines));
        NGPSUTCModel utc;
        EXPECT_EQ(gpsLoader->GetGPSUTCModel(&utc), c.model);
        if (c.model) {
            EXPECT_EQ(utc.leapSeconds, c.leap);
        }

        // This file ends with its header: the GLONASS time model is taken from header lines alone
        // and needs no record.
        const std::vector<std::string> gloLines = {
            labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
            labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
            labelled("  2009     4     1   -0.139698386192D-08", "CORR TO SYSTEM TIME"),
            labelled(c.field, "LEAP SECONDS"),
            labelled("", "END OF HEADER"),
        };
        auto gloLoader = std::make_unique<NRinexGlonassOrbitLoader>(rinextest::writeLines(dir_, "l.09g", gloLines));
        NGLOUTCModel glo;
        EXPECT_EQ(gloLoader->GetGLOUTCModel(&glo), c.model);
        if (c.model) {
            EXPECT_EQ(glo.leapSeconds, c.leap);
        }
    }
}

// A GLONASS orbit is dated by its record's epoch plus the header's
// correction when the header gives the whole time model; without LEAP
// SECONDS there is no model and the epoch stands as written.
TEST_F(RinexNavTest, GlonassOrbitTimesFollowTheTimeModel)
{
    const std::string record[] = {
        navLine(" 3 09  4  1  0 15  0.0", {"0.1D-03", "0.9D-12", "0.0"}),
        navLine("   ", {"-0.1D+05", "0.2D+01", "0.0", "0.0"}),
        navLine("   ", {"0.2D+05", "0.1D+00", "0.1D-08", "1.0"}),
        navLine("   ", {"0.3D+04", "-0.3D+01", "0.0", "0.0"}),
    };
    // Loads the same record under a header with or without LEAP SECONDS, reports through hasModel
    // whether there was a time model, and hands over the first orbit. The orbit outlives the
    // loader, which ends with the call.
    const auto orbitOf = [&](bool leap, NGLOUTCModel* model, bool& hasModel) {
        std::vector<std::string> lines = {
            labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
            labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
            labelled("  2009     4     1   -0.250000000000D+00", "CORR TO SYSTEM TIME"),
        };
        if (leap)
            lines.push_back(labelled("    15", "LEAP SECONDS"));
        lines.push_back(labelled("", "END OF HEADER"));
        lines.insert(lines.end(), std::begin(record), std::end(record));
        std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(rinextest::writeLines(dir_, "t.09g", lines)));
        EXPECT_TRUE(loader);
        hasModel = loader && loader->GetGLOUTCModel(model);
        return std::unique_ptr<NGLOOrbit>(loader ? loader->GetGLOOrbit(kReadFirst) : nullptr);
    };
    NGLOUTCModel model;
    // Each flag starts at the opposite of what is expected, so a call that failed to set it would
    // be noticed.
    bool withModel = false, withoutModel = true;
    const auto corrected = orbitOf(true, &model, withModel);
    const auto asWritten = orbitOf(false, &model, withoutModel);
    ASSERT_TRUE(corrected);
    ASSERT_TRUE(asWritten);
    EXPECT_TRUE(withModel);
    EXPECT_FALSE(withoutModel);
    ::NGPSTime epoch;
    // The epoch of the record, 1 April 2009 00:15:00, with the year in two digits as the file has
    // it. Comparing with it shows that no leap seconds are added to an orbit without a model.
    epoch.SetDateTime(9, 4, 1, 0, 15, 0.0);
    EXPECT_EQ(asWritten->referenceTime, NGPSTime(epoch));
    // The correction of -0.25 s is added with the sign it has in the header. A quarter of a second
    // has an exact binary form, which makes it a good value for a comparison of differences.
    EXPECT_DOUBLE_EQ(corrected->referenceTime - asWritten->referenceTime, -0.25);
    EXPECT_EQ(corrected->clockTime, corrected->referenceTime);
    // A GLONASS orbit is valid for 15 minutes on either side of its reference time, which here
    // already includes the correction.
    EXPECT_DOUBLE_EQ(corrected->validity.begin - corrected->referenceTime, -900.0);
    EXPECT_DOUBLE_EQ(corrected->validity.end - corrected->referenceTime, 900.0);
}

// An orbit that cannot be allocated is each loader's error 1.
TEST_F(RinexNavTest, RefusedOrbitAllocations)
{
    using namespace refusedalloc;
    auto gpsLines = gpsHeader();
    const auto rec = gpsRecord(" 5", "37.0", "37.0", "0.0", "1590.0");
    gpsLines.insert(gpsLines.end(), rec.begin(), rec.end());
    const NCString gpsName = rinextest::writeLines(dir_, "a.10n", gpsLines);
    const NCString gloName = rinextest::writeLines(dir_, "a.09g", {
        labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
        labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
        labelled("", "END OF HEADER"),
        navLine(" 3 09  4  1  0 15  0.0", {"0.1D-03", "0.9D-12", "0.0"}),
        navLine("   ", {"-0.1D+05", "0.2D+01", "0.0", "0.0"}),
        navLine("   ", {"0.2D+05", "0.1D+00", "0.1D-08", "1.0"}),
        navLine("   ", {"0.3D+04", "-0.3D+01", "0.0", "0.0"}),
    });
    // The callbacks hold their own copy of the file name and build a new loader on each call, so
    // one run leaves nothing behind for another.
    const auto gpsLoader = [gpsName] { return std::make_unique<NRinexOrbitLoader>(gpsName); };
    const auto gloLoader = [gloName] { return std::make_unique<NRinexGlonassOrbitLoader>(gloName); };
    ExpectRaised({
        {"GPS", Refusing(sizeof(NGPSOrbit), 1, gpsLoader, kFirstGpsOrbit), Expected<NXRinexOrbit>(1)},
        {"GLONASS", Refusing(sizeof(NGLOOrbit), 1, gloLoader, kFirstGloOrbit), Expected<NXRinexGlonassOrbit>(1)},
    });
}

TEST_F(RinexNavTest, GlonassRecordsAndTimeModel)
{
    std::vector<std::string> lines = {
        labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
        labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
        labelled("  2009     4     1   -0.139698386192D-08", "CORR TO SYSTEM TIME"),
        labelled("    15", "LEAP SECONDS"),
        labelled("", "END OF HEADER"),
    };
    // Appends a record whose slot and health can be chosen; the other fields stay fixed and are
    // checked on the first orbit below.
    auto rec = [&](const char* slot, const char* health) {
        lines.push_back(navLine(std::string(slot) + " 09  4  1  0 15  0.0", {"0.1D-03", "0.9D-12", "0.0"}));
        lines.push_back(navLine("   ", {"-0.1D+05", "0.2D+01", "0.0", health}));
        lines.push_back(navLine("   ", {"0.2D+05", "0.1D+00", "0.1D-08", "-3.0"}));
        lines.push_back(navLine("   ", {"0.3D+04", "-0.3D+01", "0.0", "0.0"}));
    };
    // Slots 24, 0, 25 and 3 in file order, so the second orbit returned must already be slot 3.
    rec("24", "0.0");
    rec(" 0", "0.0");
    rec("25", "0.0");
    rec(" 3", "1.0");
    NCString name = rinextest::writeLines(dir_, "g.09g", lines);
    ASSERT_EQ(GetRinexOrbitType(name), NRinexGlonassOrbitLoader::kTypeCode);
    std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(name));
    NGLOUTCModel model;
    ASSERT_TRUE(loader->GetGLOUTCModel(&model));
    EXPECT_EQ(model.leapSeconds, 15);
    // tauC has the opposite sign of the correction in the CORR TO SYSTEM TIME line, which is
    // written as a negative number.
    EXPECT_DOUBLE_EQ(model.tauC, 0.139698386192e-08);
    std::unique_ptr<NGLOOrbit> o(loader->GetGLOOrbit(kReadFirst));
    ASSERT_TRUE(o);
    // Slot 24, the highest, has satellite number 24 + 37 = 61.
    EXPECT_EQ(o->satellite, 61);
    EXPECT_EQ(o->Ephemeris().channel, -3);
    // The file has kilometres, and kilometres per second and per second squared; the ephemeris is
    // in metres, hence the factor 1000 on position, velocity and acceleration.
    EXPECT_DOUBLE_EQ(o->Ephemeris().x, -0.1e+05 * 1000);
    EXPECT_DOUBLE_EQ(o->Ephemeris().vy, 0.1e+00 * 1000);
    EXPECT_DOUBLE_EQ(o->Ephemeris().ay, 0.1e-08 * 1000);
    EXPECT_DOUBLE_EQ(o->a0, 0.1e-03);
    EXPECT_EQ(o->Ephemeris().health, 0);
    // Slots 0 and 25 are no GLONASS slots; the unhealthy slot 3 is kept with
    // its health, as the file says.
    o.reset(loader->GetGLOOrbit(kReadNext));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->satellite, 3 + 37);
    EXPECT_EQ(o->Ephemeris().health, 1);
    EXPECT_EQ(loader->GetGLOOrbit(kReadNext), nullptr);
    // A GLONASS header with a GPS label is no GLONASS navigation file.
    lines.insert(lines.begin() + 2, labelled("    0.1676D-07", "ION ALPHA"));
    EXPECT_THROW(NRinexGlonassOrbitLoader(rinextest::writeLines(dir_, "bad.09g", lines)), NXRinexGlonassOrbit);
}

// The frame time is written in UTC seconds of the day (2.01) or of the week
// (2.10 on) and kept in seconds of the Moscow day; the age as written.
TEST_F(RinexNavTest, GlonassFrameTimeAndAgeAsTheFileWritesThem)
{
    // Moscow time is three hours, 10800 s, ahead of UTC. For the first row 83190 + 10800 = 93990,
    // and less one day of 86400 that is 7590. The second is 342390 - 3 * 86400 = 83190 and ends
    // the same. 75600 + 10800 is exactly one day and must give 0, not 86400. An age of 40 exceeds
    // 31, the most 5 bits hold, and becomes 0.
    const struct {
        const char* frameTime;
        const char* age;
        int32_t moscow;
        int32_t days;
    } cases[] = {
        {"0.831900000000D+05", "0.1D+01", 7590, 1},   // 23:06:30 UTC
        {"0.342390000000D+06", "0.0", 7590, 0},       // the same, third day of the week
        {"0.900000000000D+03", "0.3D+01", 11700, 3},
        {"0.0", "0.0", 10800, 0},
        {"0.756000000000D+05", "0.4D+02", 0, 0},      // no age of 5 bits
    };
    std::vector<std::string> lines = {
        labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
        labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
        labelled("", "END OF HEADER"),
    };
    // The records share slot and epoch and differ only in frame time and age. Each is expected
    // back as its own orbit, so the loader may not merge them.
    for (const auto& c : cases) {
        lines.push_back(navLine(" 3 09  4  1  0 15  0.0", {"0.1D-03", "0.9D-12", c.frameTime}));
        lines.push_back(navLine("   ", {"-0.1D+05", "0.2D+01", "0.0", "0.0"}));
        lines.push_back(navLine("   ", {"0.2D+05", "0.1D+00", "0.1D-08", "1.0"}));
        lines.push_back(navLine("   ", {"0.3D+04", "-0.3D+01", "0.0", c.age}));
    }
    std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(rinextest::writeLines(dir_, "tk.09g", lines)));
    ASSERT_TRUE(loader);
    // The cases and the orbits are walked in step; the first read asks for the first record and
    // the later ones for the next.
    int mode = kReadFirst;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        std::unique_ptr<NGLOOrbit> o(loader->GetGLOOrbit(mode));
        mode = kReadNext;
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Ephemeris().frameTime, c.moscow);
        EXPECT_EQ(o->Ephemeris().age, c.days);
    }
}

// A damaged GLONASS file raises the GLONASS errors with their codes: the
// header's error becomes the file's 4, and that the loader's 3; a record cut
// after its first lines is the file's 1.
TEST_F(RinexNavTest, GlonassFileErrorsCarryTheirCodes)
{
    // Left without END OF HEADER so that each damaged variant can add its own lines before it.
    const std::vector<std::string> header = {
        labelled("     2.01           GLONASS NAV DATA", "RINEX VERSION / TYPE"),
        labelled("CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53", "PGM / RUN BY / DATE"),
        labelled("    15", "LEAP SECONDS"),
    };
    auto badHeader = header;
    badHeader.push_back(labelled("    0.1676D-07", "ION ALPHA"));
    badHeader.push_back(labelled("", "END OF HEADER"));
    // The file class is opened directly here to see its own code; the loader below wraps the same
    // failure in its own exception type.
    NRinexGlonassOrbFile file;
    try {
        file.Open(rinextest::writeLines(dir_, "h.09g", badHeader), NCFile::ModeOf(std::ios::in), 0666);
        ADD_FAILURE() << "a GPS label in a GLONASS header was taken";
    } catch (const NXRinexGlonassOrbFile& x) {
        EXPECT_EQ(x.Code(), NXRinexGlonassOrbFile::kBadHeader);
    }
    try {
        NRinexGlonassOrbitLoader loader(rinextest::writeLines(dir_, "h2.09g", badHeader));
        ADD_FAILURE() << "a GPS label in a GLONASS header was taken";
    } catch (const NXRinexGlonassOrbit& x) {
        EXPECT_EQ(x.Code(), NXRinexGlonassOrbit::kCannotLoad);
    }
    auto cut = header;
    cut.push_back(labelled("", "END OF HEADER"));
    cut.push_back(navLine(" 3 09  4  1  0 15  0.0", {"0.1D-03", "0.9D-12", "0.0"}));
    cut.push_back(navLine("   ", {"-0.1D+05", "0.2D+01", "0.0", "0.0"}));
    // Stands outside the try block: a cut record must not stop the loader from being built, as the
    // error belongs to the read that meets it.
    NRinexGlonassOrbitLoader loader(rinextest::writeLines(dir_, "cut.09g", cut));
    try {
        // Deleting the result keeps the failing path from leaking an orbit, and deleting null is
        // harmless.
        delete loader.GetGLOOrbit(kReadFirst);
        ADD_FAILURE() << "a record cut after line 2 was read";
    } catch (const NXRinexGlonassOrbFile& x) {
        EXPECT_EQ(x.Code(), NXRinexGlonassOrbFile::kRecordCut);
    }
}

TEST_F(RinexNavTest, TypeTestsAndDamagedFiles)
{
    const auto obsLine = labelled("     2.11           OBSERVATION DATA    M", "RINEX VERSION / TYPE");
    // An observation file and an empty file are both no orbit files, type 0, and are told apart
    // from navigation files without an exception. In the same way a navigation file gives no
    // receiver, only null.
    EXPECT_EQ(GetRinexOrbitType(rinextest::writeLines(dir_, "o", {obsLine, labelled("", "END OF HEADER")})), 0);
    EXPECT_EQ(GetRinexOrbitType(rinextest::writeLines(dir_, "e", {})), 0);
    EXPECT_EQ(GetRinexReceiver(rinextest::writeLines(dir_, "n", gpsHeader()), 1, 1), nullptr);
    auto lines = gpsHeader();
    for (int k = 0; k < 3; ++k) {
        auto rec = gpsRecord(" 5", "37.0", "37.0", "0.0", "1590.0");
        lines.insert(lines.end(), rec.begin(), rec.end());
    }
    std::string whole;
    for (const auto& l : lines)
        whole += l + "\n";
    // Cuts the file every 11 bytes, from inside the END OF HEADER line up to its full length, so
    // that the cuts fall at changing columns of header and record lines.
    for (size_t cut = whole.find("END OF HEADER"); cut <= whole.size(); cut += 11) {
        const auto p = dir_ / "cut.10n";
        // Binary mode keeps the length equal to the cut, and the stream is closed before the
        // loader opens the file.
        std::ofstream(p, std::ios::binary) << whole.substr(0, cut);
        // A cut file may give no loader, fewer orbits or an exception of the library. It may not
        // give more than the three orbits written, nor go on without end, which the limit of ten
        // reads would show.
        try {
            std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(p.c_str()));
            int n = 0;
            for (int i = kReadFirst; loader && n < 10; i = kReadNext) {
                std::unique_ptr<NOrbit> o(loader->GetOrbit(i));
                if (!o)
                    break;
                ++n;
            }
            EXPECT_LE(n, 3);
        } catch (const NCException&) {
        }
    }
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// Version 3 files are recognised and refused with a message that says so:
// an observation file was refused as a bad header without one, and a 3.03
// navigation file read as one without orbits.
TEST(RinexVersion3, RefusedWithAMessage)
{
    testsupport::TempDir dir;
    const std::string pgm = labelled("sbf2rin-13.4.5                          20180114 000000 UTC", "PGM / RUN BY / DATE");
    // The file names follow the usual endings, but the expected kind is given by the version line.
    // The second file has no observation types at all, so the version has to be reported before
    // the header is found wanting.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool observations;
    } cases[] = {
        {"o.18o",
         {labelled("     3.02           OBSERVATION DATA    M", "RINEX VERSION / TYPE"), pgm,
          labelled("G    4 C1C L1C D1C S1C", "SYS / # / OBS TYPES"), labelled("", "END OF HEADER"),
          "> 2018 01 14 00 00  0.0000000  0  1", "G05  22713931.387   119361999.117"},
         true},
        {"e.18o",
         {labelled("     3.04           OBSERVATION DATA    E", "RINEX VERSION / TYPE"), pgm,
          labelled("", "END OF HEADER")},
         true},
        {"n.18n",
         {labelled("     3.03           N: GNSS NAV DATA    M: Mixed", "RINEX VERSION / TYPE"), pgm,
          labelled("", "END OF HEADER"),
          "G05 2018 01 14 00 00 00 1.500000000000E-05-1.500000000000E-11 0.000000000000E+00"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NCString name = rinextest::writeLines(dir, c.name, c.lines);
        try {
            if (c.observations) {
                // The type test still recognises a version 3 file by its kind. The refusal has to
                // come from building the receiver or loader, since a plain "not a RINEX file"
                // would tell the user nothing.
                EXPECT_EQ(GetRinexReceiverType(name), NRinexRcvr::kTypeCode);
                std::unique_ptr<NRinexRcvr> r(GetRinexReceiver(name, 1, 1));
            } else {
                EXPECT_EQ(GetRinexOrbitType(name), NRinexOrbitLoader::kTypeCode);
                std::unique_ptr<NOrbitLoader> l(GetRinexOrbitLoader(name));
            }
            // Reached only if nothing was thrown, which includes a null receiver or loader.
            ADD_FAILURE() << "read as RINEX 2";
        } catch (const NCException& e) {
            // The text is searched and not compared whole, so the description may carry more than
            // this phrase.
            EXPECT_NE(e.Describe().find("RINEX 3 is not read"), std::string::npos) << e.Describe();
        }
    }
}

}  // namespace
}  // namespace kestrova
