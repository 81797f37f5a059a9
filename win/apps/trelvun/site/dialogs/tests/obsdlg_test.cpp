// The obstruction editor as a user drives it: clicks on the grid, the
// buttons, the viewer, and its pictures.

#include "win/apps/trelvun/site/dialogs/obsdlg.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <wx/settings.h>
#include <wx/toplevel.h>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "win/winext/msgboxr.h"

namespace {

using namespace owl;
using owl::uitest::WaitUntil;

// Builds a closed rectangle whose fifth vertex repeats the first: Box("Tower", 40, 0, 60, 20) runs
// 40/0, 40/20, 60/20, 60/0, 40/0. It is never freed here; each caller passes it straight to
// list->Add.
VObstructionData* Box(const char* name, int a0, int e0, int a1, int e1) {
    auto* o = new VObstructionData(name);
    for (VPoint p : {VPoint{a0, e0}, VPoint{a0, e1}, VPoint{a1, e1}, VPoint{a1, e0}, VPoint{a0, e0}})
        o->AddVertex(p);
    return o;
}

// Holds the list, the dialog over it and a recorder for message boxes. A test fills or replaces
// the list first and then calls Open, as the dialog takes the list when it is constructed.
class ObstructionEditor : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (!ProgramModule().FindDialog(IDD_OBSTRUCTIONS))
            vAddObstructionDialogResources(ProgramModule());
        // Message boxes go to the recorder, so a test can read their text and queue answers
        // instead of waiting for a user.
        previous_ = vSetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        // The dialog goes first and its pending events are drained while the recorder is still
        // installed; only then is the previous presenter put back.
        dialog.reset();
        uitest::Drain();
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    void Open() {
        dialog = std::make_unique<VObstructionDlg>(nullptr, list, "Tower");
        ASSERT_TRUE(dialog->Create());
        // Click converts degrees to pixels through the grid's geometry, so the grid has to be laid
        // out and painted first.
        ASSERT_TRUE(uitest::WaitUntilPainted(*dialog->Grid()));
    }
    // A click where the grid shows (azimuth, elevation).
    void Click(int a, int e) {
        // The handlers are called directly, the move before the press as with a real mouse; the
        // move is what keeps the azimuth and elevation fields current. Going through ToScreen
        // makes the same degrees work in both views.
        const VPixel p = dialog->Grid()->ToScreen({a, e});
        dialog->Grid()->EvMouseMove(0, TPoint(p.x, p.y));
        dialog->Grid()->EvLButtonDown(0, TPoint(p.x, p.y));
    }
    bool Enabled(int id) { return IsWindowEnabled(dialog->GetDlgItem(id)); }
    bool Closed() { return WaitUntil([&] { return !dialog->IsWindow(); }, "the dialog closed"); }

    // Shared with the dialog, so tests check the outcome of edits here.
    VObstructionListPtr list{new VObstructionDataManager()};
    std::unique_ptr<VObstructionDlg> dialog;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(ObstructionEditor, ClicksDrawAnObstructionThatTheHorizonCloses) {
    Open();
    EXPECT_EQ(dialog->GetWindowText(), "Obstructions Editor - Tower");
    EXPECT_FALSE(Enabled(IDC_OBS_CLEAR));
    Click(90, 30);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OBS_END), "R&eset") << "fewer than 3 vertices drawn";
    EXPECT_TRUE(Enabled(IDC_OBS_END));
    EXPECT_TRUE(Enabled(IDC_OBS_CLEAR));
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OBS_AZIMUTH), "90");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OBS_ELEVATION), "30");
    Click(135, 30);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OBS_END), "&End");
    Click(135, 0);  // on the horizon: closed at once
    ASSERT_EQ(list->GetCount(), 1);
    // The first click counts as two vertices and each later one adds one, so the three clicks make
    // four and the closing adds the fifth.
    EXPECT_EQ(list->GetAt(0).GetPointCount(), 5);
    EXPECT_FALSE(Enabled(IDC_OBS_END));
    // Nothing is being drawn any more, but the stored obstruction is enough to keep Clear
    // available.
    EXPECT_TRUE(Enabled(IDC_OBS_CLEAR));
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ObstructionEditor, OverlapsKeepTheDialogOpenUntilOneIsDeleted) {
    // The two boxes share azimuths 50 to 60, which is what OK refuses.
    list->Add(Box("Tower", 40, 0, 60, 20));
    list->Add(Box("Tower", 50, 0, 70, 20));
    Open();
    EXPECT_TRUE(Enabled(IDC_OBS_CLEAR));
    dialog->PressButton(IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Obstructions cannot overlap one another.");
    EXPECT_TRUE(dialog->IsWindow());
    // Azimuth 45 lies in the first box only, so there is no doubt which one is selected and
    // deleted.
    Click(45, 10);
    EXPECT_EQ(dialog->Machine().GetState(), VObstructionStateMachine::kSelected);
    EXPECT_TRUE(Enabled(IDC_OBS_DELETE));
    dialog->PressButton(IDC_OBS_DELETE);
    EXPECT_EQ(list->GetCount(), 1);
    dialog->PressButton(IDOK);
    ASSERT_TRUE(Closed());
}

TEST_F(ObstructionEditor, ClearAsksFirstAndPolarViewKeepsTheDrawing) {
    list->Add(Box("Tower", 40, 0, 60, 20));
    Open();
    Click(200, 10);
    dialog->PressButton(IDC_OBS_POLAR);
    ASSERT_TRUE(dialog->Grid()->IsPolar());
    ASSERT_TRUE(uitest::WaitUntilPainted(*dialog->Grid()));
    Click(230, 10);
    // One click before the switch gives two vertices and one after it the third; a drawing
    // restarted by the switch would have only two.
    EXPECT_EQ(dialog->Machine().GetVertexCount(), 3) << "the drawing goes on in the new view";
    // Answers are queued before the button is pressed, because the box asks during the press.
    // Cancel must leave the list as it was.
    boxes.QueueAnswer(IDCANCEL);
    dialog->PressButton(IDC_OBS_CLEAR);
    EXPECT_EQ(list->GetCount(), 1);
    boxes.QueueAnswer(IDOK);
    dialog->PressButton(IDC_OBS_CLEAR);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(boxes.Boxes().back().text, "Clear all obstructions for this point?");
    // An unfinished drawing alone keeps Clear enabled, as the first test shows, so a disabled
    // button means that the drawing is gone along with the list.
    EXPECT_FALSE(Enabled(IDC_OBS_CLEAR));
    dialog->PressButton(IDCANCEL);
    ASSERT_TRUE(Closed());
}

TEST_F(ObstructionEditor, HidingTheGridTakesSnapAwayAndShowingItBringsItBack) {
    Open();
    auto* show = dynamic_cast<TCheckBox*>(dialog->ChildWithId(IDC_OBS_SHOWGRID));
    auto* snap = dynamic_cast<TCheckBox*>(dialog->ChildWithId(IDC_OBS_SNAP));
    ASSERT_TRUE(show && snap);
    show->Uncheck();
    // Changing the check box from code does not stand for a user's click here, so the command
    // handler is called by hand.
    dialog->CmShowGrid();
    EXPECT_EQ(snap->GetCheck(), TCheckBox::BF_UNCHECKED);
    EXPECT_FALSE(Enabled(IDC_OBS_SNAP));
    show->Check();
    dialog->CmShowGrid();
    EXPECT_EQ(snap->GetCheck(), TCheckBox::BF_CHECKED);
    EXPECT_TRUE(Enabled(IDC_OBS_SNAP));
    // Snapped: a click at azimuth 22, elevation 7 lands on 15 / 5.
    Click(22, 7);
    // One click gives two vertices, with the clicked point at index 1. Azimuth 22 is 7 from 15 but
    // 8 from 30, and elevation 7 is 2 from 5 but 3 from 10, hence 15/5.
    ASSERT_EQ(dialog->Machine().GetVertexCount(), 2);
    EXPECT_EQ(dialog->Machine().GetCurrentObstruction()->GetVertex(1), (VPoint{15, 5}));
    dialog->PressButton(IDCANCEL);
}

TEST_F(ObstructionEditor, TheViewerOnlyShows) {
    // The flag makes this a list for viewing only; the caption then leaves out the name that Open
    // passes.
    list = VObstructionListPtr(new VObstructionDataManager(true));
    list->Add(Box("North", 40, 0, 60, 20));
    list->Add(Box("South", 200, 0, 220, 30));
    Open();
    EXPECT_EQ(dialog->GetWindowText(), "Obstructions Viewer");
    EXPECT_FALSE(dialog->ChildWithId(IDOK)->IsWindowVisible());
    EXPECT_TRUE(dialog->ChildWithId(IDC_OBS_CLOSE)->IsWindowVisible());
    auto* frame = dynamic_cast<wxTopLevelWindow*>(dialog->GetHandle());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDefaultItem(), dialog->GetDlgItem(IDC_OBS_CLOSE)) << "Enter closes the viewer";
    EXPECT_FALSE(Enabled(IDC_OBS_SNAP));
    Click(105, 10);
    // The click at 105/10 misses both boxes. In the editor it would start a drawing; here the
    // machine must stay idle.
    EXPECT_EQ(dialog->Machine().GetState(), VObstructionStateMachine::kIdle);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_OBS_AZIMUTH), "105") << "the pointer is still shown";
    for (int id : {IDC_OBS_AZIMUTH, IDC_OBS_ELEVATION})
        EXPECT_TRUE(dialog->GetDlgItem(id)->HasFlag(wxALIGN_RIGHT)) << id << " keeps its digits to the right";
    // Behind the frame and its labels, the face the desktop gives buttons.
    const TRect area = dialog->Grid()->GetClientRect();
    // Painting into a memory bitmap with erase on makes the background readable without the
    // screen; pixel 0/0 is a corner outside the plot.
    TMemoryDC dc(area.Width(), area.Height());
    dialog->Grid()->Paint(dc, true, area);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    EXPECT_EQ(dc.GetPixel(0, 0), TColor(face.Red(), face.Green(), face.Blue()));
    dialog->PressButton(IDC_OBS_CLOSE);
    ASSERT_TRUE(Closed());
}

// The dialog as the user sees it in both views, kept under the build tree;
// the box drawn across north is stored as its two halves, one either side
// of the rectangular view.
class ObstructionPicture : public ObstructionEditor, public ::testing::WithParamInterface<int> {};

// Parameter 0 takes the rectangular view and 1 the polar one, with the same obstructions in both.
TEST_P(ObstructionPicture, IsTaken) {
    const bool polar = GetParam() == 1;
    list->Add(Box("Tower", 30, 0, 75, 25));
    list->Add(Box("Tower", 60, 0, 100, 15));  // overlaps the first: both red
    list->Add(Box("Tower", 250, 0, 290, 40));
    list->Add(Box("Tower", 345, 0, 360, 35));
    list->Add(Box("Tower", 0, 0, 15, 35));
    Open();
    if (polar) {
        dialog->PressButton(IDC_OBS_POLAR);
        ASSERT_TRUE(uitest::WaitUntilPainted(*dialog->Grid()));
    }
    // None of these three clicks is on the horizon, so the drawing stays open and the picture
    // shows it beside the stored obstructions.
    Click(150, 30);
    Click(180, 45);
    Click(200, 20);
    const std::string png = owl::uitest::ScreenshotPath(polar ? "obstructions-polar.png" : "obstructions-rectangular.png");
    ASSERT_TRUE(uitest::Screenshot(*dialog, png)) << png;
    // Only guards against an empty or broken file; the picture's content is not compared with
    // anything.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    dialog->PressButton(IDCANCEL);
}

// Range leaves out its end, so the parameters are 0 and 1.
INSTANTIATE_TEST_SUITE_P(Views, ObstructionPicture, ::testing::Range(0, 2));

}  // namespace
