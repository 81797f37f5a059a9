/*
 * Exercises the receiver-side data classes: epoch records, antenna naming and height rules, a
 * site's choice of antenna model, receiver defaults, and the loader's model getters. Each test
 * builds its own objects in memory, so the tests share no state and can run in any order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "classlib/gnss/nmodel.h"

namespace kestrova {
namespace {

// Only C1 is filled and flagged; the satellite number and the C1 value together tell which record
// a lookup returned.
NSatMeas meas(int sat, double c1)
{
    NSatMeas m;
    m.satellite = sat;
    m.C1 = c1;
    m.flags = NSatMeas::kC1;
    return m;
}

TEST(NReceiverEpoch, GrowsByTwelveKeepingRecords)
{
    NReceiverEpoch e;
    EXPECT_EQ(e.Capacity(), 12);
    // The thirteenth record no longer fits the first twelve places, so capacity goes to 24; the
    // reads below show that earlier records survive the growth.
    for (int i = 1; i <= 13; ++i)
        e.AddSatMeas(meas(i, 2e7 + i));
    EXPECT_EQ(e.Capacity(), 24);
    NSatMeas m;
    ASSERT_TRUE(e.GetSatMeasAt(11, m));
    EXPECT_EQ(m.satellite, 12);
    EXPECT_EQ(m.C1, 2e7 + 12);
    EXPECT_FALSE(e.GetSatMeasAt(13, m));
    EXPECT_FALSE(e.GetSatMeasAt(-1, m));
    int numbers[13];
    e.GetSatNumbers(numbers);
    EXPECT_EQ(numbers[12], 13);
    e.GetSatNumbers(nullptr);

    NReceiverEpoch copy;
    // The copy must own its records: it still has all 13 after the source is cleared. Clear drops
    // the records but keeps the capacity.
    copy = e;
    EXPECT_EQ(copy.Count(), 13);
    EXPECT_EQ(copy.Capacity(), 24);
    e.Clear();
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.Capacity(), 24);
    EXPECT_TRUE(copy.GetSatMeasAt(12, m));
}

TEST(NReceiverEpoch, FindsTheFirstRecordOfASatellite)
{
    NReceiverEpoch e;
    e.AddSatMeas(meas(5, 1.0));
    e.AddSatMeas(meas(38, 2.0));
    e.AddSatMeas(meas(5, 3.0));
    NSatMeas m;
    // Satellite 5 is stored twice, with 1.0 and 3.0; the earlier record wins.
    ASSERT_TRUE(e.FindSatMeas(5, m));
    EXPECT_EQ(m.C1, 1.0);
    EXPECT_FALSE(e.FindSatMeas(6, m));
    // 37 lies between the systems: GPS ends at 32 and GLONASS slot 1 is 38.
    EXPECT_FALSE(NSatMeas::IsGps(37));
    EXPECT_FALSE(NSatMeas::IsGlonass(37));
    EXPECT_TRUE(NSatMeas::IsGlonass(38));
}

TEST(NAntennaModel, NameRules)
{
    // The two rules differ both ways: a hyphen is refused in names but accepted in NGS ids, a
    // comma the reverse.
    struct Case {
        const char* text;
        bool name, ngs;
    } cases[] = {
        {"<None>", true, true},     {"TRM22020.00+GP", true, true},
        {"ABCDEFGHIJKLMNOPQ", false, false},  // 17 characters
        {"ANT(X)", false, false},   {"A<B", false, false},
        {"ASH-700", false, true},   {"ASH,700", true, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NAntennaModel::IsValidName(c.text), c.name) << c.text;
        EXPECT_EQ(NAntennaModel::IsValidNGSId(c.text), c.ngs) << c.text;
    }
}

TEST(NAntennaModel, RangesAndReduction)
{
    NAntennaModel a;
    // The radius limit itself is excluded: 10 fails, 9.9999 passes.
    a.radius = 10.0f;
    EXPECT_FALSE(a.IsValid());
    a.radius = 9.9999f;
    EXPECT_TRUE(a.IsValid());
    a.verticalOffset = 100.0f;
    EXPECT_FALSE(a.IsValid());

    NAntennaModel r;
    r.radius = 0.1f;
    r.verticalOffset = 0.05f;
    EXPECT_FLOAT_EQ(r.SlantToVertical(0.05f), 0.1f);  // below the radius: taken as it is
    // The slant is the hypotenuse and the radius (0.1, squared 0.01) one leg; the other leg plus
    // the offset is the vertical height.
    EXPECT_FLOAT_EQ(r.SlantToVertical(1.5f), std::sqrt(1.5f * 1.5f - 0.01f) + 0.05f);
    r.radius = 0;
    EXPECT_FLOAT_EQ(r.SlantToVertical(1.5f), 1.55f);
}

TEST(NSiteObs, UsesAntennaModel)
{
    NSiteObs s;
    EXPECT_TRUE(s.UsesAntennaModel());  // "<None>"
    // A real name alone is not enough; a radius or an NGS id must come with it, and an invalid
    // name overrules both.
    s.antenna.name = "TRM22020";
    EXPECT_FALSE(s.UsesAntennaModel());
    s.antenna.radius = 0.1f;
    EXPECT_TRUE(s.UsesAntennaModel());
    s.antenna.radius = 0;
    s.antenna.ngsId = "TRM22020.00+GP";
    EXPECT_TRUE(s.UsesAntennaModel());
    s.antenna.name = "BAD(NAME)";
    EXPECT_FALSE(s.UsesAntennaModel());
    EXPECT_FALSE(s.HasValidAntennaName());
    EXPECT_EQ(s.GetNotes().Count(), 0);
}

TEST(NReceiver, DefaultsAndNoise)
{
    NReceiver r;
    NReceiverEpoch e;
    EXPECT_FALSE(r.ReadEpoch(kReadFirst, e));
    EXPECT_EQ(r.GetFilePosition(), 0);
    EXPECT_DOUBLE_EQ(r.l1Phase.Sigma(10.0), 0.01 + 0.15 * std::exp(-1.5));
    EXPECT_DOUBLE_EQ(r.l2Code.Sigma(8.0), 0.25 + 10.0 * std::exp(-1.0));
    r.GetSiteObsList().Append(new NSiteObs);
    EXPECT_EQ(r.siteList.Count(), 1);
}

struct Loader : NOrbitLoader {
    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
};

TEST(NOrbitLoader, ModelsOnlyWhenHeld)
{
    Loader l;
    NGPSIonoModel iono;
    // A getter succeeds only once its flag is set, and refuses a null destination even then.
    EXPECT_FALSE(l.GetIonoModel(&iono));
    const double a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    l.iono.Set(a, b);
    l.hasIono = 1;
    EXPECT_FALSE(l.GetIonoModel(nullptr));
    ASSERT_TRUE(l.GetIonoModel(&iono));
    EXPECT_EQ(iono.beta[3], 8);
    l.hasGpsUtc = 1;
    l.gpsUtc.leapSeconds = 15;
    l.gpsUtc.referenceTime = NGPSTime(1591, 61440);
    NGPSUTCModel utc;
    ASSERT_TRUE(l.GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.leapSeconds, 15);
    EXPECT_EQ(utc.referenceTime.Week(), 1591);
    EXPECT_EQ(l.GetOrbit(kReadFirst), nullptr);
    NGLOUTCModel glo;
    EXPECT_FALSE(l.GetGLOUTCModel(&glo));
}

}  // namespace
}  // namespace kestrova
