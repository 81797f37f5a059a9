// The coordinate entry page's rules: unit labels, the definition chosen from
// the setting, and a point shown and typed in geographic and grid
// definitions, converted through the chosen definition (checked with PROJ).

#include <proj.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "indep/project/projdef.h"
#include "indep/project/recfile.h"
#include "testsupport/realdata.h"
#include "win/project/rules/coordrules.h"
#include "win/project/rules/projlist.h"
#include "win/project/tests/fakes.h"

namespace {

// Radians per degree: the page and PROJ both take longitude and latitude in radians here.
constexpr double kCoordDeg = M_PI / 180.0;

// The last two factors have no label of their own. 0.30480061 is only about 4e-10 away from the
// "(feet)" factor and still must not match it, so the comparison has to be tighter than that.
TEST(UnitLabels, EachTableFactorHasItsLabel) {
    const struct {
        double factor;
        const char* label;
    } cases[] = {{0.3048, "(intl. feet)"}, {0.30480060960122, "(feet)"}, {1.0, "(meters)"},
                 {0.30480061, "(working units)"}, {2.0, "(working units)"}};
    for (const auto& c : cases) EXPECT_EQ(sLoadUnitLabel(c.factor), c.label) << c.factor;
}

// Gives each test a temporary folder with the system files and a definition file of four entries.
// The tests address these both by id (10001 to 10004) and by list index (0 to 3, in the order
// written), so a new entry belongs at the end.
class CoordinateEntry : public ::testing::Test {
protected:
    void SetUp() override {
        prjtest::CopySystemFiles(dir.path());
        VProjectionDefFileManager file(findFileNoCase(dir.path(), "usrprj.dat"), ProjFileMode::Create);
        file.SeekPastHeader();
        // Writes one record at the stream's current position, so the calls below fix the order of
        // the list. Entry 6 of the parameters holds the UTM zone and entry 7 the scale factor on
        // the central meridian, 0.9996 for UTM.
        const auto write = [&](int16_t id, int16_t type, const char* name, double unit, int zone) {
            VProjectionDef d;
            d.id = id;
            d.type = type;
            std::snprintf(d.name, sizeof d.name, "%s", name);
            d.datumId = 10002;
            d.unitFactor = unit;
            d.params[6] = zone;
            d.params[7] = 0.9996;
            d.Write(file.Stream());
        };
        write(10001, kProjTypeGeographic, "Geo", 1.0, 0);
        write(10002, 53, "UTM32", 1.0, 32);
        write(10003, 53, "UTM32ft", 0.3048, 32);
        // Zone 0 is stored because this definition takes its zone from the point.
        write(10004, kProjTypeUtmAuto, "UTM auto", 1.0, 0);
        // The tests read the file by its path, so it has to be committed before any page is built.
        ASSERT_TRUE(file.Commit());
        files = VProjectionFiles::InFolder(dir.path().string());
        files.definitions = findFileNoCase(dir.path(), "usrprj.dat");
        files.datums = findFileNoCase(dir.path(), "usrdatum.dat");
        files.ellipsoids = findFileNoCase(dir.path(), "ellips.dat");
    }

    testsupport::TempDir dir;
    VProjectionFiles files;
    prjtest::ScriptedMessenger messenger;
};

// An id of 0 and an id that is not in the list (777) both fall back to the first entry, 10001. The
// fallback must not count as a change of projection by the user.
TEST_F(CoordinateEntry, TheSettingChoosesTheDefinitionElseTheFirst) {
    const struct {
        int16_t configured;
        int16_t chosen;
    } cases[] = {{0, 10001}, {10002, 10002}, {10001, 10001}, {777, 10001}};
    for (const auto& c : cases) {
        VCoordinateEntryRules page(files, c.configured, messenger);
        page.Setup();
        EXPECT_EQ(page.CurrentId(), c.chosen) << c.configured;
        EXPECT_FALSE(page.IsProjectionChanged());
    }
}

TEST_F(CoordinateEntry, EntriesCarryTheirUnitLabels) {
    VCoordinateEntryRules page(files, 0, messenger);
    page.Setup();
    EXPECT_EQ(page.EntryTexts(), (std::vector<std::string>{"Geo (meters)", "UTM32 (meters)", "UTM32ft (intl. feet)",
                                                           "UTM auto (meters)"}));
}

// One point, shown in each definition: geographic shows the same latitude
// and longitude, the grids show PROJ's easting and northing in their unit.
TEST_F(CoordinateEntry, PointConvertsThroughTheChosenDefinition) {
    VCoordinateEntryRules page(files, 10001, messenger);
    page.Setup();
    const VCoordinate wgs84(9.5 * kCoordDeg, 48.25 * kCoordDeg, 312.5);
    page.SetCoordinate(wgs84);
    ASSERT_TRUE(page.Geographic());
    // 1e-12 radians is about 6 micrometres on the ground, so the geographic display has to be
    // practically the value given.
    EXPECT_NEAR(page.Displayed().x, wgs84.x, 1e-12);
    EXPECT_NEAR(page.Displayed().y, wgs84.y, 1e-12);

    PJ_CONTEXT* ctx = proj_context_create();
    // The +approx option selects PROJ's shorter transverse Mercator series instead of its default
    // algorithm. Longitude and latitude go in as radians, easting and northing come out in metres.
    PJ* utm = proj_create(ctx, "+proj=utm +zone=32 +approx +ellps=WGS84");
    const PJ_COORD ref = proj_trans(utm, PJ_FWD, proj_coord(wgs84.x, wgs84.y, 0, 0));
    proj_destroy(utm);
    proj_context_destroy(ctx);

    // The index is the row in the list, here UTM32. Passing no typed values means the point itself
    // is converted, not something the user entered.
    ASSERT_TRUE(page.ChangeProjection(1, std::nullopt));
    EXPECT_FALSE(page.Geographic());
    EXPECT_EQ(page.UnitLabel(), "(meters)");
    EXPECT_NEAR(page.Displayed().x, ref.xy.x, 1e-3);
    EXPECT_NEAR(page.Displayed().y, ref.xy.y, 1e-3);
    EXPECT_NEAR(page.Displayed().z, 312.5, 1e-6);

    ASSERT_TRUE(page.ChangeProjection(2, std::nullopt));
    EXPECT_EQ(page.UnitLabel(), "(intl. feet)");
    // Same zone as before, so PROJ's metres divided by 0.3048 are the expected feet: an easting of
    // 304.8 m would show as 1000.
    EXPECT_NEAR(page.Displayed().x, ref.xy.x / 0.3048, 1e-3);
    EXPECT_NEAR(page.Displayed().y, ref.xy.y / 0.3048, 1e-3);

    // An easting typed 100 ft further east comes back as a point 30.48 m east.
    VCoordinate typed = page.Displayed();
    typed.x += 100;
    VCoordinate back;
    ASSERT_TRUE(page.GetCoordinate(typed, &back));
    ctx = proj_context_create();
    utm = proj_create(ctx, "+proj=utm +zone=32 +approx +ellps=WGS84");
    // The returned point is geographic, so it is projected again to measure the shift in metres:
    // 100 ft times 0.3048 is 30.48.
    const PJ_COORD moved = proj_trans(utm, PJ_FWD, proj_coord(back.x, back.y, 0, 0));
    proj_destroy(utm);
    proj_context_destroy(ctx);
    EXPECT_NEAR(moved.xy.x - ref.xy.x, 30.48, 1e-3);
    EXPECT_NEAR(moved.xy.y - ref.xy.y, 0, 1e-3);
    // The first call reports the change and clears it, which is why the same call gives false
    // right after. Swapping or repeating these lines changes the result.
    EXPECT_TRUE(page.IsModified(false)) << "the projection changed since the page was opened";
    EXPECT_FALSE(page.IsModified(false));
}

// PROJ's UTM easting and northing of a point (degrees) in a zone.
PJ_COORD ProjUtm(double lonDeg, double latDeg, int zone, bool south) {
    PJ_CONTEXT* ctx = proj_context_create();
    const std::string definition =
        "+proj=utm +zone=" + std::to_string(zone) + (south ? " +south" : "") + " +approx +ellps=WGS84";
    PJ* utm = proj_create(ctx, definition.c_str());
    const PJ_COORD c = proj_trans(utm, PJ_FWD, proj_coord(lonDeg * kCoordDeg, latDeg * kCoordDeg, 0, 0));
    proj_destroy(utm);
    proj_context_destroy(ctx);
    return c;
}

// With a UTM definition whose zone follows the position, the zone shown is
// that of the point, and a typed easting and northing are read in the zone
// the user gives, not in that of the point's previous position.
TEST_F(CoordinateEntry, TypedUtmIsReadInTheZoneTheUserGives) {
    VCoordinateEntryRules page(files, 10004, messenger);
    page.Setup();
    ASSERT_TRUE(page.ZoneFromPosition());
    page.SetCoordinate(VCoordinate(9.5 * kCoordDeg, 48.25 * kCoordDeg, 312.5));
    // Zones are 6 degrees wide from 180 W: (9.5 + 180) / 6 is 31.6, which puts the point in zone
    // 32, and its latitude is positive.
    EXPECT_EQ(page.ZoneText(), "32N");
    const PJ_COORD munich = ProjUtm(9.5, 48.25, 32, false);
    EXPECT_NEAR(page.Displayed().x, munich.xy.x, 1e-3);
    EXPECT_NEAR(page.Displayed().y, munich.xy.y, 1e-3);

    // The second case is the first with blanks and a small letter, which must be accepted alike.
    // The third covers a southern zone.
    const struct {
        const char* zone;
        double lon, lat;
        int number;
        bool south;
    } cases[] = {{"31N", 2.35, 48.85, 31, false}, {" 31 n ", 2.35, 48.85, 31, false}, {"33S", 15.0, -33.9, 33, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Puts the point back into zone 32 before each case. If the typed values were read there
        // instead of in 31N, longitude 2.35 would come out 6 degrees too far east, at 8.35.
        page.SetCoordinate(VCoordinate(9.5 * kCoordDeg, 48.25 * kCoordDeg, 312.5));
        const PJ_COORD typed = ProjUtm(c.lon, c.lat, c.number, c.south);
        // The zone has to be given before GetCoordinate, which reads the easting and northing in
        // it.
        ASSERT_TRUE(page.SetTypedZone(c.zone));
        VCoordinate back;
        ASSERT_TRUE(page.GetCoordinate(VCoordinate(typed.xy.x, typed.xy.y, 312.5), &back));
        // 1e-7 degrees is about a centimetre on the ground.
        EXPECT_NEAR(back.x / kCoordDeg, c.lon, 1e-7);
        EXPECT_NEAR(back.y / kCoordDeg, c.lat, 1e-7);
        // The text is rebuilt from the zone, so the input " 31 n " shows as "31N".
        EXPECT_EQ(page.ZoneText(), std::to_string(c.number) + (c.south ? "S" : "N"));
    }
    // Accepted zones raise no message, so the ids seen below come from the refusals.
    EXPECT_TRUE(messenger.ids.empty());
    // Covers an empty text, numbers just outside 1 to 60, a missing letter, a wrong letter, the
    // letter first and a surplus letter.
    for (const char* text : {"", "61N", "0N", "31", "31X", "N31", "31NN"}) {
        EXPECT_FALSE(page.SetTypedZone(text)) << text;
        ASSERT_FALSE(messenger.ids.empty());
        EXPECT_EQ(messenger.ids.back(), static_cast<uint32_t>(kTextUtmZoneUnreadable)) << text;
    }
    // The message quotes the refused text, so this expectation depends on "31NN" being the last
    // item of the loop.
    EXPECT_EQ(messenger.texts.back(),
              "\"31NN\" is not a UTM zone.  Type the zone the easting and northing are in: a number from 1 to 60 "
              "followed by N or S (for example 31N).");
}

// Values typed on one tab and then shown in another definition, and back,
// still count as a change of the point.
TEST_F(CoordinateEntry, TypedValuesStayAChangeAcrossDefinitions) {
    VCoordinateEntryRules page(files, 10001, messenger);
    page.Setup();
    page.SetCoordinate(VCoordinate(9.5 * kCoordDeg, 48.25 * kCoordDeg, 312.5));
    // The typed longitude of 9.6 degrees belongs to the geographic entry being left, so it is read
    // there before the page shows UTM32.
    ASSERT_TRUE(page.ChangeProjection(1, VCoordinate(9.6 * kCoordDeg, 48.25 * kCoordDeg, 312.5)));
    ASSERT_TRUE(page.ChangeProjection(0, std::nullopt));
    EXPECT_NEAR(page.Displayed().x, 9.6 * kCoordDeg, 1e-12);
    EXPECT_TRUE(page.IsModified(false));
}

TEST_F(CoordinateEntry, UntouchedPointComesBackAsGivenWithItsLongitudeFolded) {
    VCoordinateEntryRules page(files, 10002, messenger);
    page.Setup();
    const VCoordinate given(3.5, 0.3, 10);
    page.SetCoordinate(given);
    VCoordinate out;
    ASSERT_TRUE(page.GetCoordinate(std::nullopt, &out));
    EXPECT_EQ(out.x, 3.5 - 2 * M_PI);
    EXPECT_EQ(out.y, 0.3);
    EXPECT_EQ(out.z, 10);
}

TEST_F(CoordinateEntry, UnreadableListRaisesWithTheFilesPath) {
    // One missing file is enough: the constructor has to throw, and the exception's text names the
    // file that could not be read.
    std::filesystem::remove(files.datums);
    try {
        VProjectionListIterator it(files);
        FAIL() << "no exception";
    } catch (const VXIterProjection& e) {
        EXPECT_EQ(e.Text(), files.datums);
    }
}

}  // namespace
