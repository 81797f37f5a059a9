// The projection edit dialog's rules over the shipped record files: units,
// datum list and values, the checks of OK, and the state plane page with its
// zone files.

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projerr.h"
#include "indep/project/projexec.h"
#include "indep/project/recfile.h"
#include "testsupport/realdata.h"
#include "win/project/rules/editrules.h"
#include "win/project/rules/stateplane.h"
#include "win/project/tests/fakes.h"

namespace fs = std::filesystem;

namespace {

// Gives every test its own folder of record files, opens the ellipsoid, datum, definition and
// template managers over it, and hands them to VProjectionEditRules together with a definition
// owned by the test. A test calls Start, changes the page's state or selection, then calls Ok. Ok
// writes into the test's definition, so results are read from there, while refusals are read from
// the messenger, which keeps each message id and text. One definition, Merc1, is already stored so
// that name clashes can be provoked.
class EditRules : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy comes first because the managers open their files from this folder. The copied
        // files keep their upper-case .DAT extension, so lower-case names are looked up through
        // findFileNoCase.
        prjtest::CopySystemFiles(dir.path());
        ellipsoids = std::make_unique<VEllipsoidManager>(findFileNoCase(dir.path(), "ellips.dat").c_str());
        datums = std::make_unique<VDatumManager>(findFileNoCase(dir.path(), "usrdatum.dat").c_str(), 10001);
        definitions = std::make_unique<VProjectionDefManager>(findFileNoCase(dir.path(), "usrprj.dat").c_str(), 10001);
        templates = std::make_unique<VProjectionDefManager>(findFileNoCase(dir.path(), "prjdefs.dat").c_str(), 1);
        auto* existing = new VProjectionDef;
        existing->type = 5;
        std::snprintf(existing->name, sizeof existing->name, "Merc1");
        std::snprintf(existing->description, sizeof existing->description, "Mercator one");
        existing->datumId = 10002;
        // The definition goes in without an id and gets one from this call, so existingId can be
        // read only afterwards. The object is not deleted here and stays with the manager.
        definitions->AddDefinition(existing, false);
        existingId = existing->id;
    }

    // The rules work on def itself, not on a copy, so def must outlive them and shows what Ok
    // stored. The constructor can already throw, as it does when a state plane zone file is
    // absent.
    std::unique_ptr<VProjectionEditRules> Rules(int16_t editType, VProjectionDef& def) {
        return std::make_unique<VProjectionEditRules>(editType, *templates, dir.path().string() + "/", *ellipsoids,
                                                      *datums, *definitions, def, messenger);
    }

    // Builds a definition that passes the checks of Ok unless a test spoils it: both names filled,
    // datum 10002 (NAD83) and a scale factor of 0.9996 in params[7]. snprintf cuts an overlong
    // name to its field.
    static VProjectionDef Definition(int16_t type, const char* name, double unit = 1.0) {
        VProjectionDef d;
        d.type = type;
        std::snprintf(d.name, sizeof d.name, "%s", name);
        std::snprintf(d.description, sizeof d.description, "%s long", name);
        d.datumId = 10002;
        d.unitFactor = unit;
        d.params[7] = 0.9996;
        return d;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the managers
    // reading from it.
    testsupport::TempDir dir;
    prjtest::ScriptedMessenger messenger;
    std::unique_ptr<VEllipsoidManager> ellipsoids;
    std::unique_ptr<VDatumManager> datums;
    std::unique_ptr<VProjectionDefManager> definitions, templates;
    int16_t existingId = 0;
};

// A factor outside the table keeps a row of its own instead of becoming metres.
TEST_F(EditRules, UnitFactorChoosesItsRowAndSurvivesOk) {
    const struct {
        double factor;
        const char* row;
    } cases[] = {{0.3048, "International Feet"}, {1.0, "Meters"}, {0.30480060960122, "US Feet"},
                 {0.9144, "Other (0.914400000000 m)"}};
    for (const auto& c : cases) {
        // 0.9144 matches no named unit, so its row is made from the factor itself, written with
        // twelve decimals.
        VProjectionDef def = Definition(9, "TM", c.factor);
        auto rules = Rules(9, def);
        ASSERT_TRUE(rules->Start());
        EXPECT_EQ(rules->UnitRows()[static_cast<std::size_t>(rules->UnitRow())].text, c.row);
        ASSERT_TRUE(rules->Ok());
        // The comparison is exact on purpose. A factor read back from a text of twelve decimals
        // would turn 0.30480060960122 into 0.304800609601.
        EXPECT_EQ(def.unitFactor, c.factor);
    }
}

// Each case spoils one thing in a definition of type 53, whose zone lies in params[6]. A short
// name of blanks counts as empty, names clash regardless of case, and zone 0 is refused because no
// projection can be built from it, while zone 18 passes.
TEST_F(EditRules, OkRefusesWhatCannotBeStored) {
    const struct {
        const char* what;
        int16_t type;
        const char* name;
        const char* description;
        bool own;
        double zone;
        uint32_t refusal;  // 0: accepted
    } cases[] = {
        {"empty short name", 53, "  ", "x", false, 18, kTextProjNameEmpty},
        {"empty long name", 53, "U18", "", false, 18, kTextProjNameEmpty},
        {"another definition's name in other case", 53, "MERC1", "x", false, 18, kTextProjNameUsed},
        {"its own name", 53, "Merc1", "x", true, 18, 0},
        {"a zone the formulas refuse", 53, "U0", "x", false, 0, kTextProjCannotBuild},
        {"a sound definition", 53, "U18", "x", false, 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VProjectionDef def = Definition(c.type, "Before");
        def.params[6] = c.zone;
        def.flags = kProjDefTemplate;
        // Kept to show that a refused Ok leaves the stored name alone, although the page already
        // holds the new one.
        const VProjectionDef before = def;
        auto rules = Rules(c.type, def);
        ASSERT_TRUE(rules->Start());
        rules->Page().State().shortName = c.name;
        rules->Page().State().longName = c.description;
        // A definition is told from its namesakes by id: Merc1 is refused with id 0 and accepted
        // with the id of the stored Merc1. The id is set after Start, so Ok must read it from def
        // at the time of the check.
        def.id = c.own ? existingId : 0;
        // Leaves only the messages of Ok in the list compared below.
        messenger.ids.clear();
        const bool ok = rules->Ok();
        EXPECT_EQ(ok, c.refusal == 0);
        if (c.refusal) {
            // Comparing the whole list also proves that a refusal asks once and does not go on to
            // a second complaint.
            EXPECT_EQ(messenger.ids, std::vector<uint32_t>{c.refusal});
            EXPECT_STREQ(def.name, before.name);
        } else {
            EXPECT_TRUE(messenger.ids.empty());
            EXPECT_EQ(def.flags, 0) << "the template bit is not kept";
            EXPECT_EQ(def.type, 53);
        }
    }
}

TEST_F(EditRules, DatumValuesInArcSecondsAndPpm) {
    // Equal axes make a sphere, where a / (a - b) would divide by zero, so the text is zero
    // instead. For the second pair, 6378137 / 21384.685754821 gives 298.257223563.
    EXPECT_EQ(sInverseFlattening(6378137, 6378137), "0.000000000");
    EXPECT_EQ(sInverseFlattening(6378137, 6356752.314245179), "298.257223563");
    auto* shifted = new VDatum;
    std::snprintf(shifted->name, sizeof shifted->name, "Shifted");
    shifted->ellipsoidCode = 8;
    shifted->dx = 1.5;
    // Rotations are stored in radians and shown in arc seconds, so this reads 2.00000. The scale
    // is stored as a factor and shown as its distance from one in millionths: 1.0000025 reads
    // 2.50000.
    shifted->rz = 2 * kArcSecondsToRad;
    shifted->scale = 1.0000025;
    datums->AddDatum(shifted);
    VProjectionDef def = Definition(5, "M");
    // AddDatum has to run first, because it gives the datum the id used here.
    def.datumId = shifted->id;
    auto rules = Rules(5, def);
    ASSERT_TRUE(rules->Start());
    VDatumInfoTexts info;
    ASSERT_TRUE(rules->DatumInfo(&info));
    EXPECT_EQ(info.tx, "1.50000");
    EXPECT_EQ(info.rz, "2.00000");
    EXPECT_EQ(info.scale, "2.50000");
    EXPECT_EQ(info.a, "6378137.00000");
}

TEST_F(EditRules, StatePlanePageFollowsItsDatumFamily) {
    VProjectionDef def = Definition(2, "New");
    auto rules = Rules(2, def);
    ASSERT_TRUE(rules->Start());
    // The cast to a reference throws std::bad_cast if the page is of another kind, which fails the
    // test at once.
    auto& page = dynamic_cast<VStatePlanePageRules&>(rules->Page());
    ASSERT_FALSE(page.Numbers().empty());
    EXPECT_TRUE(page.Nad83());
    EXPECT_EQ(page.SelectedNumber(), 0);
    EXPECT_EQ(page.State().shortName, page.Numbers()[0] + "-83");
    // The page dictates the datum through its zone family, so the user cannot pick one from the
    // list.
    EXPECT_FALSE(rules->DatumListEnabled());
    EXPECT_EQ(rules->SelectedDatumId(), 10002);
    EXPECT_EQ(rules->UnitRows()[static_cast<std::size_t>(rules->UnitRow())].text, "Meters");
    // The rows offered must stay within the family too: each listed datum has to lie on ellipsoid
    // 8, the one shared by the NAD83 datums.
    for (const auto& row : rules->DatumRows()) {
        VDatum d;
        ASSERT_TRUE(datums->GetById(row.id, &d));
        EXPECT_EQ(d.ellipsoidCode, 8) << row.name;
    }

    // Takes the second zone where there is one, so that a number kept over the switch is not
    // merely the first row chosen by default.
    page.SelectNumber(page.Numbers().size() > 1 ? 1 : 0);
    const std::string number = page.Numbers()[static_cast<std::size_t>(page.SelectedNumber())];
    // Passing false switches to the NAD27 zones, which moves the datum from 10002 to 10001 and the
    // unit from metres to US feet.
    page.FillZones(false);
    EXPECT_EQ(rules->SelectedDatumId(), 10001);
    EXPECT_EQ(rules->UnitRows()[static_cast<std::size_t>(rules->UnitRow())].text, "US Feet");
    // The two zone files need not list the same numbers, so the short name is checked only when
    // the chosen number exists in both.
    const bool kept = std::find(page.Numbers().begin(), page.Numbers().end(), number) != page.Numbers().end();
    if (kept) {
        EXPECT_EQ(page.State().shortName, number + "-27");
    }

    ASSERT_TRUE(rules->Ok());
    EXPECT_EQ(def.flags, kProjDefStatePlane);
    EXPECT_EQ(def.datumId, 10001);
}

// A zone picked by name on the shipped NAD83 file is written as that zone's
// record and projects as EPSG's definition of the zone (NAD83 / Alabama East).
TEST_F(EditRules, StatePlaneZoneFromTheShippedFileProjectsAsEpsg) {
    VProjectionDef def = Definition(2, "New");
    auto rules = Rules(2, def);
    ASSERT_TRUE(rules->Start());
    auto& page = dynamic_cast<VStatePlanePageRules&>(rules->Page());
    const auto& names = page.Names();
    const auto it = std::find(names.begin(), names.end(), "Alabama East");
    ASSERT_NE(it, names.end());
    // The selection goes by row, so the position of the name found is passed on, and the page
    // brings the number selection along.
    page.SelectName(static_cast<int>(it - names.begin()));
    const std::string number = page.Numbers()[static_cast<std::size_t>(page.SelectedNumber())];
    ASSERT_TRUE(rules->Ok());
    EXPECT_EQ(std::string(def.name), number + "-83");
    EXPECT_STREQ(def.description, "Alabama East");

    VDatum datum;
    ASSERT_TRUE(datums->GetById(def.datumId, &datum));
    auto* ellipsoid = new VEllipsoid;
    ASSERT_TRUE(ellipsoids->GetByCode(datum.ellipsoidCode, ellipsoid));
    // The projection needs a datum that carries its ellipsoid. The raw ellipsoid and the datum
    // copy below are both passed with true and are not deleted here.
    datum.AttachEllipsoid(ellipsoid, true);
    std::unique_ptr<VProjection> projection(def.CreateProjection(new VDatum(datum), true));
    ASSERT_NE(projection, nullptr);
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4269", "EPSG:26929", nullptr);
    ASSERT_NE(raw, nullptr);
    // EPSG:4269 orders its axes latitude first. Without this step PROJ would take -86 as the
    // latitude.
    PJ* pj = proj_normalize_for_visualization(ctx, raw);
    const PJ_COORD ref = proj_trans(pj, PJ_FWD, proj_coord(-86.0, 33.0, 0, 0));
    // The same point as above, but VCoordinate holds radians where PROJ was given degrees.
    VCoordinate c(-86.0 * M_PI / 180, 33.0 * M_PI / 180, 0);
    projection->Forward(&c, nullptr, nullptr);
    EXPECT_NEAR(c.x, ref.xy.x, 1e-3);
    EXPECT_NEAR(c.y, ref.xy.y, 1e-3);
    // Both PROJ objects belong to the context and are destroyed before it.
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(ctx);
}

TEST(StatePlaneNumbers, CodesBelowAThousandGetALeadingZero) {
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {{"101", "0101"}, {"0401", "0401"}, {"1001", "1001"}, {"5010", "5010"}};
    // Three digits are filled up to four, as in 101 to 0101, while a code that already has four,
    // such as 0401, gets no second zero.
    for (const auto& c : cases) EXPECT_EQ(VStatePlanePageRules::FormatZoneNumber(c.code), c.shown);
}

// Zone 1 listed before zone 10 of the same state: the zone asked is the zone
// written, never the one whose name merely begins the same way.
TEST_F(EditRules, StatePlaneChoosesExactlyTheZoneAsked) {
    // Both zone files are replaced, so the outcome does not hang on which family the page reads.
    for (const char* name : {"statn27.dat", "statn83.dat"}) {
        VProjectionDefManager zones;
        for (const auto& [code, zoneName, cm] : {std::tuple{"5001", "Alaska zone 1", -133.0},
                                                 std::tuple{"5010", "Alaska zone 10", -176.0}}) {
            auto* z = new VProjectionDef;
            z->type = 9;
            std::snprintf(z->name, sizeof z->name, "%s", code);
            std::snprintf(z->description, sizeof z->description, "%s", zoneName);
            // The central meridian is stored in radians. It differs between the two zones, -133
            // and -176 degrees, and so reveals which record was written.
            z->params[0] = cm * M_PI / 180;
            z->params[7] = 0.9999;
            zones.AddDefinition(z, false);
        }
        // The shipped file may be spelled in another case. Left in place on a case-sensitive file
        // system, it would lie beside the new one and findFileNoCase could return either.
        fs::remove(findFileNoCase(dir.path(), name));
        ASSERT_TRUE(zones.Save((dir / name).c_str()));
    }
    // A stored zone has the type of its formulas, here 9. The state plane page opens through edit
    // type 2, and Start has to find the zone again from the stored names.
    VProjectionDef stored = Definition(9, "5001-83");
    stored.id = 10001;
    std::snprintf(stored.description, sizeof stored.description, "Alaska zone 1");
    stored.flags = kProjDefStatePlane;
    auto rules = Rules(2, stored);
    ASSERT_TRUE(rules->Start());
    auto& page = dynamic_cast<VStatePlanePageRules&>(rules->Page());
    EXPECT_EQ(page.Names()[static_cast<std::size_t>(page.SelectedName())], "Alaska zone 1");
    EXPECT_EQ(page.Numbers()[static_cast<std::size_t>(page.SelectedNumber())], "5001");
    ASSERT_TRUE(rules->Ok());
    EXPECT_NEAR(stored.params[0] * 180 / M_PI, -133.0, 1e-12);
    EXPECT_STREQ(stored.description, "Alaska zone 1");
}

TEST_F(EditRules, StatePlaneZoneMissingFromItsFileRefusesToEdit) {
    VProjectionDef stored = Definition(9, "X-83");
    stored.id = 10001;
    stored.flags = kProjDefStatePlane;
    std::snprintf(stored.description, sizeof stored.description, "Atlantis Central");
    auto rules = Rules(2, stored);
    // With the zone file present but the zone absent, it is Start that returns false, and the
    // message quotes the stored description so the user knows which zone is meant.
    EXPECT_FALSE(rules->Start());
    ASSERT_EQ(messenger.ids, std::vector<uint32_t>{kTextStatePlaneZoneMissing});
    EXPECT_NE(messenger.texts[0].find("Atlantis Central"), std::string::npos);
}

TEST_F(EditRules, MissingZoneFileIsReportedAndTheDialogDoesNotOpen) {
    fs::remove(findFileNoCase(dir.path(), "statn83.dat"));
    VProjectionDef def = Definition(2, "New");
    // A missing file is noticed earlier than a missing zone: the constructor reports it and
    // throws, so there is no object on which Start could be called.
    EXPECT_THROW(Rules(2, def), VXInvalidFile);
    ASSERT_EQ(messenger.ids, std::vector<uint32_t>{kTextStatePlaneFileMissing});
    EXPECT_NE(messenger.texts[0].find("statn83.dat"), std::string::npos);
}

TEST_F(EditRules, SwissVariantMovesTheDatumList) {
    VProjectionDef def = Definition(57, "CH");
    def.datumId = 10006;
    auto rules = Rules(57, def);
    ASSERT_TRUE(rules->Start());
    EXPECT_EQ(rules->SelectedDatumId(), 10006);
    // Choosing the variant moves the datum from 10006 to 10007 at once, while the matching value
    // in params[3] is checked in def after Ok.
    rules->Page().SelectSwiss(true);
    EXPECT_EQ(rules->SelectedDatumId(), 10007);
    EXPECT_EQ(rules->UnitRows()[static_cast<std::size_t>(rules->UnitRow())].text, "Meters");
    ASSERT_TRUE(rules->Ok());
    EXPECT_EQ(def.datumId, 10007);
    EXPECT_EQ(def.params[3], 1200000);
}

TEST_F(EditRules, CaptionAndHelpFollowTheType) {
    VProjectionDef def = Definition(9, "T");
    // Caption and help context are asked without Start, so both must be ready after construction.
    // A new object is built for each question because they depend on the edit type given to it.
    EXPECT_EQ(Rules(9, def)->Caption(), "Transverse Mercator Configuration");
    EXPECT_EQ(Rules(9, def)->HelpContext(), 350);
    def.type = 53;
    EXPECT_EQ(Rules(53, def)->Caption(), "") << "no template of that id: the window's own caption";
    EXPECT_EQ(Rules(53, def)->HelpContext(), 352);
}

}  // namespace
