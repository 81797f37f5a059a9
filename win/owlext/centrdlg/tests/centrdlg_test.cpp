/*
 * Runs real dialogs under scripted answers and checks where centring puts them, how Help and text
 * messages travel, and when the pop-up list closes. The centred dialog places itself during its
 * set-up and notes its rectangle, which the tests read once Execute has returned. Expected
 * positions are computed from the measured sizes with the same formula as the code, so they hold
 * for any screen or font. The list tests work on dialogs that delete themselves and therefore ask
 * by window handle whether one is gone.
 */
#include "win/owlext/centrdlg/centrdlg.h"

#include <memory>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/centrdlg/dlglist.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/owlext/centrdlg/vxbool.h"

namespace {

using namespace owl;

constexpr int IDD_PLAIN = 500;

TDialogRes Plain(int cx, int cy) {
    TDialogRes res;
    res.Caption = "Plain";
    res.Cx = cx;
    res.Cy = cy;
    res.Controls = {{TControlKind::DefButton, IDOK, "OK", 4, 4, 40, 14},
                    {TControlKind::Button, IDHELP, "Help", 50, 4, 40, 14}};
    return res;
}

class TCentred : public VDialog {
public:
    TCentred(TWindow* parent, TModule* module) : VDialog(parent, IDD_PLAIN, module) {}
    void SetupWindow() override {
        VDialog::SetupWindow();
        // Centre reads the window's handle and size, so it has to come after the base class has
        // set the window up.
        VCentreDialog(this).Centre();
        Placed = GetWindowRect();
    }
    TRect Placed;
};

// A main window that answers Help by handing it back to the dialog in front,
// as the program's main window does.
class TMain : public TFrameWindow {
public:
    TMain() : TFrameWindow(nullptr, "main") {}
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{OnCommand(IDHELP, &TMain::CmHelp)};
        return table.Find(*this, info) || TFrameWindow::Find(info);
    }
    void CmHelp() {
        // Counting comes before the hand-back, so nested passes are counted as well. With Front
        // null the request ends here.
        ++Calls;
        if (Front)
            Front->HandleMessage(WM_COMMAND, IDHELP);
    }
    TWindow* Front = nullptr;
    int Calls = 0;
};

class CentreTest : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        app = std::make_unique<TApplication>("centre");
    }
    void TearDown() override {
        // The application goes first, while the GUI set up by the base fixture still exists.
        app.reset();
        GuiTest::TearDown();
    }
    TRect RunCentred(int cx, int cy, TWindow* owner = nullptr) {
        app->AddDialog(IDD_PLAIN, Plain(cx, cy));
        TCentred dlg(owner, app.get());
        // Execute does not return until the dialog is closed, so the Cancel has to be queued
        // beforehand.
        PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).PressButton(IDCANCEL); });
        dlg.Execute();
        return dlg.Placed;
    }
    std::unique_ptr<TApplication> app;
};

TEST_F(CentreTest, WithoutMainWindowTheScreenLessTwoCaptionsIsTheReference) {
    TRect r = RunCentred(100, 60);
    // The band moves the dialog down by half its height. With a screen 1080 high, a dialog of 200
    // and a caption of 20, cy is 40 and top is 40 + (1080 - 200 - 40) / 2 = 460, where plain
    // centring gives 440.
    int cy = 2 * GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2);
    EXPECT_EQ(r.top, cy + (GetSystemMetrics(SM_CYSCREEN) - r.Height() - cy) / 2);
}

TEST_F(CentreTest, ADialogLargerThanTheScreenStartsAtItsTopLeftCorner) {
    // Centring alone gives negative coordinates: 4000 pixels on a screen of 1920 would start at
    // -1040. The final limits bring both edges back to 0.
    TRect r = RunCentred(2000, 2000);
    EXPECT_EQ(r.TopLeft(), (TPoint{0, 0}));
}

TEST_F(CentreTest, CentresOnTheMainWindow) {
    auto* main = new TMain;
    main->Attr.X = 100;
    main->Attr.Y = 50;
    main->Attr.W = 800;
    main->Attr.H = 600;
    app->SetMainWindow(main);
    main->Create();
    main->ShowWindow(SW_SHOW);
    // Centre ignores a main window that is not on the screen yet, so without this wait the dialog
    // could be centred on the screen instead.
    uitest::WaitUntilPainted(*main);
    // The rectangle is read back, not taken from Attr, because the window manager has a say in the
    // final place and size.
    TRect m = main->GetWindowRect();
    TRect r = RunCentred(100, 60);
    int cy = 2 * GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(r.left, m.left + (m.Width() - r.Width()) / 2);
    EXPECT_EQ(r.top, m.top + cy + (m.Height() - r.Height() - cy) / 2);
}

// A dialog the main window owns is a window of its own on the screen: when
// the main window is still smaller than the dialog (not given its size yet,
// at start), the dialog is centred on the screen, in screen coordinates.
TEST_F(CentreTest, AnOwnedDialogOverASmallMainWindowIsCentredOnTheScreen) {
    auto* main = new TMain;
    main->Attr.X = 100;
    main->Attr.Y = 50;
    main->Attr.W = 120;
    main->Attr.H = 90;
    app->SetMainWindow(main);
    main->Create();
    main->ShowWindow(SW_SHOW);
    uitest::WaitUntilPainted(*main);
    TRect r = RunCentred(300, 200, main);
    // Guards the premise: only a dialog larger than the main window makes Centre fall back to the
    // screen.
    ASSERT_GT(r.Width(), main->GetWindowRect().Width());
    int cy = 2 * GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2);
    EXPECT_EQ(r.top, cy + (GetSystemMetrics(SM_CYSCREEN) - r.Height() - cy) / 2);
}

TEST_F(CentreTest, ANullWindowIsAnAssertion) { EXPECT_THROW(VCentreDialog(nullptr), VXAssert); }

TEST_F(CentreTest, HelpRoutedBackToTheDialogEndsAfterOnePass) {
    auto* main = new TMain;
    app->SetMainWindow(main);
    main->Create();
    app->AddDialog(IDD_PLAIN, Plain(100, 40));
    TCentred dlg(nullptr, app.get());
    // The main window now sends Help back to the dialog that forwarded it. If the dialog did not
    // break this circle, the Help press would never return and the Cancel after it would not be
    // reached.
    main->Front = &dlg;
    PushModalStep([](TWindow& w) {
        auto& d = dynamic_cast<TDialog&>(w);
        d.PressButton(IDHELP);
        d.PressButton(IDCANCEL);
    });
    dlg.Execute();
    // The dialog forwards to the main window, which hands the request back;
    // the second pass dispatches to the main window's handler, which hands it
    // back again, and the third entry does nothing.
    EXPECT_EQ(main->Calls, 2);
}

TEST_F(CentreTest, WithoutMainWindowHelpDoesNothing) {
    app->AddDialog(IDD_PLAIN, Plain(100, 40));
    TCentred dlg(nullptr, app.get());
    PushModalStep([](TWindow& w) {
        auto& d = dynamic_cast<TDialog&>(w);
        d.PressButton(IDHELP);
        d.PressButton(IDCANCEL);
    });
    // Getting IDCANCEL back shows that the dialog was still working after the unanswered Help.
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
}

TEST_F(CentreTest, SetTextReachesTheDefaultProcessing) {
    app->AddDialog(IDD_PLAIN, Plain(100, 40));
    TCentred dlg(nullptr, app.get());
    std::string caption;
    PushModalStep([&](TWindow& w) {
        // The text travels as a pointer inside the message parameter; a literal stays valid for as
        // long as anyone reads it.
        w.HandleMessage(WM_SETTEXT, 0, reinterpret_cast<TParam2>("New caption"));
        caption = w.GetWindowText();
        dynamic_cast<TDialog&>(w).PressButton(IDCANCEL);
    });
    dlg.Execute();
    EXPECT_EQ(caption, "New caption");
}

TEST(VXBoolTest, TrueWhileAliveAlsoWhenAnExceptionPasses) {
    bool flag = false;
    try {
        VXBool on(flag);
        EXPECT_TRUE(flag);
        // Unwinding destroys the guard before the handler is entered, so the flag is already false
        // again when the catch block ends.
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(flag);
}

class ListDialogTest : public uitest::GuiTest {
protected:
    // Opens a list, does one thing to it and says whether it closed.
    bool ClosesAfter(bool several, const std::function<void(VDialogListBox&)>& action) {
        // Created with new and not deleted here, because the dialog deletes itself when it closes.
        auto* dlg = new VDialogListBox(nullptr, TFont("DejaVu Sans", -13), several);
        dlg->Create();
        dlg->MoveWindow(10, 10, 150, 100, true);
        dlg->GetList()->AddString("North");
        dlg->GetList()->AddString("South");
        bool closed = false;
        // The handle is saved before the action, since afterwards the dialog may no longer exist.
        // Draining the queue lets a posted WM_CLOSE take effect; a handle that no longer leads to
        // a window object then means closed.
        HWND h = dlg->GetHandle();
        action(*dlg);
        uitest::Drain();
        closed = TWindow::GetWindowPtr(h) == nullptr;
        // A list that stayed open is closed here, so that it does not reach into the next test.
        if (!closed)
            dlg->HandleMessage(WM_CLOSE);
        uitest::Drain();
        return closed;
    }
};

TEST_F(ListDialogTest, SingleSelectionClosesOnEveryChoice) {
    EXPECT_TRUE(ClosesAfter(false, [](VDialogListBox& d) { d.HandleMessage(WM_COMMAND, IDOK); }));
    EXPECT_TRUE(ClosesAfter(false, [](VDialogListBox& d) { d.HandleMessage(WM_COMMAND, IDCANCEL); }));
    EXPECT_TRUE(ClosesAfter(false, [](VDialogListBox& d) { d.HandleMessage(WM_LISTCLICK); }));
    EXPECT_TRUE(ClosesAfter(false, [](VDialogListBox& d) {
        // The control's id and its notification code are packed into one parameter, the form in
        // which a child control reports to its parent.
        d.HandleMessage(WM_COMMAND, MakeParam1(VDialogListBox::kListId, LBN_KILLFOCUS), 0);
    }));
}

TEST_F(ListDialogTest, SeveralSelectionsCloseOnlyOnCancelAndFocusLoss) {
    // OK and the click both end in OnChoose, which does nothing when several entries may be
    // selected; otherwise the first click would end the selection.
    EXPECT_FALSE(ClosesAfter(true, [](VDialogListBox& d) { d.HandleMessage(WM_COMMAND, IDOK); }));
    EXPECT_FALSE(ClosesAfter(true, [](VDialogListBox& d) { d.HandleMessage(WM_LISTCLICK); }));
    EXPECT_TRUE(ClosesAfter(true, [](VDialogListBox& d) { d.HandleMessage(WM_COMMAND, IDCANCEL); }));
    EXPECT_TRUE(ClosesAfter(true, [](VDialogListBox& d) {
        d.HandleMessage(WM_COMMAND, MakeParam1(VDialogListBox::kListId, LBN_KILLFOCUS), 0);
    }));
}

TEST_F(ListDialogTest, TheListFillsTheDialog) {
    auto* dlg = new VDialogListBox(nullptr, TFont("DejaVu Sans", -13), false);
    dlg->Create();
    dlg->MoveWindow(10, 10, 150, 120, true);
    // The new size may arrive some time after MoveWindow, and the list only follows once the
    // dialog's EvSize has run, hence the two waits before comparing.
    uitest::WaitUntilSized(*dlg, {150, 120});
    uitest::WaitUntilPainted(*dlg->GetList());
    EXPECT_EQ(dlg->GetList()->GetWindowRect().Size(), dlg->GetClientRect().Size());
    dlg->HandleMessage(WM_CLOSE);
    uitest::Drain();
}

}  // namespace
