// The sample almanacs of the program's first run (testdata/sample, made by
// scripts/make-sample-almanac) read through the almanac factory and give the
// nominal constellations.

#include <gtest/gtest.h>

#include <cmath>

#include "indep/almanac/factory/fctalm.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"

namespace {

std::unique_ptr<VAlmanac> readSample(const char* name, unsigned code) {
    const std::string path = (testsupport::testdataRoot() / "sample" / name).string();
    VAlmanacFactory factory(path.c_str(), code, 2400);
    return factory.CreateAlmanac();
}

// Distance from the Earth's centre, not from the site: the site, a point on the equator, is there
// because vSatellitePosition asks for one.
double radiusAt(const VAlmanac& almanac, unsigned short slot, const GPSTEMPS& t) {
    VOrbitRecord r;
    vAlmanacToOrbitRecord(*almanac.GetStruct(slot), r);
    const double site[3] = {6378137, 0, 0};
    double s[3];
    vSatellitePosition(t, r, site, s);
    return std::hypot(s[0], s[1], s[2]);
}

TEST(SampleAlmanac, BothFilesHoldTheNominalConstellations) {
    const auto yuma = readSample("sample-gps.yuma", kAlmanacCodeYuma);
    const auto both = readSample("sample-gps-glonass.gps", kAlmanacCodeCorvaleQ);
    ASSERT_TRUE(yuma && both);
    // The second argument counts hundredths of a second, so 360000 is one hour and t lies three
    // hours after second 405504 of week 2400.
    const GPSTEMPS t(2400, 40550400 + 3 * 360000);
    int gps = 0, glonass = 0;
    // Slots 1 to 37 are taken as GPS and 38 to 61 as GLONASS, which leaves exactly 24 GLONASS
    // slots.
    for (unsigned short slot = 1; slot <= 61; ++slot) {
        EXPECT_EQ(yuma->IsValid(slot), slot <= 24) << slot;
        // Skipping an empty slot cannot hide a missing satellite, because the two counts after the
        // loop must each reach 24.
        if (!both->IsValid(slot)) continue;
        if (slot <= 37) {
            ++gps;
            EXPECT_NEAR(radiusAt(*both, slot, t), 26559.7e3, 1.0) << slot;
            // Both files must give the same reference time exactly, while the angles may differ by
            // the rounding of two separate texts.
            EXPECT_EQ(yuma->GetStruct(slot)->reference, both->GetStruct(slot)->reference) << slot;
            EXPECT_NEAR(yuma->GetStruct(slot)->Omega0, both->GetStruct(slot)->Omega0, 1e-6) << slot;
            EXPECT_NEAR(yuma->GetStruct(slot)->M0, both->GetStruct(slot)->M0, 1e-6) << slot;
        } else {
            ++glonass;
            EXPECT_NEAR(radiusAt(*both, slot, t), 25.51e6, 0.05e6) << slot;
        }
    }
    EXPECT_EQ(gps, 24);
    EXPECT_EQ(glonass, 24);
}

TEST(SampleAlmanac, GivesAUsableSkyForAFirstRun) {
    epochdoubles::VMemoryProject project;
    project.almanac = *readSample("sample-gps-glonass.gps", kAlmanacCodeCorvaleQ);
    project.site = epochdoubles::vSiteAt(46.5, 6.6, 400);
    project.parameters = epochdoubles::vAllSatellites(GPSTEMPS(2400, 40550400), GPSTEMPS(2400, 40550400 + 24 * 360000), 30);
    epochdoubles::VRecordingUserInterface ui;
    VEpochDocument document(project, ui);
    ASSERT_TRUE(document.ComputeEpoch());
    // 24 hours in steps of 30 minutes make 48 intervals, and with both end points 49 epochs. A
    // hard assertion, so that the loop below does not run over a wrong count.
    ASSERT_EQ(document.GetEpochCount(), 49);
    for (int i = 0; i < document.GetEpochCount(); ++i) {
        EXPECT_GE(document.GetEpoch(i).GetCount(), 10) << i;
        EXPECT_LT(document.GetEpoch(i).GetDOP().GetPDOP(), 4.0) << i;
    }
}

}  // namespace
