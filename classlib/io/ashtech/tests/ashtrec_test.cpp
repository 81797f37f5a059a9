// The shared Ashtech records: ephemeris forms and weeks, the orbit and its
// rejections, the "Version:" header, the session date of a file name.

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "classlib/io/ashtech/ashtrec.h"
#include "classlib/io/ashtech/tests/ashtfixture.h"

namespace kestrova {
namespace {

using namespace ashtechtest;

NGPSTime date(int y, int m, int d)
{
    NGPSTime t;
    t.SetDate(y, m, d);
    return t;
}

// The long form is one leading byte and a little-endian body, 1 + 128 = 129 bytes. The short form
// is a big-endian body and four trailing bytes, 128 + 4 = 132. Both must yield the same record.
TEST(AshtechEphemeris, BothFormsReadTheSameBody)
{
    const AshtechEphemerisRecord r = Ephemeris(1100);
    Bytes longForm(1, 0xEE), shortForm;
    PutEphemerisBody(longForm, 1, r, false);
    PutEphemerisBody(shortForm, 0, r, true);
    shortForm.insert(shortForm.end(), {1, 2, 3, 4});
    ASSERT_EQ(longForm.size(), 129u);
    ASSERT_EQ(shortForm.size(), 132u);
    // Week 500 stored either way round.
    longForm[1] = 0xF4, longForm[2] = 0x01;
    // 500 is 0x01F4, so the big-endian form has 0x01 first and the long form, behind its leading
    // byte, has 0xF4 first.
    shortForm[0] = 0x01, shortForm[1] = 0xF4;

    for (auto [bytes, form] : {std::pair{&longForm, kAshtechLongForm}, {&shortForm, kAshtechShortForm}}) {
        std::istringstream in(std::string(bytes->begin(), bytes->end()));
        AshtechEphemerisRecord got;
        ASSERT_TRUE(ReadAshtechEphemeris(got, in, form));
        // No reference time is passed, so the stored week lands in the latest period: 500 + 1024 =
        // 1524.
        EXPECT_EQ(got.week, 1524) << form;
        EXPECT_EQ(got.toe, r.toe);
        EXPECT_EQ(got.iode, r.iode);
        EXPECT_EQ(got.af0, r.af0);
        EXPECT_EQ(got.sqrtA, r.sqrtA);
        EXPECT_EQ(got.omegaDot, r.omegaDot);
        // The stream must stand right behind the record, leading or trailing bytes included, or
        // the next record would be read from the wrong place. tellg gives -1 on a failed stream,
        // so this also shows that the read did not overrun.
        EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes->size()));
    }
    // 100 of 129 bytes: the read must fail and leave the caller's record as it was.
    std::istringstream cut(std::string(longForm.begin(), longForm.begin() + 100));
    AshtechEphemerisRecord untouched;
    EXPECT_FALSE(ReadAshtechEphemeris(untouched, cut, kAshtechLongForm));
    EXPECT_EQ(untouched.week, 0);
}

TEST(AshtechEphemeris, TenBitWeeksTakeTheSessionPeriod)
{
    // Ten bits hold 0 to 1023, and the reference picks the multiple of 1024 to add: 276 + 1024 =
    // 1300 near 2005, 100 + 2048 = 2148 near 2021. A stored 1100 does not fit ten bits and is
    // taken as a full week.
    const struct {
        int stored;
        NGPSTime reference;
        int full;
    } cases[] = {
        {907, date(1997, 5, 29), 907},   // the 1990s files
        {907, NGPSTime(), 1931},         // no reference: the latest period
        {276, date(2005, 1, 1), 1300},   // after the first rollover
        {100, date(2021, 3, 1), 2148},   // after the second
        {1100, date(1997, 5, 29), 1100}, // a full week stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveAshtechWeek(c.stored, c.reference), c.full) << c.stored;
}

TEST(AshtechEphemeris, OrbitRejectsWhatTheConversionMustNotUse)
{
    // Each entry changes a good record in one respect, so a wrong result points to a single rule.
    // The lambdas capture nothing, which lets them convert to the plain function pointer.
    const struct {
        const char* what;
        void (*change)(AshtechEphemerisRecord&);
        bool accepted;
    } cases[] = {
        {"low IODE byte equals IODC's", [](AshtechEphemerisRecord&) {}, true},
        {"IODE 0x45 IODC 0x46", [](AshtechEphemerisRecord& r) { r.iode = 0x45, r.iodc = 0x46; }, false},
        {"health 1, kept with it", [](AshtechEphemerisRecord& r) { r.health = 1; }, true},
        {"health 64", [](AshtechEphemerisRecord& r) { r.health = 64; }, false},
        {"week 0", [](AshtechEphemerisRecord& r) { r.week = 0; }, false},
        {"week 6001", [](AshtechEphemerisRecord& r) { r.week = 6001; }, false},
        {"time of week 700000", [](AshtechEphemerisRecord& r) { r.timeOfWeek = 700000; }, true},
        {"time of week 700001", [](AshtechEphemerisRecord& r) { r.timeOfWeek = 700001; }, false},
        {"toe 604801", [](AshtechEphemerisRecord& r) { r.toe = 604801; }, false},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that changes do not add up.
        AshtechEphemerisRecord r = Ephemeris(1100);
        c.change(r);
        NGPSOrbit o;
        EXPECT_EQ(AshtechEphemerisToOrbit(r, o, 7), c.accepted) << c.what;
        // Health 1 is accepted but has to reach the orbit, where a user can still see it.
        if (c.accepted) {
            EXPECT_EQ(o.Ephemeris().health, r.health) << c.what;
        }
    }

    // Without an orbit size the clock terms are written, the orbit is not.
    AshtechEphemerisRecord r = Ephemeris(1100);
    // The conversion returns false after it has filled part of the orbit, so a caller must go by
    // the return value and not by whether fields are set.
    r.sqrtA = 0;
    NGPSOrbit o;
    EXPECT_FALSE(AshtechEphemerisToOrbit(r, o, 7));
    EXPECT_EQ(o.satellite, 7);
    EXPECT_EQ(o.a0, r.af0);
    EXPECT_EQ(o.Ephemeris().A, 0);
}

TEST(AshtechEphemeris, OrbitWeekFollowsTheDistanceOfToeFromTheRecordTime)
{
    // The week moves when toe and record time are more than 302400 s, half a week, apart. With toe
    // 0 and record time 302401 the nearer toe is the one in week 1101; with 302400 both are
    // equally near and the stored week stays.
    const struct {
        int toe, timeOfWeek, week;
    } cases[] = {
        {0, 302401, 1101},       // toe in the next week
        {302401, 0, 1099},       // toe in the previous week
        {0, 302400, 1100},       // exactly half a week either way keeps it
        {302400, 0, 1100},
    };
    for (const auto& c : cases) {
        AshtechEphemerisRecord r = Ephemeris(1100, c.toe);
        // Replaces the toe - 3600 that Ephemeris sets, which is negative for toe 0.
        r.timeOfWeek = c.timeOfWeek;
        NGPSOrbit o;
        ASSERT_TRUE(AshtechEphemerisToOrbit(r, o, 7));
        EXPECT_EQ(o.referenceTime.Week(), c.week) << c.toe << " " << c.timeOfWeek;
        EXPECT_EQ(o.referenceTime.Seconds(), c.toe);
        // Ephemeris gives clockTime the value of toe, so the clock reference must move to the same
        // week.
        EXPECT_EQ(o.clockTime.Week(), c.week);
    }
}

TEST(AshtechEphemeris, OrbitScalesSemicirclesAndWindowsTheValidity)
{
    AshtechEphemerisRecord r = Ephemeris(1100, 7200);
    // One semicircle, so that M0 comes out as the pi in use itself and can be compared exactly.
    r.m0 = 1.0;
    NGPSOrbit o;
    ASSERT_TRUE(AshtechEphemerisToOrbit(r, o, 7));
    EXPECT_EQ(o.Ephemeris().M0, 3.1415926535898);
    EXPECT_EQ(o.Ephemeris().omega, 0.3 * 3.1415926535898);
    EXPECT_DOUBLE_EQ(o.Ephemeris().A, 5153.7 * 5153.7);
    // Mean motion is sqrt(mu / A^3) plus deltaN. A is sqrtA squared, so A^3 is the sixth power of
    // 5153.7, and deltaN is scaled from semicircles like the angles.
    EXPECT_DOUBLE_EQ(o.Ephemeris().n,
                     std::sqrt(3.986005e14 / std::pow(5153.7, 6)) + double(r.deltaN) * 3.1415926535898);
    // For toe 7200 the window opens 7200 s before it, at the start of the week, and closes 14400 s
    // after it.
    EXPECT_EQ(o.validity.begin, NGPSTime(1100, 0));
    EXPECT_EQ(o.validity.end, NGPSTime(1100, 21600));
    // The optional last argument replaces the default pi of the conversion, which has fewer
    // digits.
    ASSERT_TRUE(AshtechEphemerisToOrbit(r, o, 7, 3.141592653589793));
    EXPECT_EQ(o.Ephemeris().M0, 3.141592653589793);
}

TEST(AshtechRawHeader, OnlyTheVersionLabelOpensTheHeader)
{
    Bytes h = RawHeader(3);
    // "Version:" has eight characters and byte 8 is its zero; what stands in byte 9 must not
    // count.
    h[9] = 'x';  // behind the label's terminating zero
    NAshtechRawHeader got;
    ASSERT_TRUE(DecodeAshtechRawHeader(h.data(), 90, got));
    EXPECT_EQ(got.firmware, "Z-XII3");
    EXPECT_EQ(got.version, 3);
    EXPECT_EQ(got.observationsPerSatellite, 3);
    // One byte short of the 90-byte header is refused.
    EXPECT_FALSE(DecodeAshtechRawHeader(h.data(), 89, got));
    // Here byte 8 is 'X' and no zero, so the label is a longer text and does not match.
    Bytes wrong = RawHeader(3, "Version:X");
    EXPECT_FALSE(DecodeAshtechRawHeader(wrong.data(), 90, got));
    // A firmware text that fills its ten bytes keeps all ten.
    for (int i = 0; i < 10; ++i)
        h[static_cast<size_t>(11 + i)] = static_cast<unsigned char>('A' + i);
    // The text now has no zero within its field, bytes 11 to 20, so the decoder has to stop by
    // length.
    ASSERT_TRUE(DecodeAshtechRawHeader(h.data(), 90, got));
    EXPECT_EQ(got.firmware, "ABCDEFGHIJ");
}

// The two digits before the dot are the year and the extension is the day of the year: 97 and 149
// give 29 May 1997. Directories and letter case do not matter. Day 400, letters in place of digits
// and an empty name give an unset time.
TEST(AshtechSessionDate, NamesCarryYearAndDay)
{
    const struct {
        const char* name;
        NGPSTime date;
    } cases[] = {
        {"blt03a97.149", date(1997, 5, 29)},
        {"/data/ELT03A97.149", date(1997, 5, 29)},
        {"sabcdb05.001", date(2005, 1, 1)},
        {"blt03a97.400", NGPSTime()},
        {"b0123a.dat", NGPSTime()},
        {"blt03axx.149", NGPSTime()},
        {"", NGPSTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AshtechSessionDate(c.name), c.date) << c.name;
}

}  // namespace
}  // namespace kestrova
