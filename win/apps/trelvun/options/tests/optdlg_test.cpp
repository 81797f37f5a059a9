// The Options dialog as the program runs it: four pages over one settings
// file, each page pictured, OK saving what was shown, Cancel saving nothing.

#include "win/apps/trelvun/options/optdlg.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/controls.h"
#include "platform/ui/gauge.h"
#include "platform/ui/help.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/options/pageplan.h"
#include "win/apps/trelvun/options/symgrid.h"
#include "win/options/pagetbar.h"
#include "win/options/tests/inicheck.h"
#include "win/owlext/owndraw/owndraw.h"
#include "win/winext/msgboxr.h"

namespace {

using namespace owl;
using owl::uitest::WaitUntil;

// Each test gets its own temporary folder, which stands in for the config home, the transfer
// folder and the projects folder. The settings file in it does not exist until a test writes it or
// the dialog saves.
class OptionsDialog : public uitest::GuiTest {
protected:
    // Puts back the settings folder the test runner gave.
    ostest::ScopedEnv env_;
    void SetUp() override {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", dir.path().c_str());
        dirs->SetTransferDirectory(dir.path().c_str());
        dirs->SetProjectsDirectory(dir.path().c_str());
        vAddOptionsDialogResources(owl::ProgramModule());
        // The presenter in place before is kept, because `boxes` dies with the fixture and must
        // not stay installed after it.
        previous_ = vSetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        // The dialog goes first, while `boxes` can still take whatever it reports on closing.
        dialog.reset();
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    // May be called again within one test: the new dialog replaces the one before. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void Open(int initialTab = 0) {
        dialog = std::make_unique<VOptionsSkyvaneDlg>(nullptr, ini, initialTab, zones);
        ASSERT_TRUE(dialog->Create());
        ASSERT_TRUE(WaitUntil([&] { return dialog->GetHandle()->IsShownOnScreen(); }, "the dialog shown"));
    }
    void Show(int tab) { ASSERT_TRUE(dialog->GetTabControl()->SelectAsUser(tab)); }
    // For an OK that is accepted. A test that expects a refusal presses the button itself, since
    // the wait here is for the window to be gone.
    void Ok() {
        dialog->PressButton(IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !dialog->IsWindow(); }, "the dialog closed"));
    }
    std::string Bytes() {
        // Read as binary, so that the line ends are compared as they stand on disk.
        std::ifstream in(ini, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Declared before the members built from its path, and so destroyed after them: the folder
    // outlives the dialog.
    testsupport::TempDir dir;
    VSingletonServerT<VDirectoryServer> dirs;  // the program keeps the server alive
    std::string ini = (dir / "TRELVUN.INI").string();
    std::string zones = (testsupport::testdataRoot() / "options" / "TIMEZONE.DAT").string();
    std::unique_ptr<VOptionsSkyvaneDlg> dialog;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(OptionsDialog, OkSavesOnlyThePagesThatWereShown) {
    for (int initial : {VOptionsSkyvaneDlg::kGeneralTab, VOptionsSkyvaneDlg::kPlanViewTab}) {
        // Without this the second pass would still find the keys saved by the first.
        std::filesystem::remove(ini);
        Open(initial);
        Ok();
        const bool general = initial == VOptionsSkyvaneDlg::kGeneralTab;
        EXPECT_EQ(sCrudiniGet(ini, "GENERAL", "DOPYAXIS"), general ? "20" : "");
        EXPECT_EQ(sCrudiniGet(ini, "PlanView", "SYMSIZE"), general ? "" : "10");
        // The time and toolbar pages are shown in neither pass, so their keys stay unwritten in
        // both.
        EXPECT_EQ(sCrudiniGet(ini, "TIME", "TIMEFORMAT"), "");
        EXPECT_EQ(sCrudiniGet(ini, "TOOLBAR", "MAIN"), "");
    }
}

TEST_F(OptionsDialog, EverySectionReadsBackWithAnIniTool) {
    Open();
    // Tab 0 is already shown by Open, so with these three all the pages count as shown and OK
    // saves every section.
    for (int tab : {1, 2, 3})
        Show(tab);
    dialog->ToolbarPage()->CmRemove();
    NOptionsPlanViewSkyvaneDPage& plan = *dialog->PlanViewPage();
    // The star picked for control points stays theirs when points are selected again.
    auto* kind = dynamic_cast<TComboBox*>(plan.ChildWithId(IDC_PLAN_KIND));
    // Index 1 is the control points and index 0 the points. KindChanged then puts the symbol of
    // the kind now chosen into the grid.
    kind->SetSelIndex(1);
    plan.KindChanged();
    EXPECT_EQ(plan.Grid()->GetCurrent(), kSymbolDiagonalCross);
    plan.Grid()->Pick(kSymbolStar);
    kind->SetSelIndex(0);
    plan.KindChanged();
    // The triangle is still there, so the star went to the control points alone.
    EXPECT_EQ(plan.Grid()->GetCurrent(), kSymbolTriangle);
    plan.Grid()->Move(VGridMove::Down);
    Ok();
    // The values follow from the steps above: GLOBALSITESYM 2 is the star picked, and SITESYM 6 is
    // the triangle moved down one row of three.
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    } keys[] = {
        {"GENERAL", "TOOLBAR", "1"},   {"GENERAL", "NBCOLOR", "256"},        {"TIME", "TIMEFORMAT", "UTCTIME"},
        {"TIME", "TIMEZONE", "2,5.50"}, {"TIME", "DAYLIGHT", "0"},            {"PlanView", "SITESYM", "6"},
        {"PlanView", "GLOBALSITESYM", "2"}, {"PlanView", "SYMUNITS", "0"},    {"PlanView", "SHOWSITE", "1"},
        {"TOOLBAR", "MAIN", "24332,24333,1,24337,1,125,194,1,132,130,1,160,161,163,164,165,162,0"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(sCrudiniGet(ini, k.section, k.key), k.value) << k.section << " " << k.key;
}

TEST_F(OptionsDialog, CancelLeavesTheSettingsFileByteForByte) {
    // The values differ from those a save without a file gives (DOPYAXIS is 30 here, not 20), so a
    // save of defaults would show.
    const std::string before =
        "[GENERAL]\r\nNBCOLOR=17\r\nDOPYAXIS=30\r\n[TOOLBAR]\r\nMAIN=160,0,161\r\n[PlanView]\r\nSITESYM=9\r\n";
    std::ofstream(ini, std::ios::binary) << before;
    bool ran = false;
    // Queued beforehand, because iExecuteOptionsDialog returns only once the dialog has closed;
    // the step runs while it is open.
    PushModalStep([&](TWindow& modal) {
        auto& d = dynamic_cast<VOptionsSkyvaneDlg&>(modal);
        for (int tab : {1, 2, 3})
            ASSERT_TRUE(d.GetTabControl()->SelectAsUser(tab));
        // Real changes on two pages, so that Cancel has something to throw away.
        d.ToolbarPage()->CmRemove();
        d.PlanViewPage()->Grid()->Pick(kSymbolSquare);
        ran = true;
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteOptionsDialog(nullptr, ini), IDCANCEL);
    // Shows that the steps were carried through to the end: an untouched file proves nothing if
    // the dialog was never worked.
    EXPECT_TRUE(ran);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(OptionsDialog, HelpOpensItsContextInTheSecondWindow) {
    std::string file;
    unsigned long context = 0;
    THelpEngine old = SetHelpEngine([&](TWindow*, const std::string& f, unsigned, unsigned long data) {
        file = f;
        context = data;
        return true;
    });
    Open();
    dialog->PressButton(IDHELP);
    // Put back before the checks, since the engine above holds references to this test's locals.
    SetHelpEngine(old);
    EXPECT_EQ(context, 216u);
    // The name compared has 18 characters, so the folder in front of it may be any.
    EXPECT_EQ(file.substr(file.size() - 18), "trelvun.hlp>second");
    dialog->PressButton(IDCANCEL);
}

TEST_F(OptionsDialog, AHeightOutsideTheRangeKeepsTheDialogOpen) {
    Open(VOptionsSkyvaneDlg::kPlanViewTab);
    dialog->PlanViewPage()->SetDlgItemText(IDC_PLAN_SIZE, "0");
    // Pressed directly, because Ok() would wait for a close that must not happen here.
    dialog->PressButton(IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Input value is not between 1 and 9999");
    EXPECT_TRUE(dialog->IsWindow());
    // The same dialog takes a corrected height: the refusal leaves it usable.
    dialog->PlanViewPage()->SetDlgItemText(IDC_PLAN_SIZE, "30");
    Ok();
    EXPECT_EQ(sCrudiniGet(ini, "PlanView", "SYMSIZE"), "30");
}

// The page's globe turns once and stands still: an endless turn read as a
// wait that never ends.
TEST_F(OptionsDialog, ThePlanViewGlobeTurnsOnceAndStops) {
    Open(VOptionsSkyvaneDlg::kPlanViewTab);
    TAnimateCtrl* globe = dialog->PlanViewPage()->Animation();
    ASSERT_NE(globe, nullptr);
    // Checked before the wait, which a globe that never started would pass as well.
    EXPECT_TRUE(globe->IsPlaying());
    EXPECT_TRUE(uitest::WaitUntil([&] { return !globe->IsPlaying(); }, "the globe to stop after one turn"));
}

// Every command's name shows whole in both toolbar lists at the dialog's
// first size, whichever page it opened on and whichever list the command
// stands in: the long graph names too, and those moved to the other list.
TEST_F(OptionsDialog, TheToolbarListsShowEveryCommandWhole) {
    for (int initial : {VOptionsSkyvaneDlg::kToolbarTab, VOptionsSkyvaneDlg::kGeneralTab}) {
        SCOPED_TRACE(initial == VOptionsSkyvaneDlg::kToolbarTab ? "opened on the toolbar" : "opened on General");
        Open(initial);
        if (initial != VOptionsSkyvaneDlg::kToolbarTab)
            Show(VOptionsSkyvaneDlg::kToolbarTab);
        VOptionsToolBarCustomizerDPage& page = *dialog->ToolbarPage();
        VListBoxOwnerDraw* lists[] = {page.AvailableList(), page.ContentsList()};
        // The wider of the two lists' horizontal extents, that is, the width in pixels of the
        // longest line in either.
        auto widestLine = [&] {
            int widest = 0;
            for (VListBoxOwnerDraw* list : lists)
                widest = std::max(widest, list->GetHorizontalExtent());
            return widest;
        };
        const int widest = widestLine();
        // With an extent of zero the width checks below would pass without testing anything.
        ASSERT_GT(widest, 0);
        for (VListBoxOwnerDraw* list : lists)
            EXPECT_GE(list->GetHandle()->GetClientSize().x, widest) << "a list narrower than its widest command";
        // Empties the list from the top. The loop ends only because CmRemove takes the selected
        // line out of it.
        while (page.ContentsList()->GetCount() > 0) {
            page.ContentsList()->SetSelIndex(0);
            page.CmRemove();
        }
        // The longest name must count the same after it has changed lists.
        EXPECT_EQ(widestLine(), widest);
        EXPECT_GE(page.AvailableList()->GetHandle()->GetClientSize().x, page.AvailableList()->GetHorizontalExtent())
            << "every command moved to the list of those available";
        EXPECT_LE(dialog->GetHandle()->GetSize().x, wxGetDisplaySize().x);
        dialog->PressButton(IDCANCEL);
    }
}

// Runs once for each tab number and leaves a picture of that page in the build's screenshots
// folder, or under the current folder when ORBELLE_BUILD_DIR is not set.
class OptionsPicture : public OptionsDialog, public ::testing::WithParamInterface<int> {};

TEST_P(OptionsPicture, IsTaken) {
    const int tab = GetParam();
    std::ofstream(ini) << "[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=2,5.50\n";
    const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
    const std::filesystem::path folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
    std::filesystem::create_directories(folder);
    // Indexed by the tab number, so the order has to be that of the tabs.
    const char* names[] = {"options-general.png", "options-time.png", "options-toolbar.png", "options-planview.png"};
    Open(tab);
    TWindow* page = dialog->GetTabControl()->GetTabPage(tab);
    // A picture taken before the page has painted would show it blank or half drawn.
    ASSERT_TRUE(page && uitest::WaitUntilPainted(*page));
    const std::string png = (folder / names[tab]).string();
    ASSERT_TRUE(uitest::Screenshot(*dialog, png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(uitest::CutLabels(*page), std::vector<std::string>{}) << "labels shown whole";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Range leaves out its end, so the tabs are 0 to 3. A further page needs a larger range and a name
// in the list above.
INSTANTIATE_TEST_SUITE_P(Pages, OptionsPicture, ::testing::Range(0, 4));

}  // namespace
