// The Point Selection dialog as a user drives it over a site table and the
// control points: the count, OK and Cancel read back with python3-dbfread,
// the filter, the merged obstructions in the viewer, and its picture.

#include "win/apps/trelvun/site/dialogs/siteseldlg.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/ui/controls.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/apps/trelvun/epoch/tests/displayprojection.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/tests/tablecheck.h"
#include "win/apps/trelvun/site/sitedoc.h"

using namespace dbasetest;

namespace {

using namespace owl;
using owl::uitest::WaitUntil;

// Builds the memo text of one obstruction: a closed rectangle from x a0 to a1 and y 0 to 20. The
// fifth vertex repeats the first to close it, so BoxMemo("Base", 10, 40) runs (10,0), (10,20),
// (40,20), (40,0), (10,0).
std::string BoxMemo(const char* name, int a0, int a1) {
    VObstructionDataManager list;
    auto* o = new VObstructionData(name);
    for (VPoint p : {VPoint{a0, 0}, VPoint{a0, 20}, VPoint{a1, 20}, VPoint{a1, 0}, VPoint{a0, 0}})
        o->AddVertex(p);
    list.Add(o);
    return strObstructionMemo(list);
}

class PointSelection : public uitest::GuiTest {
protected:
    // Gives both tables two points with one of them selected, in mirrored places: the site Base
    // and the control point Tower are selected, Rover and the control point Base are not. The
    // dialog therefore opens with two of its four rows selected. The Code4 and Data4 end with each
    // pass of the loop, before the documents open the same files.
    void SetUp() override {
        GuiTest::SetUp();
        for (auto [table, second] : {std::pair{&sitesPath, "Rover"}, std::pair{&globalPath, "Tower"}}) {
            Code4 code;
            Data4 d;
            ASSERT_EQ(d.Create(code, *table, SiteFields(), SiteTags()), 0);
            // Hides the document member of the same name for the rest of the pass.
            const bool sites = table == &sitesPath;
            ASSERT_EQ(AddSite(d, "Base", 45.5, -73.25, sites ? BoxMemo("Base", 10, 40) : "", sites), 0);
            ASSERT_EQ(AddSite(d, second, -33.75, 151.5, BoxMemo(second, 100, 130), !sites), 0);
        }
        ASSERT_TRUE(sites.Open(kDocModeWrite, sitesPath.c_str()));
        ASSERT_TRUE(controls.Open(kDocModeWrite, globalPath.c_str()));
    }
    void TearDown() override {
        sites.Close();
        controls.Close();
        uitest::Drain();
        GuiTest::TearDown();
    }
    // The cast to a reference throws when another window has opened, so a step can't go on with
    // the wrong dialog.
    static VSiteSelectionDlg& Dialog(TWindow& modal) { return dynamic_cast<VSiteSelectionDlg&>(modal); }
    // A click on a row as the user makes it; with toggle, a Ctrl+click.
    static void Click(VSiteSelectionDlg& d, int row, bool toggle = false) {
        d.Table()->ClickItem(row, toggle);
        if (toggle)  // the tree tells its parent only when the current row moves
            d.SelectionChanged();
    }
    static bool Enabled(VSiteSelectionDlg& d, int id) { return IsWindowEnabled(d.GetDlgItem(id)); }
    // The table checks read the files and not the documents, so changes have to be committed
    // before they run. A failed assertion here leaves only this helper, not the test that called
    // it.
    void Save() {
        ASSERT_TRUE(sites.Commit(true));
        ASSERT_TRUE(controls.Commit(true));
    }

    // Declared first, so it exists before the paths built from it and is destroyed after the
    // documents that open files in it.
    testsupport::TempDir dir;
    std::filesystem::path sitesPath = dir / "PROJECT.DBF", globalPath = dir / "GLOBAL.DBF";
    VSiteFileLayerDocument sites, controls;
    // Has to stay above the helper, whose initializer calls it.
    displayprojection::Folder folder;
    VProjectionConversionHelper display = folder.Helper("1");
};

TEST_F(PointSelection, OkWritesEachRowIntoItsTable) {
    // The step is queued before the dialog runs, because the call below returns only once a button
    // has closed the dialog.
    PushModalStep([&](TWindow& modal) {
        VSiteSelectionDlg& d = Dialog(modal);
        ASSERT_EQ(d.Table()->GetCount(), 4);  // Base, Rover, then the control points Base, Tower
        EXPECT_EQ(d.Table()->GetColumnText(2, 0), "Base");
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_COUNT), "2");
        // A plain click drops the two rows selected at the start, so the count goes from 2 to 1.
        Click(d, 2);  // the control point Base alone
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_COUNT), "1");
        Click(d, 1, true);  // and the site Rover
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_COUNT), "2");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteSiteSelectionDialog(nullptr, sites, &controls, display), IDOK);
    Save();
    // The four flags began as T, F, F, T and each has flipped. The two points named Base end up
    // different, which shows that a row is written by its table and not by its name alone.
    EXPECT_EQ(tablecheck::Selected(sitesPath, "Base"), 'F');
    EXPECT_EQ(tablecheck::Selected(sitesPath, "Rover"), 'T');
    EXPECT_EQ(tablecheck::Selected(globalPath, "Base"), 'T');
    EXPECT_EQ(tablecheck::Selected(globalPath, "Tower"), 'F');
}

TEST_F(PointSelection, CancelLeavesBothTablesAfterAFilterSwitch) {
    const std::vector<std::string> siteLines = tablecheck::Live(sitesPath), globalLines = tablecheck::Live(globalPath);
    PushModalStep([&](TWindow& modal) {
        VSiteSelectionDlg& d = Dialog(modal);
        Click(d, 1);
        d.FilterBox()->SetSelIndex(VSiteSelectionDlg::kPointsOnly);
        d.FilterChanged();  // writes the selections, then shows the sites only
        ASSERT_EQ(d.Table()->GetCount(), 2);
        EXPECT_EQ(d.Table()->GetSel(1), 1) << "Rover kept its selection";
        EXPECT_EQ(d.Table()->GetSel(0), 0);
        // The filter switch has already written the flags, so Cancel must take back a write and
        // not just skip one.
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteSelectionDialog(nullptr, sites, &controls, display), IDCANCEL);
    // Commits whatever is still pending, so a change that survived Cancel would reach the files
    // and fail the comparison.
    Save();
    EXPECT_EQ(tablecheck::Live(sitesPath), siteLines);
    EXPECT_EQ(tablecheck::Live(globalPath), globalLines);
}

TEST_F(PointSelection, DeselectingEveryRowDisablesOkAndObstructions) {
    PushModalStep([&](TWindow& modal) {
        VSiteSelectionDlg& d = Dialog(modal);
        EXPECT_TRUE(Enabled(d, IDOK));
        // Rows 0 and 3 are the two selected at the start; toggling both off takes the count from 2
        // to 0.
        Click(d, 0, true);
        Click(d, 3, true);
        EXPECT_EQ(d.GetDlgItemText(IDC_SEL_COUNT), "0");
        EXPECT_FALSE(Enabled(d, IDOK));
        EXPECT_FALSE(Enabled(d, IDC_SEL_OBSTRUCTIONS));
        Click(d, 3, true);
        EXPECT_TRUE(Enabled(d, IDOK) && Enabled(d, IDC_SEL_OBSTRUCTIONS));
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteSelectionDialog(nullptr, sites, &controls, display), IDCANCEL);
}

TEST_F(PointSelection, ObstructionsOfTheSelectedRowsAreShownTogetherReadOnly) {
    PushModalStep([&](TWindow& modal) {
        VSiteSelectionDlg& d = Dialog(modal);
        Click(d, 1, true);  // Base (selected), Rover and Tower (selected)
        // The viewer that this press opens takes the step pushed second, so both steps are queued
        // before the dialog runs.
        d.PressButton(IDC_SEL_OBSTRUCTIONS);
        d.PressButton(IDCANCEL);
    });
    int shown = -1;
    PushModalStep([&](TWindow& modal) {
        auto& viewer = dynamic_cast<VObstructionDlg&>(modal);
        EXPECT_TRUE(viewer.IsViewer());
        EXPECT_EQ(viewer.GetWindowText(), "Obstructions Viewer");
        shown = viewer.Machine().GetState();
        viewer.PressButton(IDC_OBS_CLOSE);
    });
    EXPECT_EQ(iExecuteSiteSelectionDialog(nullptr, sites, &controls, display), IDCANCEL);
    EXPECT_EQ(shown, VObstructionStateMachine::kIdle);
    // Nothing left in the queue means that the viewer did open and its checks ran.
    EXPECT_EQ(PendingModalSteps(), 0);
}

TEST_F(PointSelection, PictureIsTaken) {
    const std::string png = owl::uitest::ScreenshotPath("point-selection.png");
    PushModalStep([&](TWindow& modal) {
        // Without this wait the capture could show a table that has not been drawn yet.
        ASSERT_TRUE(uitest::WaitUntilPainted(*Dialog(modal).Table()));
        EXPECT_TRUE(uitest::Screenshot(modal, png)) << png;
        Dialog(modal).PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteSelectionDialog(nullptr, sites, &controls, display), IDCANCEL);
    // file_size throws when the file is missing, and the limit catches one that is nearly empty.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace
