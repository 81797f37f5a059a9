/*
 * Runs message box calls through the window presenter with real dialogs, which a scripted step
 * reads and closes. Each test queues its step first and then makes the call, which returns the
 * button the step pressed.
 */
#include "win/winext/ui/msgboxwin.h"

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

class MessageBoxWindowTest : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        previous = vSetMessageBoxPresenter(&presenter);
    }
    void TearDown() override {
        // Puts the earlier presenter back before the window layer is torn down; this one is a
        // member and would leave a dangling pointer.
        vSetMessageBoxPresenter(previous);
        GuiTest::TearDown();
    }
    VWindowMessageBoxPresenter presenter;
    VMessageBoxPresenter* previous = nullptr;
};

TEST_F(MessageBoxWindowTest, TheBoxShowsItsTextsAndAnswersTheButtonPressed) {
    static const os::StringEntry entries[] = {{100, "Delete the site %s?"}, {101, "Sites"}};
    static const os::ResourceModule module{"test", entries};
    std::string shown, caption;
    // Must be queued before the call below, which does not return until the box is closed.
    PushModalStep([&](TWindow& box) {
        shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        caption = box.GetCaption();
        dynamic_cast<TDialog&>(box).PressButton(IDNO);
    });
    EXPECT_EQ(iMessageBoxResF(nullptr, 100, 101, MB_YESNO | MB_ICONQUESTION, &module, "North"), IDNO);
    EXPECT_EQ(shown, "Delete the site North?");
    EXPECT_EQ(caption, "Sites");
}

TEST_F(MessageBoxWindowTest, AMissingStringShowsTheFallbackText) {
    // With an empty table both numbers are missing, and the box must still open and answer.
    static const os::ResourceModule module{"test", {}};
    std::string shown;
    PushModalStep([&](TWindow& box) {
        shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    EXPECT_EQ(iMessageBoxRes(nullptr, 4711, 4712, MB_OK, &module), IDOK);
    EXPECT_EQ(shown, "(#R4711) Internal Software Error.");
}

}  // namespace
