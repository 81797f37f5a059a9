// The Point Import and Duplicate Point dialogs as a user drives them: another
// project's points imported into a site table with the duplicate names
// resolved, Cancel All, a source that cannot be read, Close with points
// still selected, help, and pictures of both dialogs.

#include "win/siteimp/dialogs/siteimpdlg.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/dbase/tests/testtables.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/siteimp/dialogs/sitedupdlg.h"
#include "win/siteimp/dialogs/tests/importsteps.h"
#include "win/winext/msgboxr.h"

using namespace dbasetest;
using namespace owl;
using importsteps::Choose;

namespace {

// Gives each test its own folder with two source projects, OTHER with a table and LOST without
// one, and an open target table that already holds "Base". Message boxes are recorded instead of
// shown.
class PointImportDialog : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        previous_ = vSetMessageBoxPresenter(&boxes);
        std::filesystem::create_directories(projects);
        // The trailing slash matters: MaskFolder removes the last path part, which without it
        // would be the projects folder itself.
        dirs->SetProjectsDirectory((projects.string() + "/").c_str());
        MakeTable(projects / "OTHER.DBF", {{"Pier-(2)", 10}, {"base", 20}, {"Base", 30}, {"Mast", 40}});
        std::ofstream(projects / "OTHER.OVB") << "project";
        std::ofstream(projects / "LOST.OVB") << "project without its table";
        // "Base" in the target makes the equally named point of OTHER a duplicate.
        MakeTable(target, {{"Base", 1}}, true);
        ASSERT_TRUE(doc.Open(kDocModeWrite, target.c_str()));
    }
    // Pending window events are run while the recording presenter is still set. The old presenter
    // has to be back before boxes is destroyed with the fixture.
    void TearDown() override {
        doc.Close();
        uitest::Drain();
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    // Another program's table may repeat a name; this program's site tables do not.
    static void MakeTable(const std::filesystem::path& path, const std::vector<std::pair<std::string, double>>& rows,
                          bool uniqueNames = false) {
        // Declared before the table that uses it, so it is destroyed after it.
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, path, SiteFields(), uniqueNames ? SiteTags() : std::vector<Tag4info>{}), 0);
        // Longitude is the negated latitude, so a point at 20 north lies at 20 west.
        for (const auto& [name, lat] : rows) ASSERT_EQ(AddSite(d, name, lat, -lat), 0);
    }
    static VSiteImportDlg& Dialog(TWindow& modal) { return dynamic_cast<VSiteImportDlg&>(modal); }
    // Reads the rows from top to bottom, so comparing the result checks the sorting too.
    static std::vector<std::string> Names(VSftTreeTableSiteImport& table) {
        std::vector<std::string> names;
        for (int row = 0; row < table.GetCount(); ++row) names.push_back(table.GetColumnText(row, 0));
        return names;
    }
    // Sorted, so the comparison does not depend on the order in which the iterator delivers the
    // sites.
    std::vector<std::string> Stored() {
        std::vector<std::string> names;
        std::unique_ptr<VLocationIterator> it(doc.GetIterator());
        while (it->IsValid()) names.push_back(it->Next().GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Comes first because the two paths below are built from it.
    testsupport::TempDir dir;
    std::filesystem::path projects = dir / "Orbelle Projects";
    std::filesystem::path target = dir / "PROJECT.DBF";
    VSingletonServerT<VDirectoryServer> dirs;
    VSiteFileLayerDocument doc;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

// The file's names are made valid as they are listed ("Pier-(2)" becomes
// "Pier2"); "base" repeats "Base" and is renamed, "Base" is already in the
// table and skipped; the others go in.
TEST_F(PointImportDialog, ImportsAnotherProjectsPointsWithTheDuplicatesResolved) {
    VSiteImportDestSkyvaneDB destination(doc);
    // The step is queued before the dialog runs, because iExecuteSiteImportDialog returns only
    // after the dialog is closed.
    PushModalStep([&](TWindow& modal) {
        VSiteImportDlg& d = Dialog(modal);
        EXPECT_EQ(d.TypeList()->GetCount(), 3) << "no current project: control points, projects, survey projects";
        Choose(d, "Orbelle file (*.OVB)", "OTHER.OVB");
        // The order ignores upper and lower case; a plain byte comparison would put "base" last.
        EXPECT_EQ(Names(*d.Table()), (std::vector<std::string>{"base", "Base", "Mast", "Pier2"}));
        EXPECT_EQ(d.Table()->GetColumnText(3, 1), "N 10 00 00.00000");
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_IMPORT_IMPORT))) << "nothing selected yet";
        // Selects all rows from code; the button is then updated by a direct call and not through
        // a selection notification.
        d.Table()->SetSel(true, -1);
        d.UpdateImportButton();
        EXPECT_TRUE(IsWindowEnabled(d.GetDlgItem(IDC_IMPORT_IMPORT)));
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.Table()));
        EXPECT_TRUE(uitest::Screenshot(modal, owl::uitest::ScreenshotPath("point-import.png")));
        // Both answers are queued before Import is pressed, because that press returns only when
        // the questions are settled. They are used in the order queued: "base" first, then "Base".
        PushModalStep([&](TWindow& first) {
            auto& dup = dynamic_cast<VSiteDuplicateDlg&>(first);
            EXPECT_EQ(dup.NameEdit()->GetText(), "base");
            EXPECT_EQ(dup.GetDlgItemText(IDC_DUP_LATITUDE), "N");
            EXPECT_EQ(dup.GetDlgItemText(IDC_DUP_LATITUDE + 1), "20");
            EXPECT_EQ(dup.GetDlgItemText(IDC_DUP_LONGITUDE), "W");
            EXPECT_EQ(dup.GetDlgItemText(IDC_DUP_HEIGHT), "10.500");
            EXPECT_FALSE(IsWindowEnabled(dup.GetDlgItem(IDOK))) << "OK waits for an edit";
            ASSERT_TRUE(uitest::WaitUntilPainted(dup));
            EXPECT_TRUE(uitest::Screenshot(dup, owl::uitest::ScreenshotPath("duplicate-point.png")));
            dup.NameEdit()->SetText("Quay");
            // Sends the notification that typing would cause; it reaches NameEdited and enables
            // OK.
            NotifyParent(dup.NameEdit()->GetHandle(), EN_CHANGE);
            EXPECT_TRUE(IsWindowEnabled(dup.GetDlgItem(IDOK)));
            dup.PressButton(IDOK);
        });
        PushModalStep([&](TWindow& second) {
            auto& dup = dynamic_cast<VSiteDuplicateDlg&>(second);
            EXPECT_EQ(dup.NameEdit()->GetText(), "Base");
            // Cancel skips this one point and the import goes on.
            dup.PressButton(IDCANCEL);
        });
        d.PressButton(IDC_IMPORT_IMPORT);
        EXPECT_EQ(d.Table()->GetSelCount(), 0) << "the rows are deselected after the import";
        d.PressButton(IDC_IMPORT_CLOSE);
    });
    EXPECT_EQ(iExecuteSiteImportDialog(nullptr, destination, false), 1);
    // One box only: the rows were deselected after the import, so Close had nothing to ask.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Four points were selected and "Base" was skipped, which leaves "Quay", "Mast" and "Pier2".
    EXPECT_EQ(boxes.Boxes()[0].text, "3 points have been imported.");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Base", "Mast", "Pier2", "Quay"}));
    VSite quay;
    ASSERT_TRUE(doc.GetLocation(quay, "Quay"));
    // The coordinate is in radians; the renamed point must have kept the 20 degrees of "base".
    EXPECT_NEAR(quay.GetCoordinate().y * 180 / M_PI, 20, 1e-9);
}

// Another program saves a project while the dialog is in the background:
// when the dialog is active again the folder is listed again, the chosen
// file still chosen.
TEST_F(PointImportDialog, ActivationListsTheSourceAgain) {
    VSiteImportDestSkyvaneDB destination(doc);
    PushModalStep([&](TWindow& modal) {
        VSiteImportDlg& d = Dialog(modal);
        Choose(d, "Orbelle file (*.OVB)", "OTHER.OVB");
        VSftTreeSiteImportPath& tree = *d.PathTree();
        MakeTable(projects / "NEW.DBF", {{"Added", 50}});
        std::ofstream(projects / "NEW.OVB") << "project";
        // Lets waiting events run first, so the missing entry shows that nothing triggered a
        // listing, not that one was late.
        uitest::Drain();
        EXPECT_LT(tree.FindColumnString("NEW.OVB", 0, 0), 0) << "listed before the window was active again";

        // The event goes straight to the window and reaches EvActivate through the binding made in
        // SetupWindow.
        wxActivateEvent activated(wxEVT_ACTIVATE, true);
        d.GetHandle()->ProcessWindowEvent(activated);
        EXPECT_TRUE(uitest::WaitUntil([&] { return tree.FindColumnString("NEW.OVB", 0, 0) >= 0; }, "NEW.OVB listed"));
        ASSERT_GE(tree.GetCurSel(), 0);
        EXPECT_EQ(tree.GetColumnText(tree.GetCurSel(), 0), "OTHER.OVB");
        // The points are still there after the new listing.
        EXPECT_EQ(d.Table()->GetCount(), 4);
        d.PressButton(IDC_IMPORT_CLOSE);
    });
    EXPECT_EQ(iExecuteSiteImportDialog(nullptr, destination, false), 1);
}

// Cancel All in the second question imports nothing, not even the point
// renamed in the first; an empty name gets its own caption and text.
TEST_F(PointImportDialog, CancelAllImportsNothing) {
    VSiteImportDestSkyvaneDB destination(doc);
    const std::vector<std::string> before = Stored();
    PushModalStep([&](TWindow& modal) {
        VSiteImportDlg& d = Dialog(modal);
        Choose(d, "Orbelle file (*.OVB)", "OTHER.OVB");
        // Selects "base", "Mast" and "Base"; the two spellings of one name lead to the two
        // questions answered below.
        d.Table()->SetSel(true, 0);
        d.Table()->SetSel(true, 2);
        d.Table()->SetSel(true, 1);
        PushModalStep([&](TWindow& first) {
            auto& dup = dynamic_cast<VSiteDuplicateDlg&>(first);
            // Emptying the field still enables OK, and CmOk then refuses the empty name. The
            // dialog stays open with OK enabled, so the second press needs no further
            // notification.
            dup.NameEdit()->SetText("");
            NotifyParent(dup.NameEdit()->GetHandle(), EN_CHANGE);
            dup.PressButton(IDOK);
            EXPECT_EQ(boxes.Boxes().back().text, "A point name is required.");
            dup.NameEdit()->SetText("Quay");
            dup.PressButton(IDOK);
        });
        PushModalStep([&](TWindow& second) { dynamic_cast<TDialog&>(second).PressButton(IDC_DUP_CANCEL_ALL); });
        d.PressButton(IDC_IMPORT_IMPORT);
        d.PressButton(IDC_IMPORT_CLOSE);
    });
    EXPECT_EQ(iExecuteSiteImportDialog(nullptr, destination, false), 1);
    EXPECT_EQ(Stored(), before);
    // The box about the required name is among those recorded, so the texts are checked and not
    // the number of boxes.
    for (const auto& box : boxes.Boxes()) EXPECT_EQ(box.text.find("imported"), std::string::npos) << box.text;

    // A default-constructed candidate has an empty name, which selects the other caption and text.
    VSiteImportData unnamed;
    PushModalStep([&](TWindow& modal) {
        EXPECT_EQ(modal.GetWindowText(), "Empty Point Name");
        // The first 25 characters are exactly the first sentence.
        EXPECT_EQ(dynamic_cast<TDialog&>(modal).GetDlgItemText(IDC_DUP_TEXT).substr(0, 25), "This point name is empty.");
        dynamic_cast<TDialog&>(modal).PressButton(IDCANCEL);
    });
    EXPECT_EQ(vAskDuplicate(nullptr, unnamed, destination).result, VDuplicateAnswer::Skip);
}

// A project whose table is missing is told in the table; its rows cannot be
// imported. Close with rows selected asks first: Cancel stays, No closes.
TEST_F(PointImportDialog, SourceErrorsShowInTheTableAndCloseAsksAboutSelectedRows) {
    VSiteImportDestSkyvaneDB destination(doc);
    PushModalStep([&](TWindow& modal) {
        VSiteImportDlg& d = Dialog(modal);
        // The project file exists, so the tree lists it; the error comes up only when its points
        // are read.
        Choose(d, "Orbelle file (*.OVB)", "LOST.OVB");
        ASSERT_EQ(d.Table()->GetCount(), 1);
        EXPECT_FALSE(d.Table()->InTableMode());
        EXPECT_EQ(d.Table()->GetColumnText(0, 0), "Path or file not found");
        // The message row can be selected, but it has no candidate, so Import must stay disabled.
        d.Table()->SetSel(true, 0);
        d.UpdateImportButton();
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_IMPORT_IMPORT)));
        Choose(d, "Orbelle file (*.OVB)", "OTHER.OVB");
        EXPECT_TRUE(d.Table()->InTableMode());
        ASSERT_EQ(d.Table()->GetCount(), 4);
        d.Table()->SetSel(true, 2);  // Mast
        // The answer has to be queued before the press, because the box opens and is answered
        // within it.
        boxes.QueueAnswer(IDCANCEL);
        d.PressButton(IDC_IMPORT_CLOSE);
        EXPECT_TRUE(d.IsWindow()) << "Cancel keeps the dialog open";
        boxes.QueueAnswer(IDNO);
        d.PressButton(IDC_IMPORT_CLOSE);
    });
    EXPECT_EQ(iExecuteSiteImportDialog(nullptr, destination, false), 1);
    // One box for each press of Close; the source error was shown in the table and opened none.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "There are new points selected, do you want to import them ?");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Base"}));
}

// While the control points themselves are edited they are not offered; Help
// opens this program's help when the survey program's is not installed.
TEST_F(PointImportDialog, ControlPointModeAndHelp) {
    VSiteImportDestSkyvaneDB destination(doc);
    std::string file;
    unsigned long context = 0;
    // Replaces the help engine with one that records the file and context it is asked for, so no
    // help window opens.
    THelpEngine old = SetHelpEngine([&](TWindow*, const std::string& f, unsigned, unsigned long data) {
        file = f;
        context = data;
        return true;
    });
    // Set before the dialog is created, because its constructor reads the mode to build the source
    // list.
    SetControlPointMode(true);
    PushModalStep([&](TWindow& modal) {
        VSiteImportDlg& d = Dialog(modal);
        // Without the control points, two of the usual three sources remain and the project files
        // come first.
        EXPECT_EQ(d.TypeList()->GetCount(), 2);
        EXPECT_EQ(d.TypeList()->GetString(0), "Orbelle file (*.OVB)");
        d.PressButton(IDHELP);
        d.PressButton(IDC_IMPORT_CLOSE);
    });
    EXPECT_EQ(iExecuteSiteImportDialog(nullptr, destination, false), 1);
    // The mode and the help engine outlive this test, so both are put back for the tests after it.
    SetControlPointMode(false);
    SetHelpEngine(old);
    EXPECT_EQ(context, 223u);
    // Compares the last 18 characters only, the length of the expected name, as the folder before
    // it depends on where the program runs.
    EXPECT_EQ(file.substr(file.size() - 18), "trelvun.hlp>second");
}

}  // namespace
