// The projection dialogs as a user drives them: the selection dialog adds a
// definition through the templates and edit dialogs, Cancel leaves the
// user's files byte for byte, OK saves them; the edit dialog writes what its
// page shows; the datum dialogs and the local-grid dialog; and pictures of
// each dialog (one edit dialog per page family) under the build tree.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <typeindex>
#include <typeinfo>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/window.h>

#include "indep/except/vxbase.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "indep/project/recfile.h"
#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/listbox/tabstops.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/dialogs/datumdlg.h"
#include "win/project/dialogs/lgcoordtab.h"
#include "win/project/dialogs/lgriddlg.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjedit.h"
#include "win/project/dialogs/prjnatl.h"
#include "win/project/dialogs/prjpage.h"
#include "win/project/dialogs/prjstate.h"
#include "win/project/dialogs/prjutm.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/dialogs/prjsel.h"
#include "win/siteimp/dialogs/tests/importsteps.h"
#include "win/winext/msgboxr.h"

namespace fs = std::filesystem;
using namespace owl;

namespace {

// The name-and-description lists keep their lines themselves: they are read
// through their own class, not through the platform list box under it.
int RowStartingWith(const VListBox& list, const std::string& text) {
    // The first match wins, and a text ending in a tab asks for a whole name: "NAD27\t" does not
    // match a row whose name merely begins with NAD27.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetString(i).starts_with(text)) return i;
    return -1;
}

// Gives each test a folder of its own with copies of the project's record files, so that saving
// can be tested on real data. Message boxes are recorded, and the dialogs are driven by steps
// pushed with PushModalStep: a step is queued first and runs when the next modal dialog opens, so
// steps are pushed in the order in which their dialogs will appear.
class ProjectionDialogs : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        for (const auto& e : fs::directory_iterator(ORBELLE_PROJECT_SYSTEM_DIR))
            if (e.path().extension() == ".DAT") fs::copy_file(e.path(), dir / e.path().filename().string());
        previous_ = vSetMessageBoxPresenter(&boxes);
        vEnsureProjectionDialogResources();
    }
    // The former presenter is back before the queue is drained. The modal count is compared with
    // the one taken when the fixture was made: a higher one means that a dialog opened with no
    // step waiting for it.
    void TearDown() override {
        vSetMessageBoxPresenter(previous_);
        uitest::Drain();
        EXPECT_EQ(UnscriptedModalCount(), unscripted_);
        GuiTest::TearDown();
    }
    // A file that is not there gives a text of its own instead of an empty one, so a deleted file
    // does not compare equal to an empty file.
    std::string Bytes(const char* name) const {
        return os::ReadWholeFile(findFileNoCase(dir.path(), name)).value_or("<missing>");
    }
    // The shipped and the user's folder are both the test's folder, so whatever the dialogs save
    // lands among the copies and can be read there.
    VProjectionFolders Folders() const { return VProjectionFolders::Same(dir.path().string()); }

    testsupport::TempDir dir;
    VRecordingMessageBoxPresenter boxes;
    VWindowMessenger messenger{nullptr};
    VMessageBoxPresenter* previous_ = nullptr;
    int unscripted_ = UnscriptedModalCount();
};

// The dialogs' owner with one transverse Mercator definition (central
// meridian lon0, radians) to base a local grid on, the links the grid dialog
// takes and the new grid's file.
struct LocalGridScene {
    // `owner` is declared first and so is built first; the links point into its managers and the
    // grid's file comes from it. It therefore has to live as long as the scene.
    LocalGridScene(const VProjectionFolders& folders, VWindowMessenger& messenger, const char* tmName, double lon0,
                   const char* gridName, const char* gridDescription)
        : owner(folders, 0, false, messenger), tm(new VProjectionDef) {
        tm->type = 9;
        tm->datumId = 10002;
        // params[0] is the central meridian in radians and params[7] the scale there, 0.9996 as
        // for UTM. The remaining parameters keep the values a new definition has.
        tm->params[0] = lon0;
        tm->params[7] = 0.9996;
        std::snprintf(tm->name, sizeof tm->name, "%s", tmName);
        // The manager takes the object itself, so `tm` stays usable afterwards; a test reads
        // tm->id from it to compare it with the grid's base.
        owner.Definitions().AddDefinition(tm, false);
        links.ellipsoids = &owner.Ellipsoids();
        links.datums = &owner.Datums();
        links.definitions = &owner.Definitions();
        // Called when all three managers are set and the Mercator definition is in its list, so
        // that the links can cover it.
        links.BuildLinks();
        VProjectionDef grid;
        grid.type = kProjTypeLocalGrid;
        std::snprintf(grid.name, sizeof grid.name, "%s", gridName);
        std::snprintf(grid.description, sizeof grid.description, "%s", gridDescription);
        file = owner.LocalGrids().GetOrCreate(grid, true);
    }

    VProjectionSelectionRules owner;
    VProjectionDef* tm;  // owned by the definitions
    VProjectionLinkManager links;
    VLocalGridFileMgr* file = nullptr;
};

// Add: the templates dialog offers Mercator, the edit dialog takes the names
// typed on its page; the list shows the new definition. Cancel then leaves
// both user files as they were; the same steps with OK save it.
TEST_F(ProjectionDialogs, AddThroughTemplatesAndEditThenCancelOrOk) {
    // The cancelled round runs first and has to leave the files alone, so the round with OK starts
    // from the same files.
    for (const bool ok : {false, true}) {
        // Taken before the dialog opens, to be compared byte for byte after Cancel.
        const std::string prj = Bytes("usrprj.dat"), datum = Bytes("usrdatum.dat");
        // The outer step drives the selection dialog. It queues one step for the templates dialog
        // and one for the edit dialog, in that order, before it presses the button that opens them
        // one after the other.
        PushModalStep([&](TWindow& modal) {
            auto& selection = dynamic_cast<VProjectionSelectionDlg&>(modal);
            const int before = selection.List()->GetCount();
            PushModalStep([&](TWindow& templates) {
                auto& t = dynamic_cast<VProjectionTemplatesDlg&>(templates);
                const int row = RowStartingWith(*t.List(), "Mercator");
                ASSERT_GE(row, 0);
                t.List()->SetSelIndex(row);
                t.PressButton(IDOK);
            });
            PushModalStep([&](TWindow& edit) {
                auto& e = dynamic_cast<VProjectionEditDlg&>(edit);
                // The page's fields are used once its window has been painted; before that the
                // typed text could be overwritten when the page shows its state.
                ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
                e.Page()->ShortName()->SetText("MyMerc");
                e.Page()->LongName()->SetText("My Mercator");
                // Field 401 is read back below as params[2], with the value 1000 unchanged because
                // the definition is in metres.
                e.Page()->Field(401)->SetText("1000");
                e.PressButton(IDOK);
            });
            // Button 105 adds a definition. The press returns after both inner dialogs have
            // closed, so the list can be checked right away.
            selection.PressButton(105);
            ASSERT_EQ(selection.List()->GetCount(), before + 1);
            // The tab ends the name column, so this asks for a row named exactly "MyMerc".
            EXPECT_GE(RowStartingWith(*selection.List(), "MyMerc\t"), 0);
            selection.PressButton(ok ? IDOK : IDCANCEL);
        });
        int16_t chosen = 0;
        bool changed = false;
        EXPECT_EQ(iExecuteProjectionSelectionDialog(nullptr, Folders(), 0, false, &chosen, &changed),
                  ok ? IDOK : IDCANCEL);
        // After Cancel there is no definition to look up, so the round ends with the two file
        // comparisons.
        if (!ok) {
            EXPECT_EQ(Bytes("usrprj.dat"), prj);
            EXPECT_EQ(Bytes("usrdatum.dat"), datum);
            continue;
        }
        EXPECT_TRUE(changed);
        // Read anew from the file, so the checks see what was saved and not what the dialog held
        // in memory. The id the dialog handed back has to find the new record.
        VProjectionDefManager saved(findFileNoCase(dir.path(), "usrprj.dat").c_str(), 10001);
        VProjectionDef def;
        ASSERT_TRUE(saved.GetById(chosen, &def));
        EXPECT_STREQ(def.name, "MyMerc");
        EXPECT_EQ(def.params[2], 1000);
        // 5 is the type the Mercator template stands for.
        EXPECT_EQ(def.type, 5);
    }
}

// The edit dialog's page and lists write the definition; a refused value
// keeps the dialog open with the user's text.
TEST_F(ProjectionDialogs, EditDialogWritesZonePageAndUnits) {
    // The definition is passed in by reference and written on OK. It starts as zone 18 north, in
    // the default unit, and the step changes the hemisphere and the unit, so both have to come out
    // of the dialog's controls.
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    VProjectionDef def;
    def.type = 53;
    def.datumId = 10002;
    def.params[6] = 18;
    std::snprintf(def.name, sizeof def.name, "U18");
    std::snprintf(def.description, sizeof def.description, "UTM 18");
    PushModalStep([&](TWindow& modal) {
        auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
        EXPECT_TRUE(e.Page()->IsDlgButtonChecked(119)) << "a type 53 definition opens in zone mode";
        VProjectionUTMZoneDPage& zone = *dynamic_cast<VProjectionUTMDPage&>(*e.Page()).ZonePage();
        ASSERT_TRUE(uitest::WaitUntilPainted(zone));
        // Item 800 is the zone list on the sub-page. Zone 18 of params[6] passes through the state
        // as text and through the page as index 17 before it reads "18" here.
        EXPECT_EQ(zone.GetDlgItemText(800), "18");
        // South alone is set; the zone page reads the hemisphere from its North button, so this
        // also relies on the two buttons excluding each other.
        zone.CheckDlgButton(103, true);  // South
        // The first unit is the international foot. No selection message is sent, so the dialog
        // has to read the list itself on OK.
        e.UnitsList()->SetSelIndex(0);
        e.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, 53, def), IDOK);
    // The sign carries the hemisphere: zone 18 south is -18.
    EXPECT_EQ(def.params[6], -18);
    EXPECT_EQ(def.unitFactor, 0.3048);
}

// The state plane page's NAD27 button refills the zones and moves the
// host's units and datum; a Swiss variant click moves the datum.
TEST_F(ProjectionDialogs, PageButtonsMoveTheHostsUnitsAndDatum) {
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    // Sends the page what a clicked button sends its parent: the id with BN_CLICKED, and the
    // button's handle as the second parameter.
    const auto click = [](TWindow& page, unsigned id) {
        page.HandleMessage(WM_COMMAND, MakeParam1(id, BN_CLICKED), reinterpret_cast<TParam2>(page.GetDlgItem(id)));
    };
    // Neither a name nor a datum is set, so what the dialog shows at first comes from the page's
    // rules.
    VProjectionDef sp;
    sp.type = 2;
    PushModalStep([&](TWindow& modal) {
        auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
        EXPECT_EQ(e.UnitsList()->GetText(), "Meters");
        EXPECT_EQ(e.DatumList()->GetText(), "NAD83");
        // On this page the choice between NAD83 and NAD27 decides the datum, so the user cannot
        // pick another in the list.
        EXPECT_FALSE(IsWindowEnabled(e.DatumList()->GetHandle()));
        // 114 is the NAD27 button. The page fills its zones for NAD27 and tells the host, which
        // then takes over the units and the datum; the checks below see the whole way from the
        // click to the dialog's lists.
        click(*e.Page(), 114);
        EXPECT_EQ(e.UnitsList()->GetText(), "US Feet");
        EXPECT_EQ(e.DatumList()->GetText(), "NAD27");
        EXPECT_TRUE(e.Page()->ShortName()->GetText().ends_with("-27"));
        e.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, 2, sp), IDOK);
    // The flag was not set by the test, so it comes from the dialog. The unit is the US survey
    // foot, 1200/3937 m, which differs from 0.3048 in the seventh decimal.
    EXPECT_EQ(sp.flags, kProjDefStatePlane);
    EXPECT_EQ(sp.datumId, 10001);
    EXPECT_EQ(sp.unitFactor, 0.30480060960122);

    // Starts on the older Swiss frame, whose origin has the coordinates 600000 and 200000. The
    // newer frame adds 2000000 to the first and 1000000 to the second, which gives the 2600000 and
    // 1200000 expected below.
    VProjectionDef swiss;
    swiss.type = 57;
    swiss.datumId = 10006;
    swiss.params[3] = 200000;
    std::snprintf(swiss.name, sizeof swiss.name, "CH");
    std::snprintf(swiss.description, sizeof swiss.description, "Swiss");
    PushModalStep([&](TWindow& modal) {
        auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
        EXPECT_EQ(e.Page()->GetDlgItemText(103), "600000");
        // Checking the button from code does not run the page's click handling, so the click is
        // sent as well. The button is checked first, as it would be when a user's click is
        // reported.
        e.Page()->CheckDlgButton(137, true);
        click(*e.Page(), 137);
        EXPECT_EQ(e.Page()->GetDlgItemText(104), "1200000");
        EXPECT_EQ(e.DatumList()->GetText(), "CH1903+");
        e.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, 57, swiss), IDOK);
    // The datum moved with the variant, from 10006 to 10007, although the test did not touch the
    // datum list.
    EXPECT_EQ(swiss.datumId, 10007);
    EXPECT_EQ(swiss.params[2], 2600000);
}

// A value outside the allowed range has to stop OK: the dialog reports the limits and stays open,
// and the caller's definition keeps its old scale after Cancel.
TEST_F(ProjectionDialogs, EditDialogRefusesAScaleOutOfRange) {
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    VProjectionDef def;
    def.type = 9;
    def.datumId = 10002;
    def.params[7] = 0.9996;
    std::snprintf(def.name, sizeof def.name, "TM");
    std::snprintf(def.description, sizeof def.description, "TM");
    PushModalStep([&](TWindow& modal) {
        auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
        e.Page()->Field(409)->SetText("10.5");
        // The press returns with the dialog still open, because the refused value ends the OK
        // handling and not the dialog. The box is recorded, so nothing waits for a user.
        e.PressButton(IDOK);
        EXPECT_TRUE(e.IsWindow()) << "the dialog stays open";
        ASSERT_FALSE(boxes.Boxes().empty());
        // The message has to name the lower limit, so that the user knows what would be accepted.
        EXPECT_NE(boxes.Boxes().back().text.find("0.0001"), std::string::npos);
        // Without this the modal dialog would stay open and the step would end with nobody left to
        // close it.
        e.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, 9, def), IDCANCEL);
    EXPECT_EQ(def.params[7], 0.9996);
}

// Drives the whole way of a local grid: choose the base definition, add points, type their
// coordinates, compute the fit, change one shift and save. The base has its central meridian at 10
// degrees, 0.1745 radians.
TEST_F(ProjectionDialogs, LocalGridDialogAddsAndComputesPoints) {
    LocalGridScene scene(Folders(), messenger, "TM10", 0.17453292519943295, "Site", "Site grid");
    PushModalStep([&](TWindow& modal) {
        auto& d = dynamic_cast<VLocalGridDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.TableWindow()));
        // Looked up by name, because the list also holds the definitions copied from the project's
        // files.
        const int tmRow = d.BasedOn()->FindExactString("TM10");
        ASSERT_GE(tmRow, 0);
        // The index is set from code, so the change is reported to the dialog by hand, with id 201
        // of the list.
        d.BasedOn()->SetSelIndex(tmRow);
        d.HandleMessage(WM_COMMAND, MakeParam1(201u, CBN_SELCHANGE),
                        reinterpret_cast<TParam2>(d.BasedOn()->GetHandle()));
        // Button 111 adds a point. The points are named in turn "New 1" and "New 2".
        d.PressButton(111);
        d.PressButton(111);
        ASSERT_EQ(d.TableWindow()->GetCount(), 2);
        EXPECT_EQ(d.TableWindow()->GetColumnText(1, 0), "New 2");
        // The local coordinates are the reference ones less 499000 and 5499000: point 0 gets 1000
        // and 1000, point 1 gets 2000 and 1500. The two systems differ by a plain shift, so a fit
        // can meet both points exactly.
        const double x[] = {500000, 501000}, y[] = {5500000, 5500500};
        for (int r = 0; r < 2; ++r) {
            // Column 0 is the name, 1 and 2 the reference coordinates, 3 and 4 the local ones.
            // With a text as the third argument the cell is set without opening an editor.
            ASSERT_TRUE(d.TableWindow()->EditCell(r, 1, std::to_string(x[r])));
            ASSERT_TRUE(d.TableWindow()->EditCell(r, 2, std::to_string(y[r])));
            ASSERT_TRUE(d.TableWindow()->EditCell(r, 3, std::to_string(x[r] - 499000)));
            ASSERT_TRUE(d.TableWindow()->EditCell(r, 4, std::to_string(y[r] - 5499000)));
        }
        EXPECT_FALSE(d.TableWindow()->EditCell(0, 3, "abc")) << "a text that is no number is refused";
        // Space takes the current point out of the fit and back; Insert adds one, Delete removes it.
        d.TableWindow()->SetCurSel(1);
        // The keys are sent as the Windows virtual key codes: 0x20 is Space, 0x2D Insert and 0x2E
        // Delete.
        d.TableWindow()->HandleMessage(WM_KEYDOWN, 0x20, 1);
        EXPECT_FALSE(d.Table().Point(1).IsEnabled());
        EXPECT_EQ(d.TableWindow()->GetItemBitmap(1), TItemPicture::Unchecked);
        // The same key again brings the point back, which the fit below needs: it has to count two
        // points.
        d.TableWindow()->HandleMessage(WM_KEYDOWN, 0x20, 1);
        EXPECT_TRUE(d.Table().Point(1).IsEnabled());
        d.TableWindow()->HandleMessage(WM_KEYDOWN, 0x2D, 1);
        ASSERT_EQ(d.TableWindow()->GetCount(), 3);
        // The third row is removed again, so that the two points with coordinates are the ones
        // left for the fit.
        d.TableWindow()->SetCurSel(2);
        d.TableWindow()->HandleMessage(WM_KEYDOWN, 0x2E, 1);
        ASSERT_EQ(d.TableWindow()->GetCount(), 2);
        // Button 114 computes the fit. Item 122 shows the number of points used, and item 121
        // reads 0.000 because a shift alone maps one set onto the other.
        d.PressButton(114);
        EXPECT_EQ(d.GetDlgItemText(122), "2");
        EXPECT_EQ(d.GetDlgItemText(121), "0.000");
        // The shifts as computed, kept so that the ones not typed over can be compared after the
        // next dialog.
        double x0 = 0, y0 = 0, h0 = 0;
        ASSERT_TRUE(d.Table().GetParameters().GetShifts(&x0, &y0, &h0));
        // The step for the dialog of the single parameters is queued before button 120 opens it.
        // Just the height shift is typed; the other fields go back through OK as they were shown.
        PushModalStep([&](TWindow& advanced) {
            auto& a = dynamic_cast<TDialog&>(advanced);
            EXPECT_EQ(a.GetDlgItemText(104), "(meters)");
            a.SetDlgItemText(103, "2.5");  // the height shift, typed
            a.PressButton(IDOK);
        });
        d.PressButton(120);
        double sx = 0, sy = 0, sh = 0;
        ASSERT_TRUE(d.Table().GetParameters().GetShifts(&sx, &sy, &sh));
        EXPECT_DOUBLE_EQ(sh, 2.5);
        // The shift is held with more digits than a field shows, so OK must not read an unchanged
        // field back from its rounded text. The tolerance is a thousandth of a millimetre.
        EXPECT_NEAR(sx, x0, 1e-6) << "an untouched shift stays";
        EXPECT_TRUE(uitest::Screenshot(modal, owl::uitest::ScreenshotPath("local-grid.png")));
        d.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteLocalGridDialog(nullptr, scene.owner, scene.links, *scene.file), IDOK);
    EXPECT_EQ(scene.file->GetPointCount(), 2u);
    // The grid refers to its base by id, so it has to carry the id of the definition chosen by
    // name in the list.
    EXPECT_EQ(scene.file->GetProjectionDef()->GetBaseDefinitionId(), scene.tm->id);
}

// Tab and Shift+Tab in a cell's editor keep its text and open the next or
// previous cell's: along the row, from the last editable column to the next
// row's name, and out of the table before the first cell.
TEST_F(ProjectionDialogs, LocalGridTabMovesBetweenCells) {
    LocalGridScene scene(Folders(), messenger, "TM0", 0, "G", "G");
    // The key as the editor's text field hears it.
    auto press = [](TWindow& editor, bool shift) {
        // Item 200 is the text field of a cell's editor. The event is given to the field's own
        // handler, so it takes the way a key takes when the field has the focus.
        HWND field = dynamic_cast<TDialog&>(editor).GetDlgItem(200);
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_TAB;
        key.SetShiftDown(shift);
        key.SetEventObject(field);
        // Runs the handlers before it returns, so the editor has dealt with the key when the step
        // goes on.
        field->GetEventHandler()->ProcessEvent(key);
    };
    auto cellText = [](TWindow& editor) { return dynamic_cast<TDialog&>(editor).GetDlgItemText(200); };
    PushModalStep([&](TWindow& modal) {
        auto& d = dynamic_cast<VLocalGridDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.TableWindow()));
        d.PressButton(111);
        d.PressButton(111);
        // The editors are separate modal dialogs, so each cell visited needs a step. These three
        // are opened by the one EditCell call below: the name, the reference x after Tab, and the
        // name again after Shift+Tab.
        PushModalStep([&](TWindow& name) {
            EXPECT_TRUE(uitest::Screenshot(name, uitest::ScreenshotPath("local-grid-cell-editor.png")));
            EXPECT_EQ(cellText(name), "New 1");
            dynamic_cast<TDialog&>(name).SetDlgItemText(200, "Alpha");
            press(name, false);
        });
        PushModalStep([&](TWindow& refX) {
            EXPECT_EQ(cellText(refX), "") << "the reference x of the same row";
            press(refX, true);
        });
        PushModalStep([&](TWindow& back) {
            EXPECT_EQ(cellText(back), "Alpha");
            press(back, true);  // before the first cell: out of the table
        });
        // Returns when the chain of editors has ended, here by Shift+Tab before the first cell.
        d.TableWindow()->EditCell(0, 0);
        // No step left over means that all three editors were opened; the text checks inside the
        // steps tell which cells they belonged to.
        EXPECT_EQ(PendingModalSteps(), 0);
        EXPECT_EQ(d.TableWindow()->GetColumnText(0, 0), "Alpha");
        // The cell's editor was opened and left with Tab, which stores its text; an empty text
        // must not turn into a zero.
        EXPECT_TRUE(d.TableWindow()->GetColumnText(0, 1).empty()) << "an unchanged empty cell stays empty";
        // Starts in column 4, the last one that can be edited, and goes on to column 0 of the next
        // row. Cancel in that second editor ends the chain.
        PushModalStep([&](TWindow& localY) { press(localY, false); });
        PushModalStep([&](TWindow& next) {
            EXPECT_EQ(cellText(next), "New 2") << "after the last editable column, the next row's name";
            dynamic_cast<TDialog&>(next).PressButton(IDCANCEL);
        });
        d.TableWindow()->EditCell(0, 4);
        EXPECT_EQ(PendingModalSteps(), 0);
        // Row 1 and column 4 are the last cell. The result false says that there is no next cell,
        // so the table does not keep the focus.
        EXPECT_FALSE(d.TableWindow()->TabFrom(1, 4, false)) << "past the last cell the focus leaves the table";
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteLocalGridDialog(nullptr, scene.owner, scene.links, *scene.file), IDCANCEL);
}

// F2 in a cell's editor keeps the text and ends the edit; Escape ends it
// without storing; a key the cell does not forward stays the edit's.
TEST_F(ProjectionDialogs, LocalGridCellEditorEndsOnF2AndCancelsOnEscape) {
    // One scene serves both keys. The grid dialog is cancelled each time, so the second round
    // again starts with no points and its first one is again called "New 1".
    LocalGridScene scene(Folders(), messenger, "TM0", 0, "G", "G");
    // The key as the editor's text field hears it; whether the field let it pass.
    auto press = [](TWindow& editor, int code) {
        HWND field = dynamic_cast<TDialog&>(editor).GetDlgItem(200);
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(key);
        // In wxWidgets a handler skips an event to let it go on to the control. A true result
        // means that the editor left the key to the field, a false one that it used the key
        // itself.
        return key.GetSkipped();
    };
    struct Case {
        int key;
        const char* cell;  // the name cell afterwards
    };
    // The same text is typed for both keys, so the cell tells what the key did: F2 stores "Beta",
    // while Escape leaves the name the point was given.
    for (const Case& c : {Case{WXK_F2, "Beta"}, Case{WXK_ESCAPE, "New 1"}}) {
        SCOPED_TRACE(c.key);
        PushModalStep([&](TWindow& modal) {
            auto& d = dynamic_cast<VLocalGridDlg&>(modal);
            ASSERT_TRUE(uitest::WaitUntilPainted(*d.TableWindow()));
            d.PressButton(111);
            PushModalStep([&](TWindow& name) {
                dynamic_cast<TDialog&>(name).SetDlgItemText(200, "Beta");
                // Sent first, to show that the editor does not take every key; the dialog has to
                // be still open after it.
                EXPECT_TRUE(press(name, 'B')) << "a letter is the field's own";
                // The modal state is asked from the toolkit's own dialog, because it ends as soon
                // as the key has closed the edit, while the step is still running.
                auto* shown = dynamic_cast<wxDialog*>(name.GetHandle());
                ASSERT_NE(shown, nullptr);
                EXPECT_TRUE(shown->IsModal());
                EXPECT_FALSE(press(name, c.key));
                if (shown->IsModal()) {  // fail rather than wait for a user
                    ADD_FAILURE() << "the key did not end the edit";
                    dynamic_cast<TDialog&>(name).PressButton(IDCANCEL);
                }
            });
            d.TableWindow()->EditCell(0, 0);
            // The editor was opened and its step has run; without this a cell that did not open
            // would be noticed by its text alone.
            EXPECT_EQ(PendingModalSteps(), 0);
            EXPECT_EQ(d.TableWindow()->GetColumnText(0, 0), c.cell);
            d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(iExecuteLocalGridDialog(nullptr, scene.owner, scene.links, *scene.file), IDCANCEL);
    }
}

// Import: another project's points become control points of the table, with
// their names and WGS84 positions.
TEST_F(ProjectionDialogs, LocalGridImportsPointsOfAnotherProject) {
    // Builds a second project in the test's folder, points the program's projects folder there and
    // imports from it through the real import dialog.
    const fs::path projects = dir / "Orbelle Projects";
    fs::create_directories(projects);
    // The server is shared by the whole process, so the folder set before is kept and put back
    // once the dialogs have closed.
    VSingletonServerT<VDirectoryServer> dirs;
    const std::string savedProjects = dirs->GetProjectsDirectory();
    dirs->SetProjectsDirectory((projects.string() + "/").c_str());
    {
        // The inner block closes the table before the import dialog opens the same file.
        Code4 code;
        Data4 table;
        ASSERT_EQ(table.Create(code, projects / "OTHER.DBF", dbasetest::SiteFields(), dbasetest::SiteTags()), 0);
        // The latitude comes before the longitude here; the check further down finds 46.5 as the
        // point's y.
        ASSERT_EQ(dbasetest::AddSite(table, "Pier-(2)", 46.5, 6.6), 0);
        ASSERT_EQ(dbasetest::AddSite(table, "Mast", 46.6, 6.7), 0);
    }
    // The project file has to be there to be chosen; its content is just a word, and the points
    // come from the table beside it with the same name.
    std::ofstream(projects / "OTHER.OVB") << "project";
    LocalGridScene scene(Folders(), messenger, "TM6", 0.10471975511965977, "Imp", "Imported");
    PushModalStep([&](TWindow& modal) {
        auto& d = dynamic_cast<VLocalGridDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.TableWindow()));
        PushModalStep([&](TWindow& import) {
            auto& i = dynamic_cast<VSiteImportDlg&>(import);
            importsteps::Choose(i, "Orbelle file (*.OVB)", "OTHER.OVB");
            ASSERT_EQ(i.Table()->GetCount(), 2);
            EXPECT_EQ(i.Table()->GetColumnText(1, 0), "Pier-(2)") << "the local grid keeps names as they are";
            // The index -1 selects all rows, so both points are imported.
            i.Table()->SetSel(true, -1);
            i.PressButton(IDC_IMPORT_IMPORT);
            EXPECT_TRUE(uitest::Screenshot(import, owl::uitest::ScreenshotPath("point-import-local-grid.png")));
            i.PressButton(IDC_IMPORT_CLOSE);
        });
        d.PressButton(112);
        ASSERT_EQ(d.TableWindow()->GetCount(), 2);
        // The points arrive by name and not in the order they were added: "Mast" comes before
        // "Pier-(2)", so point 1 is the one at latitude 46.5.
        EXPECT_EQ(d.Table().Point(0).GetName(), std::string("Mast"));
        EXPECT_NEAR(d.Table().Point(1).GetGeographic().y * 180 / M_PI, 46.5, 1e-9);
        // The import brings geographic positions; the reference cells have to be computed from
        // them, although nothing was typed.
        EXPECT_FALSE(d.TableWindow()->GetColumnText(0, 1).empty()) << "the reference x computed in the display";
        // The grid is not saved. The message about the import was given before that, which is why
        // the last box is still checked below.
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteLocalGridDialog(nullptr, scene.owner, scene.links, *scene.file), IDCANCEL);
    dirs->SetProjectsDirectory(savedProjects.c_str());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, "2 points have been imported.");
}

// With a geographic display the reference cells are angles, edited as
// degrees, minutes and seconds.
TEST_F(ProjectionDialogs, LocalGridAngleCellsAreEditedAsDegreesMinutesSeconds) {
    LocalGridScene scene(Folders(), messenger, "TM0", 0, "G", "G");
    PushModalStep([&](TWindow& modal) {
        auto& d = dynamic_cast<VLocalGridDlg&>(modal);
        ASSERT_TRUE(uitest::WaitUntilPainted(*d.TableWindow()));
        // The geographic entry must not be the first line, so choosing it really changes the
        // display.
        const int geo = d.Display()->FindExactString("WGS84 Geo");
        ASSERT_GT(geo, 0);
        d.Display()->SetSelIndex(geo);
        d.HandleMessage(WM_COMMAND, MakeParam1(103u, CBN_SELCHANGE),
                        reinterpret_cast<TParam2>(d.Display()->GetHandle()));
        // Checked before the edit: with a projected display the cell would open the plain text
        // editor, and the step below would find no angle page.
        ASSERT_TRUE(d.Table().GeographicDisplay());
        d.PressButton(111);
        PushModalStep([&](TWindow& dms) {
            // The angle page is found by its class among the editor's children, so the step does
            // not depend on its id.
            VDMSDPage* angle = nullptr;
            for (TWindow* w : dms.GetChildren())
                if (auto* p = dynamic_cast<VDMSDPage*>(w)) angle = p;
            ASSERT_NE(angle, nullptr);
            // -33.25 degrees. The sign becomes the letter S, and 0.25 degrees are 15 minutes,
            // which gives the text compared below; its first two bytes after 33 are the degree
            // sign in UTF-8.
            angle->SetAngle(-(33 + 15.0 / 60) * M_PI / 180);
            dynamic_cast<TDialog&>(dms).PressButton(IDOK);
        });
        d.TableWindow()->EditCell(0, 1);
        EXPECT_EQ(d.TableWindow()->GetColumnText(0, 1), "33\xC2\xB0 15' 0.00000\"S");
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(iExecuteLocalGridDialog(nullptr, scene.owner, scene.links, *scene.file), IDCANCEL);
}

// The datum dialog opened from the edit dialog hands back a choice. The owner's datums must be as
// many afterwards as before, since nothing was added.
TEST_F(ProjectionDialogs, DatumButtonOpensTheDatumSelectionOnCopies) {
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    const std::size_t datums = owner.Datums().Count();
    VProjectionDef def;
    def.type = 5;
    def.datumId = 10002;
    std::snprintf(def.name, sizeof def.name, "M");
    std::snprintf(def.description, sizeof def.description, "M");
    PushModalStep([&](TWindow& modal) {
        auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
        // Queued before button 101 opens the datum selection. The cast throws if another dialog
        // opens.
        PushModalStep([&](TWindow& selection) {
            auto& s = dynamic_cast<VDatumSelectionDlg&>(selection);
            ASSERT_TRUE(uitest::WaitUntilPainted(*s.List()));
            // A datum that is built in can be looked at but not edited, and the button's text says
            // so. The definition's datum 10002 is the one selected on opening.
            EXPECT_EQ(s.GetDlgItemText(103), "&View...") << "NAD83 is built in";
            const int row = RowStartingWith(*s.List(), "NAD27\t");
            ASSERT_GE(row, 0);
            // The list's index is set from code, which sends no message, so the rules are told of
            // the row separately. Otherwise OK would give back the datum selected before.
            s.List()->SetSelIndex(row);
            s.Rules().Select(row);
            EXPECT_TRUE(uitest::Screenshot(selection, owl::uitest::ScreenshotPath("datum-selection.png")));
            s.PressButton(IDOK);
        });
        e.PressButton(101);
        EXPECT_EQ(e.DatumList()->GetText(), "NAD27");
        e.PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, 5, def), IDOK);
    // 10001 is the id of NAD27, so the choice made two dialogs deep has reached the caller's
    // definition.
    EXPECT_EQ(def.datumId, 10001);
    EXPECT_EQ(owner.Datums().Count(), datums);
}

// The name-and-description lists start their second column at the
// template's hidden marker, past every name, and carry each row's id (the
// templates list: its type), which the dialogs hand back.
TEST_F(ProjectionDialogs, NameAndDescriptionListsLineUpAtTheirMarker) {
    // Checks only, so that a step always goes on to close its dialog.
    const auto lineUp = [](TWindow& dialog, TListBoxTabStops& list) {
        // The lists are measured once painted, since the column's place depends on the laid-out
        // windows.
        EXPECT_TRUE(uitest::WaitUntilPainted(list));
        EXPECT_GT(list.GetCount(), 0) << dialog.GetWindowText();
        const std::vector<int> columns = list.ColumnPixels();
        const HWND marker = dialog.GetDlgItem(IDC_SECOND_COLUMN);
        EXPECT_EQ(columns.size(), 1u) << dialog.GetWindowText();
        EXPECT_TRUE(marker) << dialog.GetWindowText();
        // Leaves before columns[0] or the marker is used; the two expectations above have already
        // reported the failure.
        if (columns.size() != 1 || !marker) return;
        EXPECT_FALSE(marker->IsShown());
        // The marker and the list are both children of the dialog, so the marker's place is taken
        // to the screen and from there into the list, where the column is measured. Two pixels are
        // left for rounding.
        EXPECT_NEAR(columns[0], list.GetHandle()->ScreenToClient(marker->GetScreenPosition()).x, 2);
        for (int i = 0; i < list.GetCount(); ++i) {
            const std::string row = list.GetString(i), name = row.substr(0, row.find('\t'));
            EXPECT_NE(row.find('\t'), std::string::npos) << row;
            // The name is measured in the list's own font. One as wide as the column's start or
            // wider would run into the description.
            EXPECT_LT(list.GetHandle()->GetTextExtent(name).x, columns[0]) << dialog.GetWindowText() << ": " << row;
        }
    };
    // The projection selection and templates dialogs.
    int16_t chosenType = 0;
    // Goes through the selection and the templates dialog in one run. The edit dialog that follows
    // a chosen template is of no interest here and is cancelled by its own step.
    PushModalStep([&](TWindow& modal) {
        auto& selection = dynamic_cast<VProjectionSelectionDlg&>(modal);
        lineUp(selection, *selection.List());
        const auto& rows = selection.Rules().Rows();
        EXPECT_EQ(selection.List()->GetCount(), static_cast<int>(rows.size()));
        // Bounded by both counts, so that a difference, already reported above, does not lead to
        // reading past the end of the rows.
        for (int i = 0; i < selection.List()->GetCount() && i < static_cast<int>(rows.size()); ++i)
            EXPECT_EQ(static_cast<int16_t>(selection.List()->GetItemData(i)), rows[static_cast<std::size_t>(i)].id);
        PushModalStep([&](TWindow& templates) {
            auto& t = dynamic_cast<VProjectionTemplatesDlg&>(templates);
            lineUp(t, *t.List());
            const int row = RowStartingWith(*t.List(), "Mercator\t");
            EXPECT_GE(row, 0);
            // If the row was not found, the first one is chosen instead, so that the dialog still
            // closes and the run can end.
            t.List()->SetSelIndex(std::max(row, 0));
            t.PressButton(IDOK);
            // Read inside the step, while the templates dialog still exists; the id it keeps is
            // the type of the chosen row.
            chosenType = t.GetSelectedId();
        });
        PushModalStep([](TWindow& edit) { dynamic_cast<TDialog&>(edit).PressButton(IDCANCEL); });
        selection.PressButton(105);
        selection.PressButton(IDCANCEL);
    });
    // The caller is not interested in the result, and the dialog is cancelled, so both outputs are
    // passed as null.
    iExecuteProjectionSelectionDialog(nullptr, Folders(), 0, false, nullptr, nullptr);
    EXPECT_EQ(chosenType, 5) << "the Mercator row's type";

    // The datum selection and templates dialogs, through the edit dialog; the
    // shipped datum templates are replaced by two.
    const std::string path = findFileNoCase(dir.path(), "datums.dat");
    {
        // The names show which row was chosen, and each description ends in "template". The ids
        // are left to the manager, which is why the result is looked up by id at the end and not
        // compared with a number.
        VDatumManager templates;
        for (const char* name : {"NAD27", "NEW"}) {
            auto* d = new VDatum;
            std::snprintf(d->name, sizeof d->name, "%s", name);
            std::snprintf(d->description, sizeof d->description, "%s template", name);
            d->ellipsoidCode = 8;
            d->scale = 1;
            templates.AddDatum(d);
        }
        // Saved before `owner` is built over the same folder, so that the templates dialog lists
        // these two.
        ASSERT_TRUE(templates.Save(path.c_str()));
    }
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    VProjectionDef def;
    def.type = 5;
    def.datumId = 10002;
    int16_t chosenTemplate = 0;
    PushModalStep([&](TWindow& modal) {
        auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
        PushModalStep([&](TWindow& selection) {
            auto& s = dynamic_cast<VDatumSelectionDlg&>(selection);
            lineUp(s, *s.List());
            // As for the definitions, the item data of a row has to be the id of the rule's row at
            // the same index.
            const auto& rows = s.Rules().Rows();
            EXPECT_EQ(s.List()->GetCount(), static_cast<int>(rows.size()));
            for (int i = 0; i < s.List()->GetCount() && i < static_cast<int>(rows.size()); ++i)
                EXPECT_EQ(static_cast<int16_t>(s.List()->GetItemData(i)), rows[static_cast<std::size_t>(i)].id);
            PushModalStep([&](TWindow& templates) {
                auto& t = dynamic_cast<VDatumTemplatesDlg&>(templates);
                lineUp(t, *t.List());
                const int row = RowStartingWith(*t.List(), "NAD27\t");
                EXPECT_GE(row, 0);
                t.List()->SetSelIndex(std::max(row, 0));
                t.PressButton(IDOK);
                chosenTemplate = t.GetSelectedId();
            });
            PushModalStep([](TWindow& edit) { dynamic_cast<TDialog&>(edit).PressButton(IDCANCEL); });
            s.PressButton(105);
            s.PressButton(IDCANCEL);
        });
        e.PressButton(101);
        e.PressButton(IDCANCEL);
    });
    iExecuteProjectionEditDialog(nullptr, owner, 5, def);
    // The dialog handed back an id. Looking it up in the saved file shows that it belongs to the
    // row that was chosen.
    VDatumManager templates(path.c_str(), 0);
    VDatum nad27;
    ASSERT_TRUE(templates.GetById(chosenTemplate, &nad27));
    EXPECT_STREQ(nad27.name, "NAD27");
}

// The parameter page fills the edit dialog's tab control, and each angle
// field's page its own control: none shows a row of tabs (an empty "None"
// tab stood over the page, and the angle fields' edits were pushed down
// out of their frames).
TEST_F(ProjectionDialogs, PagesFillTheirTabControlsWithoutATabRow) {
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    // The three types differ in their angle fields: 5 has two, 51 has four, and 53 has one, on the
    // manual sub-page.
    for (const int16_t type : {5, 51, 53}) {
        SCOPED_TRACE(type);
        VProjectionDef def;
        def.type = type;
        def.datumId = 10002;
        def.params[7] = 1;
        std::snprintf(def.name, sizeof def.name, "T%d", type);
        std::snprintf(def.description, sizeof def.description, "Type %d", type);
        int framed = 0;
        PushModalStep([&](TWindow& modal) {
            auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
            ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
            // The upper left corners have to agree within two pixels. A row of tabs would move the
            // page down by its own height, far more than that.
            auto fills = [](TWindow& tabs, TWindow& page) {
                const wxRect outer = tabs.GetHandle()->GetScreenRect(), inner = page.GetHandle()->GetScreenRect();
                return std::abs(inner.y - outer.y) <= 2 && std::abs(inner.x - outer.x) <= 2;
            };
            // 961 is the edit dialog's tab control that holds the parameter page.
            auto* tabs = dynamic_cast<TSftTabs*>(e.ChildWithId(961));
            ASSERT_NE(tabs, nullptr);
            EXPECT_TRUE(fills(*tabs, *e.Page())) << "the page stands below a row of tabs";
            // The UTM central meridian is on the mode tabs' manual page.
            if (auto* utm = dynamic_cast<VProjectionUTMDPage*>(e.Page())) utm->SelectManual();
            // Calls itself for the pages inside the mode tabs, so it is a std::function that
            // captures itself by reference; a plain lambda with auto could not name itself.
            std::function<void(TWindow&)> walk = [&](TWindow& parent) {
                for (TWindow* child : parent.GetChildren())
                    if (auto* angle = dynamic_cast<TSftTabs*>(child); angle && angle->GetTabPage(0)) {
                        // The mode tabs are not counted as an angle field and are not held to the
                        // rule about the corners. Their pages are searched instead, as far as they
                        // have a window; a page not yet shown may have none.
                        if (angle->GetId() == 115) {  // the UTM mode tabs show their row
                            for (int i = 0; i < angle->GetCount(); ++i)
                                if (angle->GetTabPage(i)->IsWindow()) walk(*angle->GetTabPage(i));
                            continue;
                        }
                        ASSERT_TRUE(angle->GetTabPage(0)->IsWindow());
                        EXPECT_TRUE(fills(*angle, *angle->GetTabPage(0))) << "angle field " << angle->GetId();
                        ++framed;
                    }
            };
            // Runs after the manual page has been brought forward, so that the meridian's field
            // exists to be found.
            walk(*e.Page());
            e.PressButton(IDCANCEL);
        });
        EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, type, def), IDCANCEL);
        // Without this count a walk that found no angle field at all would pass.
        EXPECT_EQ(framed, type == 5 ? 2 : type == 51 ? 4 : 1);
    }
}

// Each type is edited on the page of its own class; the types that share a
// page get the same class, and the family without controls of its own the
// base page.
TEST_F(ProjectionDialogs, EachTypeGetsThePageOfItsClass) {
    const struct {
        int16_t type;
        // type_index can be stored and compared, which type_info alone does not allow in a table.
        // The class is compared exactly: a cast would also accept a page derived from the expected
        // one, and VProjectionDPage is the base of the others.
        std::type_index page;
    } cases[] = {
        {1, typeid(VProjectionUTMDPage)}, {52, typeid(VProjectionUTMDPage)}, {53, typeid(VProjectionUTMDPage)},
        {9, typeid(VProjectionTMDPage)}, {2, typeid(VProjectionStatePlaneDPage)},
        {54, typeid(VProjectionStatePlaneDPage)}, {55, typeid(VProjectionDOUBLEDPage)},
        {61, typeid(VProjectionDOUBLEDPage)}, {56, typeid(VProjectionNZDPage)},
        {57, typeid(VProjectionSWISSLVDPage)}, {58, typeid(VProjectionKROVAKDPage)},
        {59, typeid(VProjectionHEOVDPage)}, {5, typeid(VProjectionDPage)},
    };
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        VProjectionDef def;
        def.type = c.type;
        // The Swiss type gets one of its own datums; the others take NAD83, 10002.
        def.datumId = c.type == 57 ? 10006 : 10002;
        def.params[7] = 1;
        std::snprintf(def.name, sizeof def.name, "T%d", c.type);
        std::snprintf(def.description, sizeof def.description, "Type %d", c.type);
        PushModalStep([&](TWindow& modal) {
            auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
            ASSERT_NE(e.Page(), nullptr);
            // typeid of the object, not of the pointer, gives the class the page was made with.
            EXPECT_EQ(std::type_index(typeid(*e.Page())), c.page);
            e.PressButton(IDCANCEL);
        });
        EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, c.type, def), IDCANCEL);
    }
    auto rules = CreateProjectionPageRules(5, nullptr);
    // The empty function stands for a missing host. The page would have nobody to tell about
    // changed units or datum, so making it is refused with an exception.
    EXPECT_THROW(CreateProjectionPage(nullptr, *rules, {}), VXAssert) << "a page needs its host";
}

// Opens the dialogs to see that each family can be shown and to leave pictures for a look by eye.
// The checks are just that a picture was written and is larger than 1000 bytes.
TEST_F(ProjectionDialogs, PicturesAreTaken) {
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    // One edit dialog per page family.
    for (const int16_t type : {53, 2, 4, 6, 9, 20, 51, 23, 55, 56, 57, 58, 59, 0x7fff}) {
        VProjectionDef def;
        def.type = type;
        // The types 57 and 58 are given datums of their own, so that their dialogs open on a
        // fitting one.
        def.datumId = type == 57 ? 10006 : type == 58 ? 10005 : 10002;
        def.params[7] = 1;
        std::snprintf(def.name, sizeof def.name, "T%d", type);
        std::snprintf(def.description, sizeof def.description, "Type %d", type);
        // The type is part of the name, so the pictures of the families do not overwrite each
        // other.
        const std::string png = owl::uitest::ScreenshotPath("projection-edit-" + std::to_string(type) + ".png");
        PushModalStep([&](TWindow& modal) {
            auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
            ASSERT_TRUE(uitest::WaitUntilPainted(*e.Page()));
            EXPECT_TRUE(uitest::Screenshot(modal, png)) << png;
            e.PressButton(IDCANCEL);
        });
        EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, type, def), IDCANCEL);
        // Asked after the dialog has closed; a picture that was not written makes file_size throw,
        // which fails the test as well.
        EXPECT_GT(fs::file_size(png), 1000u) << png;
    }
    // The local-grid and datum selection pictures are taken by their tests.
    const std::string selection = owl::uitest::ScreenshotPath("projection-selection.png");
    PushModalStep([&](TWindow& modal) {
        ASSERT_TRUE(uitest::WaitUntilPainted(modal));
        EXPECT_TRUE(uitest::Screenshot(modal, selection));
        dynamic_cast<TDialog&>(modal).PressButton(IDCANCEL);
    });
    // The selection dialog runs on the test's copies and is cancelled, so the outputs are not
    // needed.
    iExecuteProjectionSelectionDialog(nullptr, Folders(), 0, false, nullptr, nullptr);
    EXPECT_GT(fs::file_size(selection), 1000u);
}

}  // namespace

namespace {

// Each UTM mode is shown on its own tab and written by the checked radio
// button, whichever tab is in front; a definition reopens in its mode (a
// picture of each mode is taken).
TEST_F(ProjectionDialogs, UtmModesAreEditedOnTheirTabs) {
    // The ids are repeated here because those in the page's source are local to it. The three
    // modes are consecutive numbers, which the tab check below uses.
    enum : int { kAuto = 117, kManual = 118, kZone = 119, kNorth = 102, kSouth = 103 };
    const double west75 = -75 * M_PI / 180;
    // One run of the dialog: the parameters it opens with, the button expected to be checked, what
    // the user does, and the definition written afterwards. p0 is the central meridian, p1 the
    // hemisphere as 1 or -1, and p6 the zone, negative in the south; w0, w1 and w6 are the same
    // three as written.
    struct Case {
        const char* what;
        int16_t type;
        double p0, p1, p6;  // read
        int radio;          // checked on opening, its tab in front
        std::function<void(VProjectionUTMDPage&)> act;
        int16_t writtenType;
        double w0, w1, w6;
        const char* picture = nullptr;
    };
    const auto zoneShows = [](const char* zone, int hemisphere) {
        // The returned function outlives this call, so it copies the zone and the hemisphere. It
        // also asks that the other hemisphere's button is not checked.
        return [=](VProjectionUTMDPage& page) {
            VProjectionUTMZoneDPage& z = *page.ZonePage();
            ASSERT_TRUE(uitest::WaitUntilPainted(z));
            EXPECT_EQ(z.Zones()->GetText(), zone);
            EXPECT_TRUE(z.IsDlgButtonChecked(hemisphere));
            EXPECT_FALSE(z.IsDlgButtonChecked(hemisphere == kNorth ? kSouth : kNorth));
        };
    };
    const Case cases[] = {
        {"automatic, untouched", 1, 0, 0, 0, kAuto, [](VProjectionUTMDPage&) {}, 1, 0, 0, 0, "projection-utm-1.png"},
        {"zone 18 south", 53, 0, 0, -18, kZone, zoneShows("18", kSouth), 53, 0, 0, -18, "projection-utm-53.png"},
        {"zone 0: no zone, south", 53, 0, 0, 0, kZone, zoneShows("", kSouth), 53, 0, 0, 0},
        {"manual 75 W north", 52, west75, 1, 0, kManual,
         [&](VProjectionUTMDPage& page) {
             // The meridian of 75 degrees west is read back from the degree, minute and second
             // fields, so it is compared within their last digit: 0.00001 seconds are about
             // 4.85e-11 radians.
             VProjectionUTMManualDPage& m = *page.ManualPage();
             ASSERT_TRUE(uitest::WaitUntilPainted(m));
             EXPECT_NEAR(m.Meridian()->GetAngle(), west75, 5e-11);  // 0.00001"
             EXPECT_EQ(m.Meridian()->Hemisphere()->GetText(), "W");
             EXPECT_TRUE(m.IsDlgButtonChecked(kNorth));
             EXPECT_FALSE(m.IsDlgButtonChecked(kSouth));
         },
         52, west75, 1, 0, "projection-utm-52.png"},
        {"zone tab title only", 1, 0, 0, 0, kAuto,
         [](VProjectionUTMDPage& page) {
             // Bringing a tab forward by its title leaves the radio buttons alone. The zone page
             // is in front, but the automatic mode is still the one written.
             ASSERT_TRUE(page.Tabs()->SelectAsUser(2));
             EXPECT_TRUE(page.IsDlgButtonChecked(kAuto));
         },
         1, 0, 0, 0},
        {"zone button: zone 1 north", 1, 0, 0, 0, kAuto,
         [&](VProjectionUTMDPage& page) {
             // Pressing the button runs the page's own handler, which brings tab 2 forward. The
             // zone page was given no values, so it stands at its first zone, north, and zone 1 is
             // written with type 53.
             page.PressButton(kZone);
             EXPECT_EQ(page.Tabs()->GetCurSel(), 2);
             EXPECT_FALSE(page.IsDlgButtonChecked(kAuto));
             zoneShows("1", kNorth)(page);
         },
         53, 0, 0, 1},
        {"manual button, south", 1, 0, 0, 0, kAuto,
         [](VProjectionUTMDPage& page) {
             // The automatic definition has no meridian, so the test sets one of 0.5 radians.
             // South is checked as well, which comes back as -1 in params[1], with type 52.
             page.PressButton(kManual);
             EXPECT_EQ(page.Tabs()->GetCurSel(), 1);
             VProjectionUTMManualDPage& m = *page.ManualPage();
             ASSERT_TRUE(uitest::WaitUntilPainted(m));
             m.Meridian()->SetAngle(0.5);
             m.CheckDlgButton(kSouth, true);
         },
         52, 0.5, -1, 0},
    };
    // One owner serves all the cases; the dialogs are cancelled, and each case builds its
    // definition anew.
    VProjectionSelectionRules owner(Folders(), 0, false, messenger);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VProjectionDef def;
        def.type = c.type;
        def.datumId = 10002;
        def.params[0] = c.p0;
        def.params[1] = c.p1;
        def.params[6] = c.p6;
        // Given as 1 on purpose: the written scale has to be 0.9996 in all three modes, so a scale
        // merely passed through would be noticed.
        def.params[7] = 1;
        std::snprintf(def.name, sizeof def.name, "U");
        std::snprintf(def.description, sizeof def.description, "UTM");
        // Declared outside the step, so that the checks can run after the dialog has closed.
        VProjectionDef written;
        PushModalStep([&](TWindow& modal) {
            auto& e = dynamic_cast<VProjectionEditDlg&>(modal);
            auto& page = dynamic_cast<VProjectionUTMDPage&>(*e.Page());
            ASSERT_TRUE(uitest::WaitUntilPainted(page));
            for (const int radio : {kAuto, kManual, kZone})
                EXPECT_EQ(page.IsDlgButtonChecked(radio), radio == c.radio) << radio;
            // The buttons 117 to 119 belong to the tabs 0 to 2: zone mode, 119, has to have tab 2
            // in front.
            EXPECT_EQ(page.Tabs()->GetCurSel(), c.radio - kAuto);
            // The picture is taken after the case's own action, so it shows the state that is then
            // written.
            c.act(page);
            if (c.picture) {
                EXPECT_TRUE(uitest::Screenshot(modal, owl::uitest::ScreenshotPath(c.picture)));
            }
            // ReadState moves the controls into the page's state, and the rules then write the
            // state into a copy of the definition. This gives what the page would write without OK
            // and its checks, so a zone left empty can be tested too.
            page.ReadState();
            written = def;
            page.Rules().GetDefinition(written);
            // Cancel leaves `def` as it was; the result to check is in `written`.
            e.PressButton(IDCANCEL);
        });
        EXPECT_EQ(iExecuteProjectionEditDialog(nullptr, owner, c.type, def), IDCANCEL);
        EXPECT_EQ(written.type, c.writtenType);
        // The meridian goes through the angle fields and is allowed their last digit. The
        // hemisphere, the zone and the scale are not rounded on the way and have to be exact.
        EXPECT_NEAR(written.params[0], c.w0, 5e-11);
        EXPECT_EQ(written.params[1], c.w1);
        EXPECT_EQ(written.params[6], c.w6);
        EXPECT_EQ(written.params[7], 0.9996);
    }
}

}  // namespace
