// The Point Editor as a user drives it over a site table: OK keeps what was
// done, Cancel leaves the table as it was (read back with python3-dbfread),
// the obstruction editor opened from it, and its picture.

#include "win/apps/trelvun/site/dialogs/sitedlg.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/dbase/tests/testtables.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/tests/tablecheck.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/siteimp/dialogs/tests/importsteps.h"
#include "win/winext/msgboxr.h"

using namespace dbasetest;

namespace {

using namespace owl;
using owl::uitest::WaitUntil;

class PointEditorDialog : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        previous_ = vSetMessageBoxPresenter(&boxes);
        dirs->SetTransferDirectory(dir.path().c_str());
        {
            Code4 code;
            Data4 d;
            ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
            ASSERT_EQ(AddSite(d, "Base", 45.5, -73.25, "", true), 0);
            ASSERT_EQ(AddSite(d, "Rover", -33.75, 151.5), 0);
        }
        ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
    }
    void TearDown() override {
        doc.Close();
        uitest::Drain();
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    std::vector<std::string> Live() { return tablecheck::Live(path); }
    // Text typed into a control: the platform tells the dialog it changed.
    static void Type(TControl& control, const std::string& text) {
        control.SetWindowText(text);
        NotifyParent(control.GetHandle(), EN_CHANGE);
    }
    static VSiteDlg& Dialog(TWindow& modal) { return dynamic_cast<VSiteDlg&>(modal); }

    testsupport::TempDir dir;
    std::filesystem::path path = dir / "PROJECT.DBF";
    VSingletonServerT<VDirectoryServer> dirs;
    VSiteFileLayerDocument doc;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(PointEditorDialog, OkKeepsANewPointWhereItWasTyped) {
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        EXPECT_EQ(d.NameBox()->GetText(), "Base") << "the selected site is shown";
        d.PressButton(IDC_SITE_NEW);
        EXPECT_EQ(d.NameBox()->GetText().substr(0, 5), "Point");
        Type(*d.NameBox(), "Pier (2)");  // the brackets cannot be typed
        EXPECT_EQ(d.NameBox()->GetText(), "Pier 2");
        d.SetDlgItemText(IDC_SITE_LATITUDE, "12.5");
        d.SetDlgItemText(IDC_SITE_LONGITUDE, "-7.25");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(doc.Commit(true));
    const std::vector<std::string> live = Live();
    ASSERT_EQ(live.size(), 3u);
    const std::string pier = tablecheck::Record(live, "Pier 2");
    EXPECT_NE(pier.find(" 12.5000000 -7.2500000 "), std::string::npos) << pier;
}

TEST_F(PointEditorDialog, CancelLeavesTheTableAsItWas) {
    const std::vector<std::string> before = Live();
    ASSERT_EQ(before.size(), 2u);
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        d.PressButton(IDC_SITE_NEW);
        Type(*d.NameBox(), "Gone");
        d.Editor().NameChosen(0);  // Base: "Gone" is written first
        EXPECT_EQ(d.NameBox()->GetText(), "Base");
        d.PressButton(IDC_SITE_DELETE);
        EXPECT_EQ(d.NameBox()->GetCount(), 2);
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDCANCEL);
    ASSERT_TRUE(doc.Commit(true));
    EXPECT_EQ(Live(), before);
}

TEST_F(PointEditorDialog, ObstructionsDrawnInTheEditorAreStoredWithThePoint) {
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        d.PressButton(IDC_SITE_OBSTRUCTIONS);
        EXPECT_EQ(d.Editor().Site().GetObstructionDataManager().GetCount(), 1);
        d.PressButton(IDOK);
    });
    PushModalStep([&](TWindow& modal) {
        auto& editor = dynamic_cast<VObstructionDlg&>(modal);
        EXPECT_EQ(editor.GetWindowText(), "Obstructions Editor - Base");
        ASSERT_TRUE(uitest::WaitUntilPainted(*editor.Grid()));
        for (VPoint p : {VPoint{90, 30}, VPoint{120, 30}, VPoint{120, 0}}) {
            const VPixel at = editor.Grid()->ToScreen(p);
            editor.Grid()->EvLButtonDown(0, TPoint(at.x, at.y));
        }
        editor.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    VSite base;
    ASSERT_TRUE(doc.GetLocation(base, "Base"));
    ASSERT_EQ(base.GetObstructionDataManager().GetCount(), 1);
    EXPECT_EQ(base.GetObstructionDataManager().GetAt(0).GetName(), "Base");
}

// Choosing another name from the list puts that name in the box before the
// dialog hears of the choice; the point shown must not be taken as renamed
// to it ("This point name is already used").
TEST_F(PointEditorDialog, ChoosingAnotherPointFromTheListShowsIt) {
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        TComboBox& name = *d.NameBox();
        EXPECT_EQ(name.GetText(), "Base");
        name.SetSelIndex(name.FindExactString("Rover"));  // as the platform does for a choice
        NotifyParent(name.GetHandle(), CBN_SELCHANGE);
        EXPECT_EQ(name.GetText(), "Rover");
        EXPECT_EQ(d.Editor().Names()[d.Editor().Current()], "Rover");
        // A name typed over the point shown is its new name when another is chosen.
        Type(name, "Quay");
        name.SetSelIndex(name.FindExactString("Base"));
        NotifyParent(name.GetHandle(), CBN_SELCHANGE);
        EXPECT_EQ(name.GetText(), "Base");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    ASSERT_TRUE(doc.Commit(true));
    const std::vector<std::string> live = Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_NE(tablecheck::Record(live, "Base"), "");
    EXPECT_NE(tablecheck::Record(live, "Quay"), "");
}

// Typed on the keyboard, a name stops at 16 characters (the table's field)
// and characters the name may not hold are left out where they were typed.
TEST_F(PointEditorDialog, TypedNamesStopAtSixteenCharacters) {
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        TComboBox& name = *d.NameBox();
        modal.GetHandle()->Raise();
        name.SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() != nullptr && name.GetHandle()->IsDescendant(wxWindow::FindFocus()); },
                              "the focus in the name box"));
        name.SetEditSel(0, 4);
        wxUIActionSimulator keys;
        keys.Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        ASSERT_TRUE(WaitUntil([&] { return name.GetText().size() >= 16; }, "the letters typed"));
        uitest::Drain();
        EXPECT_EQ(name.GetText(), "ABCDEFGHIJKLMNOP");
        name.SetEditSel(0, 16);
        keys.Text("Pier (2)");
        ASSERT_TRUE(WaitUntil([&] { return name.GetText().rfind("Pier 2", 0) == 0; }, "the name typed"));
        uitest::Drain();
        EXPECT_EQ(name.GetText(), "Pier 2");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    ASSERT_TRUE(doc.Commit(true));
    EXPECT_NE(tablecheck::Record(Live(), "Pier 2"), "");
}

// Import: the points picked in the Point Import dialog join the table and
// the name list; the name that was shown stays chosen.
TEST_F(PointEditorDialog, ImportAddsThePickedPointsToTheList) {
    const std::filesystem::path projects = dir / "Orbelle Projects";
    std::filesystem::create_directories(projects);
    dirs->SetProjectsDirectory((projects.string() + "/").c_str());
    {
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, projects / "OTHER.DBF", SiteFields(), SiteTags()), 0);
        ASSERT_EQ(AddSite(d, "Quay", 10, 20), 0);
        ASSERT_EQ(AddSite(d, "Mast", 11, 21), 0);
    }
    std::ofstream(projects / "OTHER.OVB") << "project";
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        EXPECT_TRUE(IsWindowEnabled(d.GetDlgItem(IDC_SITE_IMPORT)));
        PushModalStep([&](TWindow& import) {
            auto& i = dynamic_cast<VSiteImportDlg&>(import);
            importsteps::Choose(i, "Orbelle file (*.OVB)", "OTHER.OVB");
            ASSERT_EQ(i.Table()->GetCount(), 2);
            i.Table()->SetSel(true, 1);  // Quay
            i.PressButton(IDC_IMPORT_IMPORT);
            i.PressButton(IDC_IMPORT_CLOSE);
        });
        d.PressButton(IDC_SITE_IMPORT);
        EXPECT_EQ(d.NameBox()->GetCount(), 3);
        EXPECT_EQ(d.NameBox()->GetText(), "Base");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    ASSERT_TRUE(doc.Commit(true));
    const std::vector<std::string> live = Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_NE(tablecheck::Record(live, "Quay"), "");
}

TEST_F(PointEditorDialog, HelpOpensItsContext) {
    std::string file;
    unsigned long context = 0;
    THelpEngine old = SetHelpEngine([&](TWindow*, const std::string& f, unsigned, unsigned long data) {
        file = f;
        context = data;
        return true;
    });
    PushModalStep([&](TWindow& modal) {
        Dialog(modal).PressButton(IDHELP);
        Dialog(modal).PressButton(IDCANCEL);
    });
    iExecuteSiteDialog(nullptr, doc);
    SetHelpEngine(old);
    EXPECT_EQ(context, 189u);
    EXPECT_EQ(file.substr(file.size() - 18), "trelvun.hlp>second");
}

// The dialog as the user sees it, kept under the build tree.
TEST_F(PointEditorDialog, PictureIsTaken) {
    const std::string png = owl::uitest::ScreenshotPath("point-editor.png");
    PushModalStep([&](TWindow& modal) {
        ASSERT_TRUE(uitest::WaitUntilPainted(modal));
        EXPECT_TRUE(uitest::Screenshot(modal, png)) << png;
        Dialog(modal).PressButton(IDCANCEL);
    });
    VSiteDialogOptions options;
    options.caption = "Control Point Editor";
    options.initialName = "Rover";
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc, options), IDCANCEL);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace

namespace {

// A location dialog whose page and hooks the test sets: the page reports a
// projection choice, and showing the selected location can fail.
class ScriptedEntry : public VCoordinateEntry {
public:
    bool GetCoordinate(VCoordinate& c) override {
        c = VCoordinate();
        return true;
    }
    void SetCoordinate(const VCoordinate&) override {}
    bool IsModified() const override { return false; }
    uint16_t GetSelectedProjectionId() const override { return id; }
    bool IsProjectionChanged() const override { return changed; }
    uint16_t id = 0;
    bool changed = false;
};

class ScriptedEditor : public VLocationEditor {
public:
    using VLocationEditor::VLocationEditor;
    std::string failure;

protected:
    void ShowSelectedLocation() override {
        if (!failure.empty()) throw VXBase(failure);
    }
    bool NeedsUpdate() override { return false; }
    void StoreLocation(const std::string&, const VCoordinate&, Store, uint16_t, const std::string&) override {}
    bool NewLocation() override { return false; }
    void ShowNameMessage(uint32_t) override {}
};

class ScriptedLocationDlg : public VLocationDlg {
public:
    explicit ScriptedLocationDlg(VLocationFileLayerDocument& doc)
        : VLocationDlg(nullptr, IDD_SITE, kSiteNameCapacity), editor(doc, entry, *this, kSiteNameCapacity) {
        if (!ProgramModule().FindDialog(IDD_SITE)) vAddSiteDialogResources(ProgramModule());
    }
    VLocationEditor& Editor() override { return editor; }
    ScriptedEntry entry;
    ScriptedEditor editor;
};

// After OK the opener reads the page's projection as it was when the dialog closed.
TEST_F(PointEditorDialog, ClosingKeepsThePagesProjectionChoice) {
    ScriptedLocationDlg d(doc);
    d.entry.id = 10005;
    d.entry.changed = true;
    EXPECT_EQ(d.GetProjectionId(), 0);
    EXPECT_FALSE(d.IsProjectionChanged());
    PushModalStep([&](TWindow&) { d.PressButton(IDOK); });
    EXPECT_EQ(d.Execute(), IDOK);
    EXPECT_EQ(d.GetProjectionId(), 10005);
    EXPECT_TRUE(d.IsProjectionChanged());
}

// A dialog that cannot be opened says which (its caption, at most 32
// characters) and why, and closes as cancelled.
TEST_F(PointEditorDialog, OpeningThatFailsIsToldAndCloses) {
    const struct {
        std::string caption;
        std::string shown;
    } cases[] = {
        {"", "Point Editor"},
        {"A caption of more than thirty-two characters", "A caption of more than thirty-tw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::size_t before = boxes.Boxes().size();
        ScriptedLocationDlg d(doc);
        d.editor.failure = "The table is damaged.";
        if (!c.caption.empty()) d.SetCaption(c.caption);
        // The close the dialog posted itself ends the loop; the step has nothing to do.
        PushModalStep([](TWindow&) {});
        EXPECT_EQ(d.Execute(), IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), before + 1);
        EXPECT_EQ(boxes.Boxes().back().text,
                  "The \"" + c.shown + "\" dialog cannot be opened:\nThe table is damaged.");
        EXPECT_EQ(boxes.Boxes().back().caption, "Orbelle");
    }
}

}  // namespace
