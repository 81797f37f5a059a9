// The display projection helper over a settings file and the record files.

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "indep/project/datum.h"
#include "indep/project/recfile.h"
#include "indep/project/tests/programfolders.h"
#include "indep/project/tests/projtest_util.h"
#include "testsupport/realdata.h"
#include "win/project/hlpprojc.h"
#include "win/project/rules/projlist.h"

namespace fs = std::filesystem;
using projtest::kDeg;
using projtest::storedDefinition;

namespace {

// Sets up a small folder of record files with four definitions and one extra datum, then builds
// conversion helpers from a settings file that names a definition by id. The helper reads
// everything from disk when constructed, so files must be complete and closed before that.
// Afterwards it converts coordinates to the chosen definition's projection or datum and tells its
// names. Definitions 1, 2 and 4 are geographic and differ in datum, while 3 is a grid in feet.
class DisplayHelper : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ELLIPS.DAT", "USRDATUM.DAT", "PRJTYPES.DAT"})
            fs::copy_file(fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / name, dir / name);
        VProjectionDefFileManager file((dir / "USRPRJ.DAT").string(), ProjFileMode::Create);
        // Records are written straight to the stream, so it must stand behind the header first.
        // Their order in the file decides which definition counts as the first.
        file.SeekPastHeader();
        storedDefinition(1, kProjTypeGeographic, 10008, 1.0).Write(file.Stream());
        storedDefinition(2, kProjTypeGeographic, 10001, 1.0).Write(file.Stream());
        storedDefinition(3, 53, 10002, 0.3048, {0, 0, 0, 0, 0, 0, 32, 0.9996}).Write(file.Stream());
        storedDefinition(4, kProjTypeGeographic, 10009, 1.0).Write(file.Stream());
        ASSERT_TRUE(file.Commit());
        // A user datum on the WGS84 ellipsoid that is shifted from WGS84.
        VDatumManager datums((dir / "USRDATUM.DAT").c_str(), 10001);
        auto* shifted = new VDatum;
        std::snprintf(shifted->name, sizeof shifted->name, "Shifted");
        shifted->ellipsoidCode = 8;
        shifted->dx = 100.0;
        shifted->scale = 1.0;
        datums.AddDatum(shifted);
        // The helpers open the file themselves, so the datum must be saved and not just added in
        // memory. Definition 4 refers to it as 10009, the id it has to receive from AddDatum.
        ASSERT_TRUE(datums.SaveToOwnFile());
    }

    VProjectionConversionHelper helperFor(const char* idText) {
        const fs::path ini = dir / "TRELVUN.INI";
        // The unnamed stream is closed at the end of this statement, so the settings are on disk
        // before the helper reads them.
        std::ofstream(ini) << "[PROJECTION]\nPROJECTIONID=" << idText << "\n";
        return VProjectionConversionHelper(ini, dir.path().string());
    }

    testsupport::TempDir dir;
};

// The coordinate entry page lists the definitions in the same order and
// takes the first one too.
TEST_F(DisplayHelper, UnknownOrMissingIdTakesTheFirstDefinition) {
    // No settings file at all and an id that no definition has, such as 77, both end at definition
    // 1.
    EXPECT_EQ(VProjectionConversionHelper(dir / "none.ini", dir.path().string()).GetDefinitionId(), 1);
    EXPECT_EQ(helperFor("77").GetDefinitionId(), 1);
    EXPECT_EQ(helperFor("2").GetDefinitionId(), 2);
}

// A projection file or the types file that cannot be read is told the same
// way, naming the file.
TEST_F(DisplayHelper, UnreadableFilesAreTheListsFailure) {
    for (const char* name : {"USRPRJ.DAT", "PRJTYPES.DAT"}) {
        SCOPED_TRACE(name);
        const std::string saved = (dir / (std::string(name) + ".keep")).string();
        fs::rename(dir / name, saved);
        std::ofstream(dir / name) << "not a record file";
        try {
            helperFor("3");
            ADD_FAILURE() << "no exception";
        } catch (const VXIterProjection& e) {
            EXPECT_NE(e.Text().find(name), std::string::npos) << e.Text();
        }
        // Puts the good file back over the bad one, so the next pass has a single unreadable file
        // and the name in the message is unambiguous.
        fs::rename(saved, dir / name);
    }
}

TEST_F(DisplayHelper, GridCoordinatesInTheDefinitionsUnit) {
    const auto helper = helperFor("3");
    // Zone 32 has its central meridian at 32 * 6 - 183 = 9 degrees east, so this point lies on it
    // and gets exactly the false easting: 500000 m, or about 1640419.95 feet. The height is
    // converted as well, from 10 m to about 32.81 feet.
    VCoordinate in(9 * kDeg, 0, 10), out;
    ASSERT_TRUE(helper.ConvertToProjection(&in, &out));
    EXPECT_NEAR(out.x, 500000 / 0.3048, 1e-6);
    EXPECT_NEAR(out.z, 10 / 0.3048, 1e-9);
    EXPECT_EQ(helper.GetUnitFactor(), 0.3048);
    char text[60];
    EXPECT_STREQ(helper.GetProjectionTypeName(text, sizeof text), "Universal Transverse Mercator, given zone");
    // The size includes the terminating zero: five bytes hold only NAD8, six hold the full name.
    EXPECT_STREQ(helper.GetDatumName(text, 5), "NAD8");
    EXPECT_STREQ(helper.GetDatumName(text, 6), "NAD83");
}

// The user's definitions and datums lie in his own folder, the ellipsoids and
// types in the shipped one; the settings file is the main program's.
TEST_F(DisplayHelper, WithoutArgumentsTheRunningProgramsSettingsAndFiles) {
    const fs::path user = projtest::programFolders->UserSystemFolder();
    const fs::path settings = projtest::programFolders->SettingsFolder();
    fs::create_directories(user);
    fs::create_directories(settings);
    // Only the user's two files are put here, so the ellipsoids and types must come from the other
    // folder.
    for (const char* name : {"USRPRJ.DAT", "USRDATUM.DAT"}) fs::copy_file(dir / name, user / name);
    std::ofstream(settings / "TRELVUN.INI") << "[PROJECTION]\nPROJECTIONID=3\n";

    const VProjectionConversionHelper helper;
    EXPECT_EQ(helper.GetDefinitionId(), 3);
    VCoordinate in(9 * kDeg, 0, 10), out;
    ASSERT_TRUE(helper.ConvertToProjection(&in, &out));
    EXPECT_NEAR(out.x, 500000 / 0.3048, 1e-6);
    char text[60];
    EXPECT_STREQ(helper.GetProjectionTypeName(text, sizeof text), "Universal Transverse Mercator, given zone");
    EXPECT_STREQ(helper.GetDatumName(text, sizeof text), "NAD83");
    // These folders are shared with the other tests of the program, which would otherwise pick up
    // the files left here.
    for (const char* name : {"USRPRJ.DAT", "USRDATUM.DAT"}) fs::remove(user / name);
    fs::remove(settings / "TRELVUN.INI");
}

TEST_F(DisplayHelper, GeographicDefinitionsOnlyChangeDatum) {
    const auto wgs84 = helperFor("1");
    VCoordinate in(-97 * kDeg, 35 * kDeg, 0), out(1, 2, 3);
    EXPECT_FALSE(wgs84.ConvertToProjection(&in, &out));
    // A refused conversion to a grid leaves the output untouched.
    EXPECT_EQ(out, VCoordinate(1, 2, 3));
    EXPECT_FALSE(wgs84.ConvertToDatum(&in, &out));
    // For datums the return value tells whether anything was shifted. False still fills the
    // output, with a plain copy of the input.
    EXPECT_EQ(out, in);

    const auto shifted = helperFor("4");
    EXPECT_TRUE(shifted.ConvertToDatum(&in, &out));  // same ellipsoid, yet shifted

    const auto nad27 = helperFor("2");
    ASSERT_TRUE(nad27.ConvertToDatum(&in, &out));
    // The latitudes are in radians, so multiplying by an earth radius of 6.4e6 m gives the
    // difference in metres.
    EXPECT_GT(std::fabs(out.y - in.y) * 6.4e6, 1.0);  // NAD27 differs by metres
}

}  // namespace
