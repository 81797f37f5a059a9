// The header lines of the Az./El. table over a display projection made from
// the program's system files.
#include "win/apps/trelvun/epoch/azelhead.h"

#include <gtest/gtest.h>

#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/tests/displayprojection.h"

namespace {

const os::ResourceModule kModule{"epoch tests", EpochStringEntries()};

class AzElHeader : public ::testing::Test {
protected:
    void SetUp() override {
        // The module pointer is global to the program, so the previous one is kept for TearDown to
        // put back; otherwise later tests would go on using this module.
        saved = os::ProgramModule();
        os::SetProgramModule(&kModule);
        // The date server is shared too; setting it here keeps the expected times independent of a
        // format left by an earlier test.
        VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 0);
    }
    void TearDown() override { os::SetProgramModule(saved); }

    // Builds the header over an empty epoch list, so the manager has no satellite to see and the
    // texts depend only on the arguments and the fixed span.
    VTextLines Header(const char* projectionId, const VSitePosition& site, const VSatelliteSet& satellites,
                      uint8_t skipUnhealthy = 1, const std::string& siteName = "") {
        const VProjectionConversionHelper projection = folder.Helper(projectionId);
        VAzElHeaderData data;
        data.almanacName = "/data/current.alm";
        // 36018 s into the week is 10:00:18 GPS time, and the 18 leap seconds bring it to 10:00
        // UTC. An hour is 360000 ticks, so the end falls at 22:00.
        data.parameters.begin = GPSTEMPS(2400, 3601800);  // 2026/01/04 10:00 UTC
        data.parameters.end = GPSTEMPS(2400, 3601800 + 12 * 360000);
        data.parameters.satellites = satellites;
        data.parameters.skipUnhealthy = skipUnhealthy;
        data.site = site;
        data.siteName = siteName;
        auto list = std::make_shared<VEpochList>();
        VEpochIterator it(list);
        const VAzElRiseSetManager manager(data.parameters, VAlmanac(), it);
        VTextLines lines;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(VAzElViewHeader(manager, false, projection).BuildLines(lines, data));
        return lines;
    }

    static VSatelliteSet All() {
        VSatelliteSet s;
        for (uint8_t slot = 1; slot <= 61; ++slot) s.Add(slot);
        return s;
    }

    displayprojection::Folder folder;
    const os::ResourceModule* saved = nullptr;
};

TEST_F(AzElHeader, GeographicLinesOfANewProject) {
    VSatelliteSet satellites = All();
    // These five slots are the only ones taken out of the set, so exactly they must come back in
    // the disabled line.
    for (uint8_t slot = 33; slot <= 37; ++slot) satellites.Remove(slot);
    const double deg = M_PI / 180;
    const VTextLines lines = Header("1", {45.50420095 * deg, -73.567361111 * deg, 35}, satellites, 0);
    // Asserted before the lines are indexed, up to 16. Passing 0 for skipUnhealthy adds the health
    // line, which makes 17 lines where the default gives 16.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "Orbelle 4.21");
    EXPECT_EQ(lines[2], "Project:           New project");
    EXPECT_EQ(lines[3], "Almanac:           /data/current.alm");
    EXPECT_EQ(lines[4], "Date:              2026/01/04 (UTC)");
    EXPECT_EQ(lines[5], "Time:              From 10:00 to 22:00");
    EXPECT_EQ(lines[7].size(), 120u);
    EXPECT_EQ(lines[7].rfind("Coordinate System: Def", 0), 0u) << lines[7];
    EXPECT_EQ(lines[7].back(), ']');
    EXPECT_EQ(lines[8].rfind("Datum:             ", 0), 0u);
    EXPECT_NE(lines[8].find(" (meters)"), std::string::npos) << lines[8];
    // 0.50420095 degrees are 30.252057 minutes, and 0.252057 minutes are 15.12342 seconds. The
    // sign of the longitude turns into the letter W.
    EXPECT_EQ(lines[9], "Position:          N 45 30 15.12342, W 73 34 02.50000, 35.000");
    EXPECT_EQ(lines[11], "SVs Disabled:      G33 G34 G35 G36 G37 ");
    EXPECT_EQ(lines[12], "SVs Visible:       None");
    EXPECT_EQ(lines[13], "Healthy Sat.:      Using both healthy and unhealthy satellites");
    EXPECT_EQ(lines[15], "Mask Angle:        15 degree");
    EXPECT_EQ(lines[16], "Obstructions Used: No");
}

TEST_F(AzElHeader, ThePositionLineNamesItsPoint) {
    const double deg = M_PI / 180;
    const VTextLines mean = Header("1", {45.5 * deg, -73.5 * deg, 35}, All(), 1, "Multiple Points");
    EXPECT_EQ(mean[9], "Position:          N 45 30 00.00000, W 73 30 00.00000, 35.000  (Multiple Points)");
    const VTextLines none = Header("1", {45.5 * deg, -73.5 * deg, 35}, All());
    EXPECT_EQ(none[9], "Position:          N 45 30 00.00000, W 73 30 00.00000, 35.000");
}

TEST_F(AzElHeader, GridPositionInUsFeet) {
    const double deg = M_PI / 180;
    const VTextLines lines = Header("2", {0, 9 * deg, 10}, All());
    EXPECT_NE(lines[8].find(" (US feet)"), std::string::npos) << lines[8];
    // 500000 m times 3937/1200 gives 1640416.667 US feet; the site lies on the equator, hence the
    // zero Y.
    EXPECT_EQ(lines[9].rfind("Position:          X: 1640416.667, Y: 0.000", 0), 0u) << lines[9];
    EXPECT_EQ(lines[11], "SVs Disabled:      None");
    EXPECT_EQ(lines.size(), 16u);  // no health line when unhealthy satellites are left out
}

// Long lists wrap onto as many lines as they need, none over 120 characters.
TEST(AzElHeaderList, WrapsLongSatelliteLists) {
    struct Case { int firstSlot; size_t lines; const char* secondLine; };
    // The label takes 19 characters and a slot 3 or 4 with its trailing space. Starting at slot
    // 33, the line holds 19 + 20 + 27 + 52 = 118 characters after R22; R23 would make it 122, so
    // it moves to the next line.
    const Case cases[] = {
        {38, 1, nullptr},                                  // 24 GLONASS slots: 106 characters
        {33, 2, "                   R23 R24 "},              // with G33..G37 the list passes 120 at R23
        {1, 3, nullptr},                                   // every slot
    };
    for (const Case& c : cases) {
        VSatelliteSet set;
        for (int slot = c.firstSlot; slot <= 61; ++slot) set.Add(static_cast<uint8_t>(slot));
        VTextLines lines;
        VAzElViewHeader::AddSatelliteList(lines, "SVs Disabled:      ", set);
        EXPECT_EQ(lines.size(), c.lines) << c.firstSlot;
        if (c.secondLine) {
            EXPECT_EQ(lines[1], c.secondLine);
        }
        std::string all;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 120u);
            // Label and continuation indent are equally wide, so cutting 19 characters from each
            // line leaves the bare list.
            all += line.substr(19);
        }
        // The first R24 found must also be the end of the text, so the last slot appears once and
        // nothing follows it.
        EXPECT_EQ(all.find("R24 "), all.size() - 4) << c.firstSlot;
    }
}

}  // namespace
