// The Point Editor as a user drives it over a site table: OK keeps what was
// done, Cancel leaves the table as it was (read back with python3-dbfread),
// points typed in the user's grids, the obstruction editor opened from it,
// and its picture.

#include "win/apps/trelvun/site/dialogs/sitedlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "indep/project/hlpproj.h"
#include "indep/project/projconv.h"
#include "indep/project/projdef.h"
#include "platform/os/paths.h"
#include "platform/dbase/tests/testtables.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/tests/sitesteps.h"
#include "win/apps/trelvun/site/dialogs/tests/tablecheck.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/project/dialogs/prjsel.h"
#include "win/project/rules/pagerules.h"
#include "win/siteimp/dialogs/tests/importsteps.h"
#include "win/winext/msgboxr.h"

using namespace dbasetest;

namespace {

using namespace owl;
using owl::uitest::WaitUntil;

// The program's folders of this test program, set before anything asks for
// them: user folders of its own, the shipped data of the build tree.
const bool kFoldersSet = [] {
    static testsupport::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("ORBELLE_SHARE_DIR", std::filesystem::path(ORBELLE_PROJECT_SYSTEM_DIR).parent_path().c_str(), 1);
    return true;
}();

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
        sitesteps::TypeLatLon(d, 12.5, -7.25);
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

// What has the keyboard focus in the dialog, by the name the user reads
// beside it; an editable box's own drop-down button is told apart.
std::string FocusedField(VSiteDlg& d) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d.GetHandle()->GetHandle()));
    if (!focus) return "";
    VCoordinateDPage& page = *d.CoordinatePage();
    std::vector<std::pair<std::string, wxWindow*>> fields = {
        {"name", d.NameBox()->GetHandle()},
        {"coordinate system", page.Projections()->GetHandle()},
        {"...", page.GetDlgItem(500)},
    };
    if (auto* latlon = dynamic_cast<VCoordinateLatLonDPage*>(page.Shown()))
        for (const auto& [which, angle] : {std::pair{"latitude", latlon->Latitude()}, {"longitude", latlon->Longitude()}})
            for (const auto& [part, w] : {std::pair<const char*, TWindow*>{"degrees", angle->Degrees()},
                                          {"minutes", angle->Minutes()},
                                          {"seconds", angle->Seconds()},
                                          {"hemisphere", angle->Hemisphere()}})
                fields.emplace_back(std::string(which) + " " + part, w->GetHandle());
    if (auto* xy = dynamic_cast<VCoordinateXYDPage*>(page.Shown())) {
        fields.emplace_back("easting", xy->Easting()->GetHandle());
        fields.emplace_back("northing", xy->Northing()->GetHandle());
    }
    fields.emplace_back("height", page.Shown()->Height()->GetHandle());
    for (const auto& [label, id] : {std::pair{"New", IDC_SITE_NEW}, {"Delete", IDC_SITE_DELETE},
                                    {"Obstructions", IDC_SITE_OBSTRUCTIONS}, {"Import", IDC_SITE_IMPORT},
                                    {"OK", IDOK}, {"Cancel", IDCANCEL}, {"Help", IDHELP}})
        fields.emplace_back(label, d.GetDlgItem(id));
    for (const auto& [label, w] : fields) {
        GtkWidget* widget = w ? w->GetHandle() : nullptr;
        if (!widget || (focus != widget && !gtk_widget_is_ancestor(focus, widget))) continue;
        if (dynamic_cast<wxComboBox*>(w) && !GTK_IS_ENTRY(focus)) return label + "'s drop-down button";
        return label;
    }
    return G_OBJECT_TYPE_NAME(focus);
}

// Tab goes through the fields in the order the user reads them, so that a
// point typed by keyboard lands where it belongs; Escape closes the editor.
TEST_F(PointEditorDialog, TabFollowsTheFieldsAndEscapeCloses) {
    const std::vector<std::string> expected = {
        "coordinate system", "...", "latitude degrees", "latitude minutes", "latitude seconds",
        "latitude hemisphere", "longitude degrees", "longitude minutes", "longitude seconds", "longitude hemisphere",
        "height", "New", "Delete", "Obstructions", "Import", "OK", "Cancel", "Help", "name"};
    std::vector<std::string> order;
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.CoordinatePage()->Shown()));
        modal.GetHandle()->Raise();
        d.NameBox()->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return FocusedField(d) == "name"; }, "the focus in the name box"));
        wxUIActionSimulator keys;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string before = FocusedField(d);
            keys.Char(WXK_TAB);
            if (!WaitUntil([&] { return FocusedField(d) != before; }, "the focus to move from " + before)) break;
            order.push_back(FocusedField(d));
        }
        keys.Char(WXK_ESCAPE);
        auto& window = dynamic_cast<wxDialog&>(*modal.GetHandle());
        if (!WaitUntil([&] { return !window.IsModal(); }, "Escape to close the editor")) d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDCANCEL);
    EXPECT_EQ(order, expected);
}

// A point typed on the keyboard alone, Tab between the fields, is stored
// with the values where they were typed.
TEST_F(PointEditorDialog, PointTypedByKeyboardIsStoredAsTyped) {
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        d.PressButton(IDC_SITE_NEW);
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.CoordinatePage()->Shown()));
        modal.GetHandle()->Raise();
        d.NameBox()->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return FocusedField(d) == "name"; }, "the focus in the name box"));
        d.NameBox()->SetEditSel(0, 16);
        wxUIActionSimulator keys;
        // Name, then past the coordinate system and its button to the latitude.
        keys.Text("Quay\t\t\t47\t22\t12\t\t8\t32\t24\t\t436.5");
        ASSERT_TRUE(WaitUntil([&] { return d.CoordinatePage()->Shown()->Height()->GetText() == "436.5"; },
                              "the height typed"));
        uitest::Drain();
        EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("point-editor-typed-by-keyboard.png")));
        d.PressButton(IDOK);
        if (dynamic_cast<wxDialog&>(*modal.GetHandle()).IsModal()) d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    VSite quay;
    ASSERT_TRUE(doc.GetLocation(quay, "Quay"));
    EXPECT_NEAR(quay.GetCoordinate().y * 180 / M_PI, 47.37, 1e-7);
    // The hemispheres stay those of the point New started from (north, west).
    EXPECT_NEAR(quay.GetCoordinate().x * 180 / M_PI, -8.54, 1e-7);
    EXPECT_NEAR(quay.GetCoordinate().z, 436.5, 1e-3);
}

// An existing point's coordinates and height typed over are kept whether the
// dialog ends with OK or Return, or another point is picked before OK: the
// table opened again holds them.
TEST_F(PointEditorDialog, EditedCoordinatesOfAPointAreKept) {
    enum class Finish { Ok, Return, PickAnother };
    const struct {
        const char* what;
        Finish finish;
        double latitude, longitude, height;
    } cases[] = {
        {"OK", Finish::Ok, 12.5, -7.25, 101.5},
        {"Return", Finish::Return, -22.75, 33.5, 202.25},
        {"another point picked", Finish::PickAnother, 61.125, 10.375, 303.125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PushModalStep([&](TWindow& modal) {
            VSiteDlg& d = Dialog(modal);
            auto& window = dynamic_cast<wxDialog&>(*modal.GetHandle());
            EXPECT_EQ(d.NameBox()->GetText(), "Base");
            sitesteps::TypeLatLon(d, c.latitude, c.longitude);
            VHeightEdit& height = *d.CoordinatePage()->Shown()->Height();
            sitesteps::TypeOver(height, sFormatFixed(c.height, 3));
            if (c.finish == Finish::Return) {
                modal.GetHandle()->Raise();
                height.SetFocus();
                if (WaitUntil([&] { return wxWindow::FindFocus() == height.GetHandle(); }, "the focus in the height")) {
                    wxUIActionSimulator().Char(WXK_RETURN);
                    WaitUntil([&] { return !window.IsModal(); }, "Return to close the editor");
                }
            } else if (c.finish == Finish::PickAnother) {
                TComboBox& name = *d.NameBox();
                name.SetSelIndex(name.FindExactString("Rover"));
                NotifyParent(name.GetHandle(), CBN_SELCHANGE);
                EXPECT_EQ(name.GetText(), "Rover");
            }
            if (window.IsModal()) d.PressButton(IDOK);
            if (window.IsModal()) d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
        ASSERT_TRUE(doc.Commit(true));
        doc.Close();
        ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
        EXPECT_NE(tablecheck::Record(Live(), "Base").find(sFormatFixed(c.latitude, 7) + " " +
                                                         sFormatFixed(c.longitude, 7)),
                  std::string::npos)
            << tablecheck::Record(Live(), "Base");
        VSite base;
        ASSERT_TRUE(doc.GetLocation(base, "Base"));
        EXPECT_NEAR(base.GetCoordinate().z, c.height, 1e-3);
    }
    // The dialog after an edit, opened again over the table.
    PushModalStep([&](TWindow& modal) {
        EXPECT_TRUE(uitest::WaitUntilPainted(*Dialog(modal).CoordinatePage()->Shown()));
        EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("point-editor-after-edit-reopened.png")));
        Dialog(modal).PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDCANCEL);
}

// PROJ's cs2cs over one point: "x y" in, the first two numbers out.
std::pair<double, double> Cs2cs(const std::string& from, const std::string& to, double x, double y) {
    const std::string command = "echo '" + sFormatFixed(x, 9) + " " + sFormatFixed(y, 9) + "' | cs2cs -f %.6f " +
                                from + " +to " + to;
    std::pair<double, double> out{NAN, NAN};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf", &out.first, &out.second) != 2) out = {NAN, NAN};
        pclose(pipe);
    }
    return out;
}

const std::string kLonLat = "+proj=longlat +datum=WGS84";
std::string Utm(int zone) { return "+proj=utm +zone=" + std::to_string(zone) + " +datum=WGS84"; }

double Number(TEdit& edit) { return std::strtod(edit.GetText().c_str(), nullptr); }

// The LatLon and XY tabs show the same point whichever was typed in: picking
// a tab by hand shows the point in the first definition of its kind.
TEST_F(PointEditorDialog, BothTabsShowThePointTypedInEither) {
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        VCoordinateDPage& page = *d.CoordinatePage();
        sitesteps::TypeLatLon(d, 48.85, 2.35);
        page.Tabs()->SelectAsUser(1);
        auto* xy = dynamic_cast<VCoordinateXYDPage*>(page.Shown());
        if (xy) {
            EXPECT_EQ(page.Tabs()->GetCurSel(), 1);
            EXPECT_TRUE(uitest::WaitUntilPainted(*xy));
            const auto [e, n] = Cs2cs(kLonLat, Utm(31), 2.35, 48.85);
            EXPECT_NEAR(Number(*xy->Easting()), e, 2e-3);
            EXPECT_NEAR(Number(*xy->Northing()), n, 2e-3);
            EXPECT_EQ(xy->Zone()->GetText(), "31N");
            // 1 km north typed on the XY tab shows on the LatLon tab.
            sitesteps::TypeOver(*xy->Northing(), sFormatFixed(n + 1000, 3));
            page.Tabs()->SelectAsUser(0);
            const auto [lon, lat] = Cs2cs(Utm(31), kLonLat, e, n + 1000);
            auto* latlon = dynamic_cast<VCoordinateLatLonDPage*>(page.Shown());
            EXPECT_EQ(page.Tabs()->GetCurSel(), 0);
            if (latlon) {
                EXPECT_NEAR(latlon->Latitude()->GetAngle() * 180 / M_PI, lat, 1e-6);
                EXPECT_NEAR(latlon->Longitude()->GetAngle() * 180 / M_PI, lon, 1e-6);
            } else {
                ADD_FAILURE() << "the LatLon tab shows no angles";
            }
        } else {
            ADD_FAILURE() << "the XY tab shows no grid";
        }
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDCANCEL);
}

// In "UTM WGS84" (zone from the position) the zone is shown and a point typed
// with its zone is stored there, not in the zone of the point's previous
// position; a text that is no zone is refused with a message.
TEST_F(PointEditorDialog, UtmTypedWithItsZoneIsStoredThere) {
    const auto [e, n] = Cs2cs(kLonLat, Utm(31), 2.35, 48.85);  // Paris
    PushModalStep([&](TWindow& modal) {
        VSiteDlg& d = Dialog(modal);
        VCoordinateDPage& page = *d.CoordinatePage();
        const int utm = page.Projections()->FindExactString("UTM WGS84 (meters)", -1);
        EXPECT_GE(utm, 0);
        sitesteps::ChooseDefinition(page, utm);
        auto* xy = dynamic_cast<VCoordinateXYDPage*>(page.Shown());
        if (!xy) {
            ADD_FAILURE() << "the XY tab shows no grid";
            d.PressButton(IDCANCEL);
            return;
        }
        EXPECT_TRUE(uitest::WaitUntilPainted(*xy));
        EXPECT_EQ(xy->Zone()->GetText(), "18N") << "Base lies at 73.25 degrees west";
        EXPECT_TRUE(xy->Zone()->GetHandle()->IsShown());
        sitesteps::TypeOver(*xy->Easting(), sFormatFixed(e, 3));
        sitesteps::TypeOver(*xy->Northing(), sFormatFixed(n, 3));
        sitesteps::TypeOver(*xy->Zone(), "31X");
        d.PressButton(IDOK);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        sitesteps::TypeOver(*xy->Zone(), "31N");
        EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("point-editor-utm-zone.png")));
        d.PressButton(IDOK);
        if (dynamic_cast<wxDialog&>(*modal.GetHandle()).IsModal()) d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteSiteDialog(nullptr, doc), IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("\"31X\" is not a UTM zone."), std::string::npos) << boxes.Boxes()[0].text;
    VSite base;
    ASSERT_TRUE(doc.GetLocation(base, "Base"));
    EXPECT_NEAR(base.GetCoordinate().x * 180 / M_PI, 2.35, 1e-7);
    EXPECT_NEAR(base.GetCoordinate().y * 180 / M_PI, 48.85, 1e-7);
}

// OK in the Control Point Editor selects no control point when none is: a
// selected one would join the project's point in the computation.
TEST_F(PointEditorDialog, ControlPointEditorSelectsNothingOnOk) {
    VSite base;
    ASSERT_TRUE(doc.GetLocation(base, "Base"));
    base.SetSelected(false);
    doc.Update(base);
    ASSERT_TRUE(doc.Commit(true));
    const struct {
        const char* caption;
        bool selected;
    } cases[] = {{kControlPointEditor, false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::string name = c.selected ? "Pier" : "Mast";
        PushModalStep([&](TWindow& modal) {
            VSiteDlg& d = Dialog(modal);
            d.PressButton(IDC_SITE_NEW);
            Type(*d.NameBox(), name);
            d.PressButton(IDOK);
        });
        VSiteDialogOptions options;
        options.caption = c.caption;
        EXPECT_EQ(iExecuteSiteDialog(nullptr, doc, options), IDOK);
        VSite added, selected;
        ASSERT_TRUE(doc.GetLocation(added, name.c_str()));
        EXPECT_EQ(added.IsSelected(), c.selected);
        EXPECT_EQ(doc.SelectedSite(selected), c.selected);
        if (c.selected) {
            added.SetSelected(false);
            doc.Update(added);
            ASSERT_TRUE(doc.Commit(true));
        }
    }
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

// A point typed in one of the user's grids is stored where the projection
// engine's own inverse puts it, in the Point Editor and the Control Point
// Editor alike; the dialog hands its opener the grid it was typed in.
class PointEditorGrids : public PointEditorDialog {
protected:
    void SetUp() override {
        PointEditorDialog::SetUp();
        // The user's definitions: the shipped ones, UTM zone 32 north, the
        // Swiss national grid from its shipped template, and a local grid in
        // feet on the UTM zone, shifted and turned.
        const VProjectionFolders folders = ProgramProjectionFolders();
        const std::string user = os::FindFileNoCase(folders.user, "USRPRJ.DAT").value().string();
        const std::string shipped = os::FindFileNoCase(folders.system, "USRPRJ.DAT").value().string();
        std::filesystem::copy_file(shipped, user, std::filesystem::copy_options::overwrite_existing);
        VProjectionDefManager definitions(user.c_str(), 10001);
        VProjectionDefManager templates(os::FindFileNoCase(folders.system, "PRJDEFS.DAT").value().c_str(), 1);
        auto utm = std::make_unique<VProjectionDef>();
        utm->type = 53;
        std::snprintf(utm->name, sizeof utm->name, "UTM 32N");
        utm->datumId = 10008;
        utm->params[6] = 32;
        utm->params[7] = 0.9996;
        auto swiss = std::make_unique<VProjectionDef>();
        ASSERT_TRUE(templates.GetById(57, swiss.get()));
        swiss->flags = 0;
        std::snprintf(swiss->name, sizeof swiss->name, "Swiss LV03");
        auto local = std::make_unique<VProjectionDef>();
        local->type = kProjTypeLocalGrid;
        std::snprintf(local->name, sizeof local->name, "Site grid");
        local->datumId = 10008;
        local->unitFactor = 0.3048;
        local->params[1] = -510000;
        local->params[2] = -5340000;
        local->params[3] = -400;
        local->params[4] = 0.01;
        VProjectionDef* base = utm.get();
        for (auto* d : {&utm, &swiss, &local}) {
            // The grid's base is known by its id, given as it is added.
            if (d == &local) (*d)->AttachBaseDefinition(base, false);
            ids.push_back(definitions.NextId());
            definitions.AddDefinition(d->release(), false);
        }
        ASSERT_TRUE(definitions.Save(user.c_str()));
    }
    // The user picks the definition of that list text on the page.
    static void Choose(VCoordinateDPage& page, const std::string& text) {
        const int index = page.Projections()->FindExactString(text, -1);
        ASSERT_GE(index, 0) << text;
        sitesteps::ChooseDefinition(page, index);
    }
    std::vector<int16_t> ids;  // UTM, Swiss, local grid
};

TEST_F(PointEditorGrids, TypedGridPointIsStoredAsTheEngineInvertsIt) {
    const struct {
        const char* caption;
        const char* definition;
        int definitionIndex;
        double easting, northing, height;
        const char* picture;
    } cases[] = {
        {"Point Editor", "UTM 32N (meters)", 0, 512345.678, 5346789.012, 456.789,
         "point-editor-utm.png"},
        {"Control Point Editor", "Swiss LV03 (meters)", 1, 683456.789, 247123.456, 501.234,
         "control-point-editor-swiss.png"},
        {"Point Editor", "Site grid (intl. feet)", 2, 7654.321, 12345.678, 180.5, "point-editor-local-grid.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        const int16_t id = ids.at(static_cast<std::size_t>(c.definitionIndex));
        const std::string name = "Grid " + std::to_string(c.definitionIndex);
        // The step presses OK whatever failed, so that the dialog ends.
        const auto type = [&](VSiteDlg& d) {
            VCoordinateDPage& page = *d.CoordinatePage();
            ASSERT_TRUE(uitest::WaitUntilPainted(page));
            // A new point where the grids are defined, then shown in the grid.
            d.PressButton(IDC_SITE_NEW);
            Type(*d.NameBox(), name);
            sitesteps::TypeLatLon(d, 47.4, 8.5);
            Choose(page, c.definition);
            auto* xy = dynamic_cast<VCoordinateXYDPage*>(page.Shown());
            ASSERT_NE(xy, nullptr);
            ASSERT_TRUE(uitest::WaitUntilPainted(*xy));
            xy->Easting()->SetText(sFormatFixed(c.easting, 3));
            xy->Northing()->SetText(sFormatFixed(c.northing, 3));
            xy->Height()->SetText(sFormatFixed(c.height, 3));
            EXPECT_TRUE(uitest::Screenshot(d, uitest::ScreenshotPath(c.picture)));
        };
        PushModalStep([&](TWindow& modal) {
            type(Dialog(modal));
            Dialog(modal).PressButton(IDOK);
            if (dynamic_cast<wxDialog&>(*modal.GetHandle()).IsModal()) {
                ADD_FAILURE() << "OK did not close the dialog";
                Dialog(modal).PressButton(IDCANCEL);
            }
        });
        VSiteDialogOptions options;
        options.caption = c.caption;
        VSiteDialogProjection projection;
        const int closed = iExecuteSiteDialog(nullptr, doc, options, &projection);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
        ASSERT_EQ(closed, IDOK);
        EXPECT_EQ(projection.id, static_cast<uint16_t>(id)) << "the grid the point was typed in";

        VSite stored;
        ASSERT_TRUE(doc.GetLocation(stored, name.c_str()));
        std::unique_ptr<VProjectionConverter> inverse(
            VProjectionConverterBuilder().BuildToGeographic(ProgramProjectionFiles(), id, nullptr, false));
        VCoordinate expected(c.easting, c.northing, c.height);
        inverse->Convert(&expected);
        // The table keeps degrees to 7 decimals: 1e-9 rad is 6 mm.
        EXPECT_NEAR(stored.GetCoordinate().x, expected.x, 1e-9);
        EXPECT_NEAR(stored.GetCoordinate().y, expected.y, 1e-9);
        EXPECT_NEAR(stored.GetCoordinate().z, expected.z, 1e-3);
    }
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
