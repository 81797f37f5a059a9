/*
 * Drives VWaitMaster and WaitNSpin against real windows and checks what the user would see: gauge
 * values, captions, enabled windows and the animation. The fixture makes an application with a
 * visible main window for each of its tests; the master then creates its dialog at the first
 * Begin. Clicks are queued and not handled at once, so cancelling is tested through the messages
 * that a step pumps.
 */
#include "win/owlext/wait/waitowl.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "indep/except/vxbase.h"
#include "platform/os/debugout.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/wait/dlgwaits.h"

namespace {

using namespace owl;

// What a click on a button does: its event goes into the queue.
void QueueClick(TWindow& dialog, int id) {
    HWND button = dialog.GetDlgItem(id);
    // A failed assertion leaves just this helper; the calling test runs on.
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->AddPendingEvent(click);
}

class WaitTest : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        app = std::make_unique<TApplication>("wait");
        main = new TFrameWindow(nullptr, "main");
        app->SetMainWindow(main);
        main->Create();
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The application goes first, while what GuiTest set up is still there.
        app.reset();
        GuiTest::TearDown();
    }
    std::unique_ptr<TApplication> app;
    TFrameWindow* main = nullptr;
};

TEST_F(WaitTest, CancelStopsAThousandStepJob) {
    auto wait = std::make_unique<VWaitMaster>(main, "Computing epochs", 1000, true, VWaitMaster::kProgress);
    ASSERT_TRUE(wait->Begin(0));
    ASSERT_NE(wait->GetDialog(), nullptr);
    EXPECT_FALSE(main->IsWindowEnabled()) << "the other windows wait with the job";
    int stoppedAt = 0;
    for (int step = 1; step <= 1000; ++step) {
        // The click waits in the queue until Progress(300) pumps it, and that same call already
        // answers false. The gauge was set before the pump, so it shows 300 of 1000, or 30 %.
        if (step == 300)
            QueueClick(*wait->GetDialog(), IDCANCEL);
        if (!wait->Progress(step, 0)) {
            stoppedAt = step;
            break;
        }
    }
    EXPECT_EQ(stoppedAt, 300);
    EXPECT_EQ(wait->GetDialog()->GetGauge()->GetValue(), 30);
    EXPECT_TRUE(wait->GetDialog()->IsWindow()) << "Cancel does not close the dialog";
    // A cancelled End returns before it lowers the nesting count, so here it is the master's
    // destructor that enables the windows again.
    EXPECT_FALSE(wait->End(0)) << "End reports the cancel";
    EXPECT_FALSE(main->IsWindowEnabled()) << "still disabled until the master goes";
    wait.reset();
    EXPECT_TRUE(main->IsWindowEnabled());
}

// A master whose dialog cannot be made (its template does not exist).
class TBrokenWait : public VWaitMaster {
public:
    TBrokenWait(TWindow* owner) : VWaitMaster(owner, "Broken", 1000, true, kProgress) {}
    VWaitDlg* CreateWaitDialog() override { return new VWaitDlg(owner_, "Broken", 4242); }
};

TEST_F(WaitTest, ADialogThatCannotBeMadeDoesNotReadAsCancel) {
    std::string debug;
    // The sink holds a reference to debug, so the previous one is put back before debug goes out
    // of scope.
    auto previous = os::SetDebugOutputSink([&](std::string_view s) { debug += s; });
    TBrokenWait wait(main);
    int steps = 0;
    // GetWindowHandle fails once in Begin and gives null from then on; SendToDialog answers 1 for
    // that, so all 1000 steps count as going on.
    ASSERT_TRUE(wait.Begin(0));
    for (int step = 1; step <= 1000; ++step)
        if (wait.Progress(step, 0))
            ++steps;
    EXPECT_TRUE(wait.End(0));
    os::SetDebugOutputSink(previous);
    EXPECT_EQ(steps, 1000);
    EXPECT_TRUE(wait.HasFailed());
    EXPECT_NE(debug.find("could not be made"), std::string::npos);
    // StartWaiting returned before disabling anything, as there was no dialog to wait in.
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(WaitTest, ProgressIsShownInPercent) {
    VWaitMaster wait(main, "Reading", 2000, false, VWaitMaster::kProgress);
    wait.Begin(0);
    // 500 of 2000 is 250 thousandths, divided by 10 for the gauge.
    wait.Progress(500, 0);
    EXPECT_EQ(wait.GetDialog()->GetGauge()->GetValue(), 25);
    EXPECT_EQ(wait.GetDialog()->GetGauge()->GetLabel(), "25%");
    wait.End(0);
    EXPECT_EQ(wait.GetDialog()->GetGauge()->GetValue(), 100);
}

TEST_F(WaitTest, NestedStepsEnableTheWindowsOnlyAtTheOutermostEnd) {
    VWaitMaster wait(main, "Nested", 10, false, VWaitMaster::kProgress);
    wait.Begin(0);
    wait.Begin(0);
    // The count goes from 2 to 1 here and to 0 at the next End; a third End has nothing to close
    // and throws.
    wait.End(0);
    EXPECT_FALSE(main->IsWindowEnabled());
    wait.End(0);
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_THROW(wait.End(0), VXAssert);
}

TEST_F(WaitTest, ASubTaskSplitsTheGaugeAndGivesItBack) {
    VWaitMaster wait(main, "Two levels", 100, true, VWaitMaster::kProgressWithSubTask);
    wait.Begin(0);
    wait.Progress(40, 0);
    auto* dlg = dynamic_cast<VWaitSplitDlg*>(wait.GetDialog());
    ASSERT_NE(dlg, nullptr);
    wait.Begin(1);
    EXPECT_TRUE(dlg->IsSplit());
    EXPECT_EQ(dlg->GetUpperGauge()->GetValue(), 40);
    EXPECT_FALSE(dlg->GetGauge()->IsWindowVisible());
    wait.Progress(70, 1);
    EXPECT_EQ(dlg->GetLowerGauge()->GetValue(), 70);
    // While split, part 0 moves the upper gauge, and End(1) hands its 55 back to the single gauge.
    wait.Progress(55, 0);
    wait.End(1);
    EXPECT_FALSE(dlg->IsSplit());
    EXPECT_EQ(dlg->GetGauge()->GetValue(), 55);
    // Part numbers above 1 fail in CheckPart whether or not the gauge is split.
    EXPECT_THROW(wait.Progress(1, 2), VXAssert);
    wait.End(0);
}

TEST_F(WaitTest, TheCloseBoxDoesNothingAndTextsReachTheirLines) {
    VWaitMaster wait(main, "Texts", 10, false, VWaitMaster::kProgressWithSubTask);
    wait.Begin(0);
    wait.SetPartText("Satellites", 0);
    wait.SetPartText("Site North", 1);
    VWaitDlg* dlg = wait.GetDialog();
    EXPECT_EQ(dlg->GetDlgItemText(IDC_WAIT_TEXT0), "Satellites");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_WAIT_TEXT1), "Site North");
    dlg->HandleMessage(WM_CLOSE);
    EXPECT_TRUE(dlg->IsWindow());
    EXPECT_TRUE(wait.Progress(5, 0));
    // The return value is the flag before the call, so false here; Progress then reports the new
    // one.
    EXPECT_FALSE(wait.SetCancelled(true));
    EXPECT_FALSE(wait.Progress(6, 0));
    EXPECT_THROW(wait.SetPartText(nullptr, 0), VXAssert);
    // With the flag still set, End would return false and leave the windows disabled until the
    // destructor.
    wait.SetCancelled(false);
    wait.End(0);
}

TEST_F(WaitTest, WaitNSpinShowsItsStringWhileItLives) {
    app->AddString(3010, "Loading the world map...");
    // Kept to ask after the block whether the window is gone; the handle is then just looked up,
    // not used.
    HWND shown = nullptr;
    {
        WaitNSpin spin(3010, app.get());
        VWaitDlg* dlg = spin.GetMaster()->GetDialog();
        ASSERT_NE(dlg, nullptr);
        shown = dlg->GetHandle();
        EXPECT_EQ(dlg->GetWindowText(), "Loading the world map...");
        EXPECT_FALSE(dlg->IsGaugeVisible());
        EXPECT_FALSE(main->IsWindowEnabled());
        EXPECT_TRUE(wxIsBusy()) << "the hourglass while it lives";
    }
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_EQ(TWindow::GetWindowPtr(shown), nullptr);
}

// The animation plays from the first step to the last, in the middle of the
// room right of the gauge, or of the whole dialog when there is no gauge; the
// caption keeps its first 63 characters.
TEST_F(WaitTest, TheAnimationSitsBesideTheGaugeOrInTheMiddle) {
    const std::string longCaption(70, 'c');
    const struct {
        int kind;
        bool besideGauge;
    } cases[] = {{VWaitMaster::kProgress, true}, {VWaitMaster::kSmall, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        VWaitMaster wait(main, longCaption.c_str(), 10, true, c.kind);
        wait.Begin(0);
        VWaitDlg* dlg = wait.GetDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), longCaption.substr(0, 63));
        TAnimateCtrl* animation = dlg->GetAnimation();
        EXPECT_TRUE(animation->IsPlaying());
        const wxRect a = animation->GetHandle()->GetRect();
        const wxSize client = dlg->GetHandle()->GetClientSize();
        EXPECT_EQ(a.GetSize(), wxSize(80, 75));
        // The tolerance of one pixel covers the integer halving in PlaceAnimation.
        EXPECT_NEAR(a.y + a.height / 2.0, client.y / 2.0, 1);
        if (c.besideGauge) {
            const wxRect g = dlg->GetGauge()->GetHandle()->GetRect();
            EXPECT_GE(a.x, g.GetRight());
            EXPECT_NEAR(a.x - g.GetRight(), client.x - a.GetRight(), 2) << "the middle of the room right of the gauge";
        } else {
            EXPECT_NEAR(a.x + a.width / 2.0, client.x / 2.0, 1);
        }
        // SetText shortens as the constructor does: 80 characters become 63.
        wait.SetText(std::string(80, 't').c_str());
        EXPECT_EQ(dlg->GetWindowText(), std::string(63, 't'));
        wait.End(0);
        EXPECT_FALSE(animation->IsPlaying());
    }
}

TEST(WaitKinds, AnUnknownKindIsAnAssertion) {
    // The highest kind is 2. The constructor throws before a dialog is made, so the test needs
    // neither an owner nor the fixture's application.
    EXPECT_THROW(VWaitMaster(nullptr, "x", 1, false, 3), VXAssert);
}

}  // namespace
