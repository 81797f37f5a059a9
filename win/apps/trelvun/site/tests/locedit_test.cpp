// The Point Editor's rules over a real site table: the name list, renames,
// New and Delete, obstructions travelling with the site, OK and Cancel.

#include "win/apps/trelvun/site/locedit.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/winext/msgboxr.h"

using namespace dbasetest;

namespace {

// Drives VSiteEditor over a real table file, with a fake coordinate page and a fake name view in
// place of the dialog's controls. SetUp writes three sites with Beta selected, Open opens the
// document and starts the editor, and a test then plays the user by setting view.text or the
// page's values and calling the editor. Results are read back from the view, the document and the
// recorded message boxes. The typing filter for names is tested alone, without the fixture.
class FakePage : public VCoordinateEntry {
public:
    // The coordinate is handed out even when valid is false; only the result tells the editor that
    // the entry is unusable.
    bool GetCoordinate(VCoordinate& c) override {
        c = shown;
        return valid;
    }
    // Loading a coordinate clears the modified flag, so only a later Type counts as the user's
    // edit.
    void SetCoordinate(const VCoordinate& c) override {
        shown = c;
        modified = false;
    }
    bool IsModified() const override { return modified; }
    uint16_t GetSelectedProjectionId() const override { return 7; }
    bool IsProjectionChanged() const override { return false; }
    // Takes degrees and stores radians, longitude in x and latitude in y: -33.5 degrees becomes
    // about -0.5847.
    void Type(double latDeg, double lonDeg) {
        shown = VCoordinate(lonDeg * M_PI / 180, latDeg * M_PI / 180, 0);
        modified = true;
    }

    VCoordinate shown;
    bool valid = true, modified = false;
};

class FakeView : public VLocationNameView {
public:
    std::string NameText() const override { return text; }
    // A negative index means no current name and empties the box; otherwise the index must lie
    // inside the list.
    void ShowNames(const std::vector<std::string>& n, int current) override {
        names = n;
        text = current >= 0 ? n[current] : "";
    }
    void FocusName() override {}
    void EnableDelete(bool on) override { deleteEnabled = on; }

    std::string text;
    std::vector<std::string> names;
    bool deleteEnabled = false;
};

class PointEditor : public ::testing::Test {
protected:
    // The table is written through a local engine and table object that are gone before a test
    // opens the same path.
    void SetUp() override {
        previous_ = vSetMessageBoxPresenter(&boxes);
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
        for (const char* name : initial_)
            ASSERT_EQ(AddSite(d, name, 10, 20, "", std::string(name) == "Beta"), 0);
    }
    // The editor works on doc, so it goes before the document is closed. The old presenter comes
    // back last, which keeps a message from closing in the recorder.
    void TearDown() override {
        editor.reset();
        doc.Close();
        vSetMessageBoxPresenter(previous_);
    }
    // Called by the tests and not by SetUp, so that a test can change the path first or start the
    // editor in its own way.
    void Open(const VCoordinate* given = nullptr) {
        ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
        editor = std::make_unique<VSiteEditor>(doc, page, view);
        editor->Start(given);
    }
    std::string Current() const { return editor->Names()[editor->Current()]; }
    bool Has(const char* name) {
        VSite s;
        return doc.GetLocation(s, name);
    }

    // Neither in sorted order nor in one letter case, so the tests can tell the editor's sorting
    // from the table's order.
    const std::vector<const char*> initial_ = {"Gamma", "alpha", "Beta"};
    // Must be declared before path, which is built from it, and before doc, so that the document
    // is destroyed before the folder.
    testsupport::TempDir dir;
    std::filesystem::path path = dir / "PROJECT.DBF";
    VSiteFileLayerDocument doc;
    FakePage page;
    FakeView view;
    std::unique_ptr<VSiteEditor> editor;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(PointEditor, OpensOnTheSelectedSiteWithNamesSorted) {
    Open();
    // Sorting ignores letter case; plain byte order would put alpha last.
    EXPECT_EQ(view.names, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Current(), "Beta");
    EXPECT_EQ(view.text, "Beta");
    EXPECT_TRUE(view.deleteEnabled);
}

TEST_F(PointEditor, AnInitialNameWinsOverTheSelection) {
    ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
    editor = std::make_unique<VSiteEditor>(doc, page, view);
    // The initial name has to be set before Start, which chooses the first entry shown.
    editor->SetInitialName("Gamma");
    editor->Start();
    EXPECT_EQ(Current(), "Gamma");
}

TEST_F(PointEditor, AnEmptyTableGetsANewPointAtOnce) {
    // Replaces the path before Open, so the three sites from SetUp play no part.
    path = dir / "EMPTY.DBF";
    {
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
    }
    Open();
    ASSERT_EQ(editor->Names().size(), 1u);
    EXPECT_EQ(Current().substr(0, 5), "Point");
    EXPECT_TRUE(Has(Current().c_str()));
    EXPECT_FALSE(view.deleteEnabled) << "the last point cannot be deleted";
}

TEST_F(PointEditor, OpeningWithACoordinateMakesAPointThere) {
    // Longitude, latitude and height, the angles in radians.
    const VCoordinate at(0.5, -0.25, 33);
    Open(&at);
    // The three sites from SetUp and the new one.
    EXPECT_EQ(editor->Names().size(), 4u);
    VSite made;
    ASSERT_TRUE(doc.GetLocation(made, Current().c_str()));
    EXPECT_NEAR(made.GetCoordinate().y, -0.25, 1e-9);
    EXPECT_NEAR(made.GetCoordinate().z, 33, 1e-6);
}

TEST_F(PointEditor, RenamesAreExactButDuplicatesIgnoreCase) {
    Open();
    view.text = "beta";  // only the letter case changes: a rename, not a duplicate
    ASSERT_TRUE(editor->CommitCurrent());
    EXPECT_EQ(Current(), "beta");
    EXPECT_TRUE(boxes.Boxes().empty());
    // Differs from Gamma only in case, but Gamma is another entry, so the commit is refused and
    // the current name stays.
    view.text = "GAMMA";
    EXPECT_FALSE(editor->CommitCurrent());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This point name is already used.  Please select another one.");
    EXPECT_EQ(Current(), "beta");
    // The spaces at both ends are trimmed before the name is stored.
    view.text = "  Delta  ";
    ASSERT_TRUE(editor->CommitCurrent());
    EXPECT_EQ(view.names, (std::vector<std::string>{"alpha", "Delta", "Gamma"}));
    EXPECT_TRUE(Has("Delta"));
    EXPECT_FALSE(Has("beta"));
}

TEST(PointName, ForbiddenCharactersAndTheSeventeenthCannotBeTyped) {
    struct Case {
        const char* typed;
        // Forbidden characters are dropped, not replaced, and so are letters outside ASCII and the
        // tab. The 17 letters A to Q are cut to the 16 that end with P.
        const char* kept;
    } cases[] = {{"Tower (old)", "Tower old"}, {"a/b,c<d>e", "abcde"}, {"Ünïcode", "ncode"},
                 {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"}, {"tab\there", "tabhere"}, {"~ ok", "~ ok"}};
    for (const Case& c : cases)
        EXPECT_EQ(sSiteNameTyped(c.typed), c.kept) << c.typed;
}

TEST_F(PointEditor, AnEmptyNameKeepsTheCurrentEntry) {
    Open();
    view.text = "   ";
    // Choosing another entry first commits the current one. The blank name fails there, so the
    // move to alpha does not happen.
    editor->NameChosen(0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "A point name is required.");
    EXPECT_EQ(Current(), "Beta");
}

TEST_F(PointEditor, DeleteSelectsTheEntryThatTakesItsPlace) {
    Open();
    // Indexes count in the sorted list: alpha 0, Beta 1, Gamma 2.
    editor->NameChosen(2);  // Gamma, the last entry
    editor->Delete();
    EXPECT_EQ(Current(), "Beta") << "the new last entry";
    // The list is now alpha, Beta. Deleting index 0 moves Beta to 0, and with one point left
    // Delete is switched off.
    editor->NameChosen(0);
    editor->Delete();
    EXPECT_EQ(Current(), "Beta") << "the entry that moved into its place";
    EXPECT_FALSE(view.deleteEnabled);
    EXPECT_FALSE(Has("alpha"));
    EXPECT_FALSE(Has("Gamma"));
}

TEST_F(PointEditor, MovedCoordinateIsStoredWhenAnotherNameIsChosen) {
    Open();
    // Beta is current because it is the selected site, so the typed position belongs to it.
    page.Type(-33.5, 151.25);
    editor->NameChosen(0);
    EXPECT_EQ(Current(), "alpha");
    VSite beta;
    ASSERT_TRUE(doc.GetLocation(beta, "Beta"));
    EXPECT_NEAR(beta.GetCoordinate().y * 180 / M_PI, -33.5, 1e-6);
    page.valid = false;  // an invalid entry stops the change and writes nothing
    editor->NameChosen(2);
    EXPECT_EQ(Current(), "alpha");
}

TEST_F(PointEditor, ObstructionsTravelOnlyWhenTheEditorSaysOk) {
    Open();
    auto draw = [](VObstructionListPtr list, const std::string& name) {
        EXPECT_EQ(name, "Beta");
        auto* o = new VObstructionData(name);
        for (VPoint p : {VPoint{10, 0}, VPoint{10, 20}, VPoint{30, 20}, VPoint{30, 0}, VPoint{10, 0}})
            o->AddVertex(p);
        list->Add(o);
        return true;
    };
    // The callback draws into the list it is given and then refuses. The site must still count 0
    // obstructions, so the list handed out cannot be the site's own.
    editor->EditObstructions([&](VObstructionListPtr list, const std::string& name) {
        draw(list, name);
        return false;  // Cancel
    });
    // Leaving Beta and coming back would bring out an obstruction that had been stored by mistake.
    editor->NameChosen(0);
    editor->NameChosen(1);
    EXPECT_EQ(editor->Site().GetObstructionDataManager().GetCount(), 0);
    editor->EditObstructions(draw);
    EXPECT_EQ(editor->Site().GetObstructionDataManager().GetCount(), 1);
    editor->NameChosen(0);  // the used flag counts as a change
    VSite beta;
    ASSERT_TRUE(doc.GetLocation(beta, "Beta"));
    EXPECT_EQ(beta.GetObstructionDataManager().GetCount(), 1);
}

TEST_F(PointEditor, CancelLeavesTheTableAndOkMakesTheShownSiteSelected) {
    Open();
    editor->New();
    view.text = "Added";
    ASSERT_TRUE(editor->CommitCurrent());
    editor->NameChosen(0);
    editor->Delete();
    editor->Cancel();
    EXPECT_TRUE(Has("alpha"));
    EXPECT_FALSE(Has("Added"));

    // Nothing selected: OK selects the site in the name box.
    VSite beta;
    // The flag is cleared through the document, behind the editor's back, so RefillNames must run
    // before the editor is used again.
    ASSERT_TRUE(doc.GetLocation(beta, "Beta"));
    beta.SetSelected(false);
    doc.Update(beta);
    doc.CommitChanges();
    editor->RefillNames();
    editor->NameChosen(2);
    ASSERT_TRUE(editor->Ok());
    VSite selected;
    // With several sites selected this would give the mean named "Multiple Points", so the name
    // Gamma also shows that it is the only one selected.
    ASSERT_TRUE(doc.SelectedSite(selected));
    EXPECT_STREQ(selected.GetName(), "Gamma");
}

}  // namespace
