// Lookups in the program's record files, the generated geographic
// definition and the local-grid coordinate helper.

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "indep/project/binrec.h"
#include "indep/project/hlpproj.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "platform/os/stringtable.h"
#include "indep/project/tests/programfolders.h"
#include "indep/project/tests/projtest_util.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

using projtest::codeOf;

namespace {

using projtest::kDeg;
// Checks lookups in the ellipsoid and datum files, the geographic definition generated from a
// stored one, the helper that fills the parts of a local-grid coordinate, and conversion that
// reports failure as false. The lookup tests read the generated system folder, while CoordHelper
// writes its own definition file into a temporary folder and links it to the system's ellipsoids
// and datums. A helper needs its projections, and for residuals its local grid, set before it can
// compute.
const VProjectionFiles kSystem = VProjectionFiles::InFolder(ORBELLE_PROJECT_SYSTEM_DIR);

TEST(Lookups, EllipsoidAndDatumFromTheSystemFolder) {
    VDatum datum;
    LookupDatum(10003, &datum, kSystem);
    EXPECT_STREQ(datum.name, "NZGD49");
    ASSERT_NE(datum.GetEllipsoid(), nullptr);
    EXPECT_EQ(datum.GetEllipsoid()->a, 6378388.0);
    // The codes tell a missing record from a missing file: 7 and 6 for an unknown datum and
    // ellipsoid, 10 and 11 when the datum or ellipsoid file itself is absent.
    EXPECT_EQ(codeOf([&] { LookupDatum(4242, &datum, kSystem); }), 7);
    VEllipsoid e;
    EXPECT_EQ(codeOf([&] { LookupEllipsoid(900, &e, kSystem); }), 6);
    testsupport::TempDir empty;
    EXPECT_EQ(codeOf([&] { LookupEllipsoid(8, &e, VProjectionFiles::InFolder(empty.path().string())); }), 11);
    EXPECT_EQ(codeOf([&] { LookupDatum(10003, &datum, VProjectionFiles::InFolder(empty.path().string())); }), 10);
    EXPECT_FALSE(fs::exists(empty / "ELLIPS.DAT"));  // lookups never create files
}

TEST(Lookups, WithoutFilesTheProgramsOwnThroughTheApplicationHelper) {
    // Depends on the ProgramFolders environment having set the folder variables before anything
    // asks the directory server, which keeps the first folders it finds.
    const VProjectionFiles files = ProgramProjectionFiles();
    EXPECT_EQ(fs::path(files.ellipsoids), fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / "ELLIPS.DAT");
    // the user adds definitions and datums in a folder of his own
    EXPECT_EQ(fs::path(files.definitions).filename(), "USRPRJ.DAT");
    VDatum datum;
    LookupDatum(10003, &datum);
    EXPECT_STREQ(datum.name, "NZGD49");
    ASSERT_NE(datum.GetEllipsoid(), nullptr);
    EXPECT_EQ(datum.GetEllipsoid()->a, 6378388.0);
}

TEST(GeneratedGeographic, FallbackTextsAndStringTableTexts) {
    VProjectionDef generated;
    // The stored definition has id 5, type 9, datum 10003 and a unit factor of 0.3048. The
    // generated one takes over the datum and the unit, while its id and type are replaced.
    MakeGeographicDefinition(&generated, projtest::storedDefinition(5, 9, 10003, 0.3048), kSystem);
    EXPECT_EQ(generated.id, kGeneratedGeographicId);
    EXPECT_EQ(generated.type, kProjTypeGeographic);
    EXPECT_STREQ(generated.name, "GEO");
    EXPECT_STREQ(generated.description, "Geographical, datum NZGD49");
    EXPECT_TRUE(generated.flags & kProjDefGenerated);
    EXPECT_EQ(generated.unitFactor, 0.3048);

    // The module and its entries are static because the program keeps a pointer to them while they
    // are set. The %s in the description receives the datum's name.
    static const os::StringEntry entries[] = {{9100, "Geo"}, {9101, "Geographical, datum %s"}};
    static const os::ResourceModule module{"test", entries};
    const os::ResourceModule* previous = os::ProgramModule();
    os::SetProgramModule(&module);
    MakeGeographicDefinition(&generated, projtest::storedDefinition(5, 9, 10003, 1.0), kSystem);
    // Restored at once, so later tests find the module that was set before.
    os::SetProgramModule(previous);
    EXPECT_STREQ(generated.name, "Geo");
    EXPECT_STREQ(generated.description, "Geographical, datum NZGD49");

    std::unique_ptr<VProjection> p(CreateGeographicProjection(projtest::storedDefinition(5, 9, 10003, 1.0), kSystem));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsGeographic());
    EXPECT_STREQ(p->GetDatum()->name, "NZGD49");
}

class CoordHelper : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The inner block ends the writer's life before a manager opens the same file for
            // reading. Records go behind the header, and Commit must succeed for the file to be
            // usable.
            VProjectionDefFileManager file((dir / "USRPRJ.DAT").string(), ProjFileMode::Create);
            file.SeekPastHeader();
            projtest::storedDefinition(1, kProjTypeGeographic, 10008, 1.0).Write(file.Stream());
            projtest::storedDefinition(2, 53, 10008, 1.0, {0, 0, 0, 0, 0, 0, 32, 0.9996}).Write(file.Stream());
            projtest::storedDefinition(3, 53, 10008, 0.3048, {0, 0, 0, 0, 0, 0, 32, 0.9996}).Write(file.Stream());
            projtest::storedDefinition(4, kProjTypeUtmAuto, 10008, 1.0, {0, 0, 0, 0, 0, 0, 0, 0.9996}).Write(file.Stream());
            ASSERT_TRUE(file.Commit());
        }
        ellipsoids = std::make_unique<VEllipsoidManager>((fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / "ELLIPS.DAT").c_str());
        datums = std::make_unique<VDatumManager>((fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / "USRDATUM.DAT").c_str(), 10001);
        definitions = std::make_unique<VProjectionDefManager>((dir / "USRPRJ.DAT").c_str(), 1);
        links.ellipsoids = ellipsoids.get();
        links.datums = datums.get();
        links.definitions = definitions.get();
        // Linking joins the three tables, so it comes after all of them are set.
        links.BuildLinks();
    }

    testsupport::TempDir dir;
    std::unique_ptr<VEllipsoidManager> ellipsoids;
    std::unique_ptr<VDatumManager> datums;
    std::unique_ptr<VProjectionDefManager> definitions;
    // Holds raw pointers to the managers above; being declared last, it is destroyed before them,
    // and the temporary folder goes last of all.
    VProjectionLinkManager links;
};

TEST_F(CoordHelper, FillsDisplayAndMappingThroughGeographic) {
    VCoordInfoProjHelper helper(&links);
    ASSERT_TRUE(helper.SetDisplayProjection(3));  // UTM 32 in feet
    ASSERT_TRUE(helper.SetMappingProjection(2));  // UTM 32 in metres
    // An unknown id is refused and the earlier choice stays in force: the mapping result below is
    // still that of definition 2.
    EXPECT_FALSE(helper.SetMappingProjection(99));

    // Nine degrees is the central meridian of zone 32 (32 * 6 - 183), so the easting is the false
    // easting of 500000 m, or 1640419.95 in feet.
    VLocalGridCoord fromGeo("A", VCoordinate(9 * kDeg, 0, 0));
    ASSERT_TRUE(helper.ComputeDisplay(&fromGeo));
    EXPECT_NEAR(fromGeo.GetSlot1().x, 500000 / 0.3048, 1e-6);

    VLocalGridCoord fromDisplay;
    fromDisplay.SetComponent(kLgSlotDisplay, 500000 / 0.3048, kLgX);
    fromDisplay.SetComponent(kLgSlotDisplay, 0, kLgY);
    // With no geographic value given, the helper first inverts the display coordinate, stores the
    // geographic result, and projects that to the mapping system.
    ASSERT_TRUE(helper.ComputeMapping(&fromDisplay));
    EXPECT_NEAR(fromDisplay.GetGeographic().x, 9 * kDeg, 1e-12);
    EXPECT_NEAR(fromDisplay.GetMapping().x, 500000, 1e-6);

    VLocalGridCoord done;
    done.SetSlot1(VCoordinate(1, 2, 3));
    // The display slot is already filled, so the call succeeds without a geographic coordinate and
    // leaves the slot as it is.
    EXPECT_TRUE(helper.ComputeDisplay(&done));
    EXPECT_EQ(done.GetSlot1(), VCoordinate(1, 2, 3));
}

TEST_F(CoordHelper, ResidualNeedsLocalMappingAndAGrid) {
    VCoordInfoProjHelper helper(&links);
    ASSERT_TRUE(helper.SetMappingProjection(2));
    VLocalGridCoord p("A", VCoordinate(9 * kDeg, 0, 0));
    EXPECT_FALSE(helper.ComputeResidual(&p));  // no local coordinate
    p.SetComponent(kLgSlotLocal, 1000, kLgX);
    p.SetComponent(kLgSlotLocal, 2000, kLgY);
    EXPECT_FALSE(helper.ComputeResidual(&p));  // no local grid yet
    VLocalGridParams params;
    // The mapping point is (500000, 0); the shifts take it to (1000, 2000), exactly the local
    // coordinate given, so the residual is zero. The mapping coordinate is worked out on the way,
    // without a separate call.
    params.SetShifts(-499000, 2000, 0);
    ASSERT_TRUE(helper.SetLocalGrid(params));
    ASSERT_TRUE(helper.ComputeResidual(&p));
    EXPECT_NEAR(p.GetResidual().x, 0, 1e-6);
    EXPECT_NEAR(p.GetResidual().y, 0, 1e-6);
}

TEST_F(CoordHelper, AutomaticUtmWithoutHintTakesTheZoneOfLongitudeZero) {
    VCoordInfoProjHelper helper(&links);
    ASSERT_TRUE(helper.SetMappingProjection(4));
    // Longitude zero is the edge between zones 30 and 31 and counts as 30.
    EXPECT_EQ(VProjectionUTMAuto::CurrentZone(), 30);
}

TEST(TryConvert, FailureIsFalseAndLeavesTheCoordinate) {
    VProjectionConverterBuilder builder;
    VProjectionDef mercator = projtest::storedDefinition(1, 5, 10008, 1.0);
    std::unique_ptr<VProjection> wgs84(builder.CreateDefaultProjection());
    std::unique_ptr<VProjectionConverter> converter(
        builder.BuildFromProjection(mercator.CreateProjection(new VDatum(*wgs84->GetDatum()), true), true));
    // Mercator has no finite northing at the pole, so this point must fail.
    VCoordinate pole(0, M_PI / 2, 0);
    EXPECT_FALSE(TryConvert(*converter, &pole));
    EXPECT_EQ(pole, VCoordinate(0, M_PI / 2, 0));
    VCoordinate ok(0.1, 0.2, 0);
    EXPECT_TRUE(TryConvert(*converter, &ok));
}

}  // namespace
