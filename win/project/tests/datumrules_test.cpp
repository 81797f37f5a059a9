// The datum dialogs' rules and the delete cascades: arc-seconds and ppm to
// the stored parameters and back, the rotation warning, names, the templates
// list, the selection's working copies, and what goes with a deleted datum or
// definition.

#include <cmath>

#include <gtest/gtest.h>

#include "indep/project/ellips.h"
#include "indep/project/localgrd/lgrdfile.h"
#include "indep/project/recfile.h"
#include "testsupport/realdata.h"
#include "win/project/rules/cascade.h"
#include "win/project/rules/datumrules.h"
#include "win/project/tests/fakes.h"

namespace {

// Each test works on its own temporary copy of the ellipsoid and datum files, so datums added or
// deleted in one test do not show up in the next.
class DatumRules : public ::testing::Test {
protected:
    void SetUp() override {
        prjtest::CopySystemFiles(dir.path());
        ellipsoids = std::make_unique<VEllipsoidManager>(findFileNoCase(dir.path(), "ellips.dat").c_str());
        datums = std::make_unique<VDatumManager>(findFileNoCase(dir.path(), "usrdatum.dat").c_str(), 10001);
    }

    // The manager keeps the record passed to it, and the reference returned is to that same
    // record, so it must not be used after the datum is deleted. No id is set here; callers read
    // it from the record afterwards. A scale of 1.0 means no change of scale.
    VDatum& AddUserDatum(const char* name, int16_t ellipsoid = 8) {
        auto* d = new VDatum;
        std::snprintf(d->name, sizeof d->name, "%s", name);
        std::snprintf(d->description, sizeof d->description, "%s datum", name);
        d->ellipsoidCode = ellipsoid;
        d->scale = 1.0;
        datums->AddDatum(d);
        return *d;
    }

    testsupport::TempDir dir;
    prjtest::ScriptedMessenger messenger;
    std::unique_ptr<VEllipsoidManager> ellipsoids;
    std::unique_ptr<VDatumManager> datums;
};

// One arc-second is pi / 648000, or 4.84813681109536e-6 radians. The scale is typed in parts per
// million away from 1, so 2.5 is stored as 1 + 2.5e-6 = 1.0000025 and -1.2 as 0.9999988.
TEST_F(DatumRules, ArcSecondsAndPpmBecomeTheStoredParametersAndBack) {
    const struct {
        const char* rx;
        const char* scale;
        double storedRx;
        double storedScale;
    } cases[] = {
        {"1", "2.5", 4.84813681109536e-6, 1.0000025},
        {"-0.35", "0", -0.35 * 4.84813681109536e-6, 1.0},
        {"10", "-1.2", 10 * 4.84813681109536e-6, 1.0 - 1.2e-6},
    };
    for (const auto& c : cases) {
        VDatum datum;
        datum.ellipsoidCode = 8;
        datum.scale = 1;
        VDatumEditRules rules(*ellipsoids, *datums, datum, false, messenger);
        // The same name passes in each round because the edited datum is never added to the
        // manager.
        rules.Texts().name = "Mine";
        rules.Texts().rx = c.rx;
        rules.Texts().scale = c.scale;
        rules.Texts().dx = "-8";
        ASSERT_TRUE(rules.Ok()) << c.rx;
        // The stored rotations lie between about 1.7e-6 and 4.8e-5, so a tolerance of 1e-20 leaves
        // room only for the last bits of a double.
        EXPECT_NEAR(datum.rx, c.storedRx, 1e-20);
        EXPECT_NEAR(datum.scale, c.storedScale, 1e-15);
        EXPECT_EQ(datum.dx, -8);
        // A second set of rules on the stored datum shows what the user would see on reopening the
        // dialog; the texts are compared as numbers since their formatting may differ from what
        // was typed.
        VDatumEditRules again(*ellipsoids, *datums, datum, false, messenger);
        EXPECT_NEAR(std::stod(again.Texts().rx), std::stod(c.rx), 1e-9);
        EXPECT_NEAR(std::stod(again.Texts().scale), std::stod(c.scale), 1e-9);
    }
}

TEST_F(DatumRules, LargeRotationsAreQuestionedAndHugeOnesRefused) {
    const struct {
        const char* rz;
        bool warned;
        // Exactly 10 arc-seconds passes without a question and 10.00001 does not. The limit of 100
        // is itself accepted in both directions, while 150 is refused outright, with the range
        // message and no question before it.
        bool accepted;
    } cases[] = {{"10", false, true}, {"10.00001", true, true}, {"100", true, true}, {"-100", true, true},
                 {"150", false, false}};
    for (const auto& c : cases) {
        VDatum datum;
        datum.ellipsoidCode = 8;
        datum.scale = 1;
        VDatumEditRules rules(*ellipsoids, *datums, datum, false, messenger);
        rules.Texts().name = "Rot";
        rules.Texts().rz = c.rz;
        // The messenger is shared by all rounds, so it is emptied to make the first id belong to
        // this one.
        messenger.ids.clear();
        // With no answer scripted, the messenger lets the warning pass, so a questioned rotation
        // is still accepted.
        EXPECT_EQ(rules.Ok(), c.accepted) << c.rz;
        const bool warned = !messenger.ids.empty() && messenger.ids[0] == kTextLargeRotation;
        EXPECT_EQ(warned, c.warned) << c.rz;
        if (!c.accepted) {
            EXPECT_EQ(messenger.texts.back(), "Input value is not between -100.00000 and 100.00000");
        }
    }
    VDatum datum;
    datum.ellipsoidCode = 8;
    datum.scale = 1;
    VDatumEditRules rules(*ellipsoids, *datums, datum, false, messenger);
    rules.Texts().rz = "50";
    // 50 is within the limit but above 10, so the question comes up; Cancel must make Ok fail and
    // point the focus at control 406.
    messenger.answers = {kAnswerCancel};
    EXPECT_FALSE(rules.Ok());
    EXPECT_EQ(rules.FocusControl(), 406);
}

TEST_F(DatumRules, NamesAreUniqueWithLetterCaseCounting) {
    AddUserDatum("WGS84x");
    const struct {
        // "wgs84x" differs from the added datum in letter case alone and is a name of its own.
        // "NAD83" is refused although the test does not add it, since the datums from the file
        // count as well.
        const char* name;
        bool accepted;
    } cases[] = {{"wgs84x", true}, {"WGS84x", false}, {"NAD83", false}};
    for (const auto& c : cases) {
        VDatum datum;
        datum.ellipsoidCode = 8;
        datum.scale = 1;
        VDatumEditRules rules(*ellipsoids, *datums, datum, false, messenger);
        rules.Texts().name = c.name;
        EXPECT_EQ(rules.Ok(), c.accepted) << c.name;
    }
}

// An ellipsoid code that is not listed is never replaced by the first row.
TEST_F(DatumRules, UnlistedEllipsoidMustBeChosen) {
    VDatum datum;
    datum.ellipsoidCode = 999;
    datum.scale = 1;
    VDatumEditRules rules(*ellipsoids, *datums, datum, false, messenger);
    rules.Texts().name = "Odd";
    EXPECT_EQ(rules.EllipsoidRow(), -1);
    // A refused Ok leaves the datum untouched, code 999 included, and the same rules object can be
    // used again once a row is chosen.
    EXPECT_FALSE(rules.Ok());
    EXPECT_EQ(messenger.ids.back(), kTextEllipsoidNotListed);
    EXPECT_EQ(datum.ellipsoidCode, 999);
    rules.SelectEllipsoidRow(0);
    ASSERT_TRUE(rules.Ok());
    EXPECT_EQ(datum.ellipsoidCode, rules.EllipsoidRows()[0].code);
}

// Four templates give three rows, as the second "NEW" gets no row of its own. The others are
// sorted by name ahead of it. Each text is the name, a tab and the description, which is empty
// here.
TEST(DatumTemplates, NewComesLastAndIsSelected) {
    VDatumManager templates;
    for (const char* name : {"Zeta", "NEW", "Alpha", "NEW"}) {
        auto* d = new VDatum;
        std::snprintf(d->name, sizeof d->name, "%s", name);
        templates.AddDatum(d);
    }
    // Starts at a value the function does not return, so a selection left unwritten would be
    // noticed. An empty list has to give -1.
    int selected = -2;
    const auto rows = DatumTemplateRows(templates, &selected);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Alpha\t");
    EXPECT_EQ(rows[2].text, "NEW\t");
    EXPECT_EQ(selected, 2);
    VDatumManager none;
    EXPECT_TRUE(DatumTemplateRows(none, &selected).empty());
    EXPECT_EQ(selected, -1);
}

// Stands in for the two dialogs and answers OK at once: a template always yields a datum named
// "FromTpl", and editing changes just the ellipsoid code. It also notes whether the editor was
// opened for viewing.
struct FakeDatumDialogs : VDatumDialogs {
    bool ChooseTemplate(VDatum* out) override {
        std::snprintf(out->name, sizeof out->name, "FromTpl");
        out->ellipsoidCode = ellipsoid;
        return true;
    }
    bool EditDatum(VDatum& datum, bool viewOnly, const VDatumManager&) override {
        sawViewOnly = viewOnly;
        datum.ellipsoidCode = ellipsoid;
        return true;
    }
    int16_t ellipsoid = 8;
    bool sawViewOnly = false;
};

TEST_F(DatumRules, SelectionWorksOnCopiesUntilOk) {
    AddUserDatum("Mine");
    VProjectionDefManager definitions;
    VLocalGridProjMgr grids(dir.path().string());
    FakeDatumDialogs dialogs;
    // The caller's count is the yardstick for both halves: it must be unchanged without Ok and one
    // higher after it.
    const std::size_t before = datums->Count();
    {
        // Leaving this block destroys the rules without a call to Ok, which is what a cancelled
        // dialog amounts to.
        VDatumSelectionRules rules(*datums, definitions, grids, {.requestedId = 10002}, dialogs, messenger);
        EXPECT_EQ(rules.Rows()[static_cast<std::size_t>(rules.Selected())].id, 10002);
        EXPECT_FALSE(rules.EditLive()) << "a built-in datum is viewed";
        EXPECT_EQ(rules.EditCaption(), "View");
        rules.Edit();
        EXPECT_TRUE(dialogs.sawViewOnly);
        rules.Add();
        // The added datum shows in the working copy at once, while the caller's manager still has
        // the old count.
        EXPECT_EQ(rules.WorkingDatums().Count(), before + 1);
    }
    EXPECT_EQ(datums->Count(), before) << "cancel keeps the caller's datums";
    VDatumSelectionRules rules(*datums, definitions, grids, {}, dialogs, messenger);
    rules.Add();
    // Ok carries the working copy over to the caller's datums and returns the id of the selected
    // one, here the datum just added.
    const int16_t chosen = rules.Ok();
    EXPECT_EQ(datums->Count(), before + 1);
    VDatum added;
    ASSERT_TRUE(datums->GetById(chosen, &added));
    EXPECT_STREQ(added.name, "FromTpl");
}

TEST_F(DatumRules, StatePlaneOnlyListsTheTwoNorthAmericanDatums) {
    // A user datum whose name differs from NAD83 in letter case alone must not get into the
    // restricted list.
    AddUserDatum("nad83");
    VProjectionDefManager definitions;
    VLocalGridProjMgr grids;
    FakeDatumDialogs dialogs;
    VDatumSelectionRules rules(*datums, definitions, grids, {.statePlaneOnly = true}, dialogs, messenger);
    ASSERT_EQ(rules.Rows().size(), 2u);
    // The tab ends the name, so a longer name that merely begins with "NAD83" would fail here.
    for (const auto& r : rules.Rows()) EXPECT_TRUE(r.text.starts_with("NAD83\t") || r.text.starts_with("NAD27\t"));
    EXPECT_FALSE(rules.AddEnabled());
}

// --- Delete cascades ------------------------------------------------------

class Cascades : public DatumRules {
protected:
    void SetUp() override {
        // The base class creates the datum manager, so it has to run before a datum can be added.
        DatumRules::SetUp();
        doomed = AddUserDatum("Doomed").id;
    }
    int16_t Add(int16_t type, const char* name, int16_t datum, int16_t base = 0) {
        auto* d = new VProjectionDef;
        d->type = type;
        std::snprintf(d->name, sizeof d->name, "%s", name);
        d->datumId = datum;
        d->params[7] = 0.9996;
        // A local grid keeps the id of its base definition as the raw bits of a double, not as its
        // numeric value: base 10001 is stored as the bit pattern 0x2711, which reads as a number
        // near 5e-320. The cast through uint16_t keeps a negative id from filling the upper bits.
        if (type == kProjTypeLocalGrid) d->params[0] = std::bit_cast<double>(uint64_t(static_cast<uint16_t>(base)));
        d->id = nextId++;
        definitions.AddDefinition(d, true);
        return d->id;
    }
    int16_t doomed = 0;
    // Definitions are numbered from 10001 like the datums, but the two kinds of id are separate:
    // the first definition added has the same number as the datum NAD27.
    int16_t nextId = 10001;
    VProjectionDefManager definitions;
};

TEST_F(Cascades, UnusedDatumGoesWithoutAQuestion) {
    // Starts at -1 to show that the cascade writes 0 when no definition has to move to another
    // datum.
    int16_t replacement = -1;
    ASSERT_TRUE(boDeleteDatumCascade(messenger, *datums, definitions, nullptr, doomed, 0, 0, false, &replacement));
    EXPECT_EQ(replacement, 0);
    EXPECT_TRUE(messenger.confirmed.empty());
    EXPECT_LT(datums->IndexOfId(doomed), 0);
}

// The definition being edited moves to NAD27 when the list is restricted to
// another ellipsoid than NAD83's; the others on the datum go after OK, with a
// local grid on one of them, whose id comes back.
TEST_F(Cascades, DatumOfTheEditedDefinitionMovesItAndDeletesTheOthers) {
    const int16_t edited = Add(9, "Edited", doomed);
    const int16_t gridOnEdited = Add(kProjTypeLocalGrid, "GridE", doomed, edited);
    const int16_t other = Add(9, "Other", doomed);
    const int16_t gridOnOther = Add(kProjTypeLocalGrid, "GridO", doomed, other);
    const int16_t elsewhere = Add(9, "Elsewhere", 10002);
    std::vector<int32_t> deletedGrids;
    int16_t replacement = 0;
    // The last two values before the output restrict the list to ellipsoid 0, which is not NAD83's
    // 8, so the edited definition goes to NAD27, datum 10001.
    ASSERT_TRUE(boDeleteDatumCascade(messenger, *datums, definitions, &deletedGrids, doomed, edited, 0, true,
                                     &replacement));
    EXPECT_EQ(replacement, 10001);
    ASSERT_EQ(messenger.confirmed.size(), 1u);
    EXPECT_EQ(messenger.confirmed[0].subject, "Doomed");
    // "GridE" is not listed for deletion because it follows its base to the new datum.
    EXPECT_EQ(messenger.confirmed[0].names, (std::vector<std::string>{"Other", "GridO"}));
    EXPECT_EQ(messenger.confirmed[0].second, "\"Edited\" projection's datum will be modified to NAD27.");
    VProjectionDef d;
    ASSERT_TRUE(definitions.GetById(edited, &d));
    EXPECT_EQ(d.datumId, 10001);
    ASSERT_TRUE(definitions.GetById(gridOnEdited, &d));
    EXPECT_EQ(d.datumId, 10001);
    EXPECT_FALSE(definitions.GetById(other, &d));
    EXPECT_TRUE(definitions.GetById(elsewhere, &d));
    // Only the deleted local grid's id is returned; "Other" is deleted as well but is no grid.
    EXPECT_EQ(deletedGrids, std::vector<int32_t>{gridOnOther});
}

TEST_F(Cascades, CancelledConfirmationChangesNothing) {
    Add(9, "User", doomed);
    messenger.confirmAnswer = false;
    // Both output pointers may be null when the caller has no use for them.
    EXPECT_FALSE(boDeleteDatumCascade(messenger, *datums, definitions, nullptr, doomed, 0, 0, false, nullptr));
    // The definition and the datum must both survive, so the question has to come before the first
    // deletion.
    EXPECT_EQ(definitions.Count(), 1u);
    EXPECT_GE(datums->IndexOfId(doomed), 0);
}

TEST_F(Cascades, DefinitionGoesWithItsLocalGrids) {
    const int16_t base = Add(9, "Base", 10002);
    Add(kProjTypeLocalGrid, "G1", 10002, base);
    Add(kProjTypeLocalGrid, "G2", 10002, base);
    Add(9, "Keep", 10002);
    VLocalGridProjMgr grids(dir.path().string());
    EXPECT_TRUE(boIsLocalGridBase(definitions, base));
    EXPECT_TRUE(boIsDatumUsedByLocalGridBase(definitions, 10002));
    ASSERT_TRUE(boDeleteDefinitionCascade(messenger, definitions, grids, base));
    ASSERT_EQ(messenger.confirmed.size(), 1u);
    // The confirmation names the grids that go along with the definition, not the definition
    // itself.
    EXPECT_EQ(messenger.confirmed[0].names, (std::vector<std::string>{"G1", "G2"}));
    ASSERT_EQ(definitions.Count(), 1u);
    EXPECT_STREQ(definitions.At(0)->name, "Keep");
    EXPECT_EQ(grids.Count(), 2u) << "both grids' point files are marked for removal";
}

TEST_F(Cascades, EditingADatumUnderALocalGridAsksFirst) {
    const int16_t base = Add(9, "Base", doomed);
    Add(kProjTypeLocalGrid, "G", doomed, base);
    // Answering No must stop the edit, as a new datum would shift the base the grid was computed
    // on. Datum 10002 carries no such base and is let through.
    messenger.answers = {kAnswerNo};
    EXPECT_FALSE(boConfirmDatumEdit(messenger, definitions, doomed));
    EXPECT_EQ(messenger.ids, std::vector<uint32_t>{kTextDatumUsedByLocalGrid});
    EXPECT_TRUE(boConfirmDatumEdit(messenger, definitions, 10002));
}

}  // namespace
