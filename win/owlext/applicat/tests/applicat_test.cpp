/*
 * Runs the application base as a small program and checks what reaches the outside: help requests,
 * error boxes, captions, the memory reserve and the splash window. A recorder takes the place of
 * the help engine, so each help request becomes an entry in a list that the tests compare in
 * order. Modal boxes are answered by steps queued before the call that opens them. The engine and
 * the version reader are set through functions that belong to no single object, so the fixture
 * puts them back after each test. Splash tests wait for a window to go, because the splash closes
 * by a posted message.
 */
#include "win/owlext/applicat/applicat.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "indep/except/memmgr.h"
#include "indep/except/vxbase.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/owlext/applicat/splash.h"

namespace {

using namespace owl;

struct THelpCall {
    std::string file;
    unsigned command;
    unsigned long data;
};

// The program with a main window that closes itself once the loop runs.
class TProgram : public VApplication {
public:
    // The limit of 1 lets a lone object run its loop; a second object alive at the same time
    // exceeds it and takes the hand-over path.
    explicit TProgram(int32_t max = 1) : VApplication("trelvun32", max) {}
    void InitMainWindow() override {
        auto* frame = new TFrameWindow(nullptr, "Orbelle");
        SetMainWindow(frame);
        // The close is posted, not sent, so it waits in the queue until Run starts the loop and
        // then ends it. Tests that need the window to stay clear CloseAtOnce before InitInstance.
        if (CloseAtOnce)
            frame->PostMessage(WM_CLOSE);
    }
    bool CloseAtOnce = true;
};

// A plain picture of the given size for the program's splash.
void GiveSplashPicture(VApplication& app, const testsupport::TempDir& dir, int w, int h, TColor colour) {
    // The splash constructor loads its picture by IDB_SPLASH from its module, so the drawn image
    // goes through a PNG file and is registered under that id. The temporary directory belongs to
    // the test and must outlive the use of the picture.
    TMemoryDC picture(w, h);
    picture.FillRect(TRect(0, 0, w, h), TBrush(colour));
    const std::string png = (dir / "splash.png").string();
    ASSERT_TRUE(picture.SaveAsPng(png));
    app.AddBitmap(IDB_SPLASH, png);
}

VSplashScreen* FindSplashWindow() {
    VSplashScreen* found = nullptr;
    // The callback returns false at the first splash, which ends the walk and keeps the found
    // pointer from being overwritten by the next window. For any other window the cast gives null
    // and the walk goes on.
    EnumThreadWindows([&](HWND h) {
        found = dynamic_cast<VSplashScreen*>(TWindow::GetWindowPtr(h));
        return !found;
    });
    return found;
}

class ApplicationTest : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The lambda holds this fixture's address, so it may not stay installed once the fixture
        // is gone; TearDown restores the engine saved here.
        previousEngine = SetHelpEngine([this](TWindow*, const std::string& file, unsigned command, unsigned long data) {
            calls.push_back({file, command, data});
            return true;
        });
    }
    void TearDown() override {
        SetHelpEngine(previousEngine);
        // A reader left behind by the caption test would change what a later test finds when it
        // expects no version.
        VApplication::SetVersionReader(nullptr);
        GuiTest::TearDown();
    }
    std::vector<THelpCall> calls;
    THelpEngine previousEngine;
};

TEST_F(ApplicationTest, WithoutHelpFileOnlyHelpOnHelpDoesSomething) {
    TProgram app;
    app.CloseAtOnce = false;
    app.InitInstance();
    // The key message is handed straight to ProcessAppMsg, so no loop has to run. The two commands
    // go to the main window instead, which also shows that they find their way from there to the
    // help code.
    TMsg f1{nullptr, WM_KEYDOWN, VK_F1, 0};
    app.ProcessAppMsg(f1);
    app.GetMainWindow()->HandleMessage(WM_COMMAND, CM_HELPCONTEXT);
    EXPECT_TRUE(calls.empty());
    app.GetMainWindow()->HandleMessage(WM_COMMAND, CM_HELPONHELP);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, HELP_HELPONHELP);
    EXPECT_EQ(calls[0].file, "help/windows.hlp");
}

TEST_F(ApplicationTest, F1OpensTheContentsAndTheCommandTheContext) {
    TProgram app;
    app.CloseAtOnce = false;
    app.InitInstance();
    VApplication::SetHelpFile("/opt/orbelle/trelvun.hlp");
    VApplication::SetHelpContext(216);
    TMsg f1{nullptr, WM_KEYDOWN, VK_F1, 0};
    // Three requests are expected in this order: F1 asks for the contents, the command asks for
    // context 216, and CanClose ends help with HELP_QUIT.
    app.ProcessAppMsg(f1);
    app.GetMainWindow()->HandleMessage(WM_COMMAND, CM_HELPCONTEXT);
    EXPECT_TRUE(app.CanClose());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].command, HELP_CONTENTS);
    EXPECT_EQ(calls[1].command, HELP_CONTEXT);
    EXPECT_EQ(calls[1].data, 216u);
    EXPECT_EQ(calls[2].command, HELP_QUIT);
    // Setting 0 returns the 216 set above and leaves no context behind for later tests.
    EXPECT_EQ(VApplication::SetHelpContext(0), 216);
    EXPECT_THROW(VApplication::SetHelpFile(nullptr), VXAssert);
    // The hex escape ends before the x, which is no hex digit, so the text is a byte of value 1
    // followed by x: not null, but with an unprintable first character.
    EXPECT_THROW(VApplication::SetHelpFile("\x01x"), VXAssert);
}

TEST_F(ApplicationTest, HelpWithoutMainWindowIsANullPointer) {
    // InitInstance is not called, so InitMainWindow has not run and there is no window for the
    // help request to start from.
    TProgram app;
    EXPECT_THROW(app.ShowHelpContext(), VXInvalidPtr);
}

TEST_F(ApplicationTest, ErrorTextsFollowTheirSeverityMarker) {
    TProgram app;
    app.AddString(500, "Orbelle");
    app.AddString(501, "Continue?");
    std::string shown;
    auto record = [&shown](TWindow& box) {
        shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    };
    // The lengths 16 and 2 are given because a string built from a bare literal would stop at the
    // NUL and lose the marker. No modal step is queued: with 'I' no box opens, and the answer is
    // 0.
    EXPECT_EQ(app.Error(xmsg(std::string("Just so you know", 16) + std::string("\0I", 2)), 500, 501), 0);

    PushModalStep(record);
    app.Error(xmsg(std::string("Disk full") + std::string("\0F", 2)), 500, 501);
    EXPECT_EQ(shown, "Disk full  ") << "no prompt line, two blanks at the end";

    // Without a marker the prompt, string 501, follows the text after an empty line. This step
    // answers Yes, and Error must return that same answer.
    PushModalStep([&](TWindow& box) {
        shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDYES);
    });
    EXPECT_EQ(app.Error(xmsg("Plain"), 500, 501), IDYES);
    EXPECT_EQ(shown, "Plain\n\nContinue?");
}

TEST_F(ApplicationTest, OneObjectWithMaximumOneRunsTheLoop) {
    TProgram app;
    EXPECT_EQ(VApplication::LiveApplications(), 1);
    EXPECT_EQ(app.Run(), 0);
    // The application still holds the frame object after Run; only its window on the screen is
    // gone.
    EXPECT_FALSE(app.GetMainWindow()->IsWindow()) << "the loop ran and the window closed";
}

TEST_F(ApplicationTest, ASecondObjectHandsOverToTheFirstsWindow) {
    TProgram first;
    first.CloseAtOnce = false;
    // The first object needs an open window, since that is what the second one hands over to. Two
    // live objects against a maximum of 1 make the second Run return 0 without calling
    // InitMainWindow.
    first.InitInstance();
    {
        TProgram second;
        second.CloseAtOnce = false;
        EXPECT_EQ(VApplication::LiveApplications(), 2);
        EXPECT_EQ(second.Run(), 0);
        EXPECT_EQ(second.GetMainWindow(), nullptr) << "no loop, no window of its own";
    }
}

TEST_F(ApplicationTest, CaptionFromTheVersion) {
    TProgram app;
    std::string caption;
    app.BuildCaption("Version %s", caption);
    EXPECT_EQ(caption, "Version ***");
    // An empty private build must leave out the separator as well: "3.2" alone gives "Version
    // 3.2", while "3.2" with "beta 4" gives "Version 3.2 - beta 4".
    VApplication::SetVersionReader([](std::string& product, std::string& build) {
        product = "3.2";
        build = "";
        return true;
    });
    app.BuildCaption("Version %s", caption);
    EXPECT_EQ(caption, "Version 3.2");
    VApplication::SetVersionReader([](std::string& product, std::string& build) {
        product = "3.2";
        build = "beta 4";
        return true;
    });
    app.BuildCaption("Version %s", caption);
    EXPECT_EQ(caption, "Version 3.2 - beta 4");
}

TEST_F(ApplicationTest, TheReserveIsReArmedAtTheFirstIdleCall) {
    VXMemoryManager keep(16384);  // the program keeps one alive from start-up
    TProgram app;
    ASSERT_TRUE(VXMemoryManager::HasReserve());
    // Calling the handler directly spends the reserve without having to exhaust the memory. Idle
    // count 1 is tried before 0, so that the reserve's return can only come from the call with 0.
    vOutOfMemoryHandler();  // an allocation failure spends the reserve
    ASSERT_FALSE(VXMemoryManager::HasReserve());
    app.IdleAction(1);
    EXPECT_FALSE(VXMemoryManager::HasReserve()) << "only the first idle call after a message";
    app.IdleAction(0);
    EXPECT_TRUE(VXMemoryManager::HasReserve());
    EXPECT_EQ(VXMemoryManager::ReserveSize(), 16384);
    EXPECT_FALSE(app.OutOfMemoryReported());
}

TEST_F(ApplicationTest, TheSplashShowsItsPictureUntilAKeyOrTheTimer) {
    testsupport::TempDir dir;
    TProgram app;
    GiveSplashPicture(app, dir, 200, 150, TColor::LtBlue);
    app.ShowSplashScreen("", TRect(400, 250, 500, 275));
    VSplashScreen* splash = FindSplashWindow();
    ASSERT_NE(splash, nullptr);
    // Place adds one pixel to each side of the picture's size, so 200 x 150 becomes 201 x 151.
    EXPECT_EQ(splash->GetWindowRect().Size(), (TSize{201, 151}));
    // The key handler only posts WM_CLOSE, so the splash is still there when this call returns.
    // Once it has closed it deletes itself, and the splash pointer may not be used again.
    splash->HandleMessage(WM_KEYDOWN, 'A');
    uitest::WaitUntil([&] { return FindSplashWindow() == nullptr; }, "the splash to close after a key");
    EXPECT_EQ(FindSplashWindow(), nullptr) << "a key closes it";

    app.ShowSplashScreen("3.2", TRect(400, 250, 500, 275));
    ASSERT_NE(FindSplashWindow(), nullptr);
    // Timer 0 is the splash's closing timer; sending its message by hand spares the wait of 5
    // seconds.
    FindSplashWindow()->HandleMessage(WM_TIMER, 0);
    uitest::WaitUntil([&] { return FindSplashWindow() == nullptr; }, "the splash to close on its timer");
    EXPECT_EQ(FindSplashWindow(), nullptr) << "the timer closes it";
}


// The splash holds the pointer; when the display takes it away, the splash
// stays up without it and still closes at a key.
TEST_F(ApplicationTest, TheSplashLivesOnWhenThePointerIsTakenAway) {
    testsupport::TempDir dir;
    TProgram app;
    GiveSplashPicture(app, dir, 200, 150, TColor::LtBlue);
    app.ShowSplashScreen("4.21", TRect(400, 250, 500, 275));
    VSplashScreen* splash = FindSplashWindow();
    ASSERT_NE(splash, nullptr);
    // Create takes the pointer as its last step. Waiting until it is really held makes the release
    // below a true loss and not an empty call.
    ASSERT_TRUE(uitest::WaitUntil([&] { return splash->GetHandle()->HasCapture(); }, "the splash to hold the pointer"));
    // What GTK does when another grab breaks the window's.
    splash->GetHandle()->GTKReleaseMouseAndNotify();
    uitest::Drain();
    ASSERT_EQ(FindSplashWindow(), splash);
    EXPECT_FALSE(splash->GetHandle()->HasCapture());
    splash->HandleMessage(WM_KEYDOWN, 'A');
    EXPECT_TRUE(uitest::WaitUntil([&] { return FindSplashWindow() == nullptr; }, "the splash to close after a key"));
}

// The version text stands in its rectangle at a size that can be read: its
// ink at least as tall as the letters of a dialog's text.
TEST_F(ApplicationTest, TheSplashTextIsReadable) {
    testsupport::TempDir dir;
    TProgram app;
    // On a white picture the only dark pixels inside the text's rectangle are those of the
    // letters.
    GiveSplashPicture(app, dir, 600, 320, TColor::White);
    const TRect textRect(400, 250, 500, 275);
    app.ShowSplashScreen("Version 4.21", textRect);
    VSplashScreen* splash = FindSplashWindow();
    ASSERT_NE(splash, nullptr);
    const std::string png = uitest::ScreenshotPath("splash-text.png");
    ASSERT_TRUE(uitest::Screenshot(*splash, png));
    // The splash is sent away before the image is examined, so a failed check below does not leave
    // it open.
    splash->HandleMessage(WM_KEYDOWN, 'A');
    wxImage shot(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shot.IsOk());
    int top = -1, bottom = -1;
    // Each row is searched up to its first dark pixel, one whose three channels add up to less
    // than 384. The first such row becomes top and the last becomes bottom, both inclusive: rows
    // 254 and 265 give 265 - 254 + 1 = 12 pixels. Four rows below the rectangle are included
    // because the text is drawn without clipping, and the image's own size bounds both loops.
    for (int y = textRect.top; y < textRect.bottom + 4 && y < shot.GetHeight(); ++y)
        for (int x = textRect.left; x < textRect.right && x < shot.GetWidth(); ++x)
            if (shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 3 * 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "no text drawn in its rectangle";
    EXPECT_GE(bottom - top + 1, 9) << "the text's ink is " << bottom - top + 1 << " pixels tall";
}

TEST_F(ApplicationTest, WithoutPictureOrTextThereIsNoSplash) {
    TProgram app;
    // No picture is registered here, which makes the splash constructor throw; ShowSplashScreen
    // must return normally all the same, with the empty text and with null. The walk below returns
    // true throughout, so it counts every splash and does not stop at the first.
    app.ShowSplashScreen("", TRect(400, 250, 500, 275));
    app.ShowSplashScreen(nullptr, TRect(400, 250, 500, 275));
    int found = 0;
    EnumThreadWindows([&](HWND h) {
        found += dynamic_cast<VSplashScreen*>(TWindow::GetWindowPtr(h)) != nullptr;
        return true;
    });
    EXPECT_EQ(found, 0);
}

}  // namespace
