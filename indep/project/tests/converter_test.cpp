// The seven-stage converter and its builder over the record files of a
// folder: units, datums, hints and the engine's file codes.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "indep/project/binrec.h"
#include "indep/project/projconv.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "indep/project/tests/projtest_util.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

using projtest::codeOf;

namespace {

using projtest::kDeg;

// Overwrites the two revision bytes at offsets 69 and 70 in place. Opening with both in and out
// keeps the rest of the file, and fails on a missing one instead of creating it.
void setRevision(const fs::path& p, unsigned char major, unsigned char minor) {
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(69);
    f.put(static_cast<char>(major));
    f.put(static_cast<char>(minor));
}

// Gives each test its own temporary folder with copies of the system ellipsoid and datum files and
// a freshly written USRPRJ.DAT, so a test may damage or delete files without affecting the others.
class Builder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ELLIPS.DAT", "USRDATUM.DAT"})
            fs::copy_file(fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / name, dir / name);
        VProjectionDefFileManager file((dir / "USRPRJ.DAT").string(), ProjFileMode::Create);
        // Ids ascend, the order FindRecordById needs. Definitions 2 and 3 use 0.3048 as their
        // unit, 5 names datum 999 to provoke a lookup failure, and 7 uses a datum other than 10008
        // so that a shift takes place.
        const std::vector<VProjectionDef> defs = {
            projtest::storedDefinition(1, kProjTypeGeographic, 10008, 1.0),
            projtest::storedDefinition(2, 9, 10008, 0.3048, {9 * kDeg, 0, 500000, 0, 0, 0, 0, 0.9996}),
            projtest::storedDefinition(3, kProjTypeGeographic, 10008, 0.3048),
            projtest::storedDefinition(4, 53, 10008, 1.0, {0, 0, 0, 0, 0, 0, 32, 0.9996}),
            projtest::storedDefinition(5, 9, 999, 1.0),
            projtest::storedDefinition(6, kProjTypeUtmAuto, 10008, 1.0, {0, 0, 0, 0, 0, 0, 0, 0.9996}),
            projtest::storedDefinition(7, 9, 10001, 1.0, {-96 * kDeg, 0, 500000, 0, 0, 0, 0, 0.9996}),
        };
        file.SeekPastHeader();
        for (const auto& d : defs) d.Write(file.Stream());
        ASSERT_TRUE(file.Commit());
    }

    // unitOne asks for a result in metres whatever the definition's unit, so definition 2 then
    // ignores its 0.3048.
    std::unique_ptr<VProjectionConverter> fromGeographic(int16_t id, bool unitOne = false) {
        return std::unique_ptr<VProjectionConverter>(builder.BuildFromGeographic(dir.path().string(), id, unitOne));
    }

    testsupport::TempDir dir;
    VProjectionConverterBuilder builder;
};

TEST_F(Builder, PlanarUnitScalesAllThreeComponents) {
    VCoordinate metres(10 * kDeg, 45 * kDeg, 100), feet = metres;
    fromGeographic(2, true)->Convert(&metres);
    fromGeographic(2)->Convert(&feet);
    EXPECT_NEAR(feet.x, metres.x / 0.3048, 1e-6);
    EXPECT_NEAR(feet.y, metres.y / 0.3048, 1e-6);
    // The height is scaled like the plane coordinates: 100 m becomes about 328.084.
    EXPECT_NEAR(feet.z, 100 / 0.3048, 1e-9);
}

TEST_F(Builder, GeographicUnitScalesHeightsOnlyAndWgs84NeedsNoShift) {
    VCoordinate c(10 * kDeg, 45 * kDeg, 100);
    fromGeographic(3)->Convert(&c);
    // Compared without a tolerance, because the unit factor must leave the angles untouched and
    // datum 10008 must add no shift.
    EXPECT_EQ(c.x, 10 * kDeg);
    EXPECT_EQ(c.y, 45 * kDeg);
    EXPECT_NEAR(c.z, 100 / 0.3048, 1e-9);
    VCoordinate same(10 * kDeg, 45 * kDeg, 100);
    fromGeographic(1)->Convert(&same);
    EXPECT_EQ(same, VCoordinate(10 * kDeg, 45 * kDeg, 100));
}

TEST_F(Builder, RoundTripThroughADatumShiftAndAFailureLeavesTheCoordinate) {
    std::unique_ptr<VProjectionConverter> to(builder.BuildToGeographic(dir.path().string(), 7, nullptr, false));
    auto from = fromGeographic(7);
    VCoordinate c(-97 * kDeg, 35 * kDeg, 50), start = c;
    from->Convert(&c);
    to->Convert(&c);
    // The angles are radians, so 1e-10 allows about 0.6 mm on the ground, close to the 1 mm
    // allowed in height.
    EXPECT_NEAR(c.x, start.x, 1e-10);
    EXPECT_NEAR(c.y, start.y, 1e-10);
    EXPECT_NEAR(c.z, start.z, 1e-3);
    VCoordinate bad(std::nan(""), 0.1, 0), kept = bad;
    EXPECT_EQ(codeOf([&] { from->Convert(&bad); }), 5);
    // NaN equals nothing, itself included, so x is tested with isnan and y by equality.
    EXPECT_TRUE(std::isnan(bad.x));
    EXPECT_EQ(bad.y, kept.y);
}

TEST_F(Builder, HintFixesTheZoneOfAnAutomaticUtm) {
    // A longitude of 0.2 radians is about 11.46° east, inside zone 32 (6° to 12°). Easting 500000
    // lies on the central meridian, so the expected result is 9° itself.
    const VCoordinate hint(0.2, 0.8, 0);
    std::unique_ptr<VProjectionConverter> to(builder.BuildToGeographic(dir.path().string(), 6, &hint, false));
    VCoordinate c(500000, 5000000, 0);
    to->Convert(&c);
    EXPECT_NEAR(c.x, 9 * kDeg, 1e-12);  // zone 32: central meridian 9°
}

TEST_F(Builder, FileFailuresBecomeTheirCodes) {
    const std::string folder = dir.path().string();
    EXPECT_EQ(codeOf([&] { fromGeographic(42); }), 8);
    EXPECT_EQ(codeOf([&] { fromGeographic(5); }), 7);
    setRevision(dir / "USRDATUM.DAT", 1, 0);
    EXPECT_EQ(codeOf([&] { fromGeographic(4); }), 10);
    // USRDATUM.DAT gets a supported revision back, so that the ellipsoid file is the only broken
    // one in the next check.
    setRevision(dir / "USRDATUM.DAT", 2, 1);
    setRevision(dir / "ELLIPS.DAT", 3, 1);
    EXPECT_EQ(codeOf([&] { fromGeographic(4); }), 11);
    fs::remove(dir / "ELLIPS.DAT");
    EXPECT_EQ(codeOf([&] { fromGeographic(4); }), 6);
    // ELLIPS.DAT is still missing here, so code 9 also shows that a bad definition file is
    // reported ahead of it. Removing USRPRJ.DAT altogether gives the same code.
    setRevision(dir / "USRPRJ.DAT", 2, 0);
    EXPECT_EQ(codeOf([&] { fromGeographic(4); }), 9);
    fs::remove(dir / "USRPRJ.DAT");
    EXPECT_EQ(codeOf([&] { fromGeographic(4); }), 9);
}

// A copied unit converter works on after its original is gone (a shared
// unit used to be freed twice); the converter itself cannot be copied.
TEST(UnitConverters, CopiesAreIndependent) {
    static_assert(!std::is_copy_constructible_v<VProjectionConverter>);
    static_assert(!std::is_copy_assignable_v<VProjectionConverter>);
    auto geo = std::make_unique<VUnitConverterGeo>(2.0, 0.5);
    auto planar = std::make_unique<VUnitConverterPlanar>(0.3048);
    VUnitConverterGeo geoCopy = *geo;
    VUnitConverterPlanar planarCopy(*planar);
    planarCopy = *planar;
    // Destroying the originals first makes the copies prove that they hold their own state.
    geo.reset();
    planar.reset();
    VCoordinate c(1, 2, 3);
    geoCopy.ToInternal(&c);
    // Angles are multiplied by 2.0 and the height by 0.5, so 3 becomes 1.5.
    EXPECT_EQ(c, VCoordinate(2, 4, 1.5));
    planarCopy.FromInternal(&c);
    EXPECT_NEAR(c.x, 2 / 0.3048, 1e-12);
    EXPECT_NEAR(c.z, 1.5 / 0.3048, 1e-12);
}

// A converter deletes the projections it was given and leaves the others to
// the caller (ASan sees a miss either way).
TEST(UnitConverters, ConverterDeletesOnlyTheProjectionsItOwns) {
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjection> kept(builder.CreateDefaultProjection());
    { std::unique_ptr<VProjectionConverter> borrowing(builder.BuildFromProjection(kept.get(), false)); }
    // The borrowing converter is gone and kept must still be alive. release() then ends the
    // unique_ptr's claim, which leaves the new converter as sole owner and avoids a second delete.
    std::unique_ptr<VProjectionConverter> owning(builder.BuildFromProjection(kept.release(), true));
    VCoordinate c(0.1, 0.2, 3);
    owning->Convert(&c);
    EXPECT_EQ(c, VCoordinate(0.1, 0.2, 3));
}

// Near 1, a difference of 5e-15 counts as equal and 2e-14 does not, so EXPECT_EQ on whole
// coordinates in the tests above accepts tiny rounding differences.
TEST(Coordinate, EqualityToleranceIsAbsolute) {
    EXPECT_EQ(VCoordinate(1, 2, 3), VCoordinate(1 + 5e-15, 2, 3));
    EXPECT_NE(VCoordinate(1, 2, 3), VCoordinate(1 + 2e-14, 2, 3));
}

}  // namespace
