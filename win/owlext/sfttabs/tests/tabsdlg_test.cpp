/*
 * Drives a small tabbed dialog through its tab control and checks when pages are made, hidden and
 * refused. Each test starts with a new dialog of three tabs, the first two with a page and the
 * third without, and with tab 0 activated. Tabs are changed with SelectAsUser, so the pages get
 * their chance to refuse. Message boxes go to a recording presenter, where the tests can count and
 * read them.
 */
#include "win/owlext/sfttabs/tabsdlg.h"

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/validatr/floatval.h"
#include "win/winext/msgboxr.h"

namespace {

using owl::TControlKind;

constexpr int IDD_TABBED = 7000, IDD_PAGE = 7001, IDC_TABS = 100, IDC_MINUTES = 111;

class TestModule : public owl::TModule {
public:
    TestModule() : owl::TModule("tabs test") {
        // The frame with id IDC_TABS marks the place for the TSftTabs that Tabbed creates with the
        // same id.
        AddDialog(IDD_TABBED, owl::TDialogRes{"Tabbed", 200, 140, false, {
                                                  {TControlKind::Frame, IDC_TABS, "", 5, 5, 190, 105},
                                                  {TControlKind::DefButton, owl::IDOK, "OK", 90, 120, 50, 14},
                                                  {TControlKind::Button, owl::IDCANCEL, "Cancel", 145, 120, 50, 14},
                                              }});
        AddDialog(IDD_PAGE, owl::TDialogRes{"", 180, 80, false, {
                                                {TControlKind::Static, -1, "Minutes", 5, 5, 40, 10},
                                                {TControlKind::Edit, IDC_MINUTES, "", 50, 5, 30, 12},
                                            }});
    }
};

class MinutesPage : public TSftTabsPage {
public:
    MinutesPage(owl::TWindow* parent, owl::TModule* module) : TSftTabsPage(parent, IDD_PAGE, module) {
        edit = new owl::TEdit(this, IDC_MINUTES, 2);
        // Accepts 0 to 59, so the tests' 10, 20 and 45 let the page be left and 75 does not.
        edit->SetValidator(new TFloatValidator(0, 59, 0));
    }
    owl::TEdit* edit;
};

class Tabbed : public TSftTabsDialog {
public:
    explicit Tabbed(owl::TModule* module) : TSftTabsDialog(nullptr, IDD_TABBED, module) {
        tabs = new TSftTabs(this, IDC_TABS);
    }
    void SetupWindow() override {
        // The base setup comes first, because AddTab returns -1 as long as the tab control has no
        // window.
        TSftTabsDialog::SetupWindow();
        for (int i = 0; i < 2; ++i) {
            tabs->AddTab(i == 0 ? "First" : "Second");
            pages[i] = new MinutesPage(this, GetModule());
            tabs->SetTabPage(i, pages[i]);
        }
        tabs->AddTab("Empty");
        // Comes after the pages are bound, since activation looks up the page of tab 0 and makes
        // its window. The result is kept in a member because SetupWindow cannot return it.
        activated = ActivateTabs(0, tabs);
    }
    TSftTabs* tabs;
    MinutesPage* pages[2] = {};
    bool activated = false;
};

class TabbedDialog : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Installed before the dialog is made, so a message raised during creation is recorded
        // too.
        previous_ = vSetMessageBoxPresenter(&boxes_);
        dialog_ = std::make_unique<Tabbed>(&module_);
        ASSERT_TRUE(dialog_->Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog_));
    }
    void TearDown() override {
        // The dialog goes first, while the recording presenter is still in place to take a message
        // raised on closing.
        dialog_.reset();
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }

    TestModule module_;
    std::unique_ptr<Tabbed> dialog_;
    VRecordingMessageBoxPresenter boxes_;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(TabbedDialog, PagesAreMadeOnceWhenFirstShown) {
    Tabbed& d = *dialog_;
    ASSERT_TRUE(d.activated);
    // Activation made a window for tab 0 alone; the second page exists so far just as an object.
    EXPECT_EQ(d.pages[0]->WindowsMade(), 1);
    EXPECT_EQ(d.pages[1]->WindowsMade(), 0);
    EXPECT_FALSE(d.pages[1]->IsWindow());

    d.pages[0]->edit->SetText("10");
    ASSERT_TRUE(d.tabs->SelectAsUser(1));
    EXPECT_EQ(d.pages[1]->WindowsMade(), 1);
    d.pages[1]->edit->SetText("20");
    EXPECT_TRUE(owl::uitest::WaitUntilPainted(*d.pages[1]));
    // Leaving hides and disables the first page but keeps its window, which the count checked
    // further down confirms.
    EXPECT_FALSE(d.pages[0]->IsWindowVisible());
    EXPECT_FALSE(d.pages[0]->IsWindowEnabled());

    ASSERT_TRUE(d.tabs->SelectAsUser(0));
    // Still 1 after the return to tab 0: the hidden window was shown again, not made anew.
    EXPECT_EQ(d.pages[0]->WindowsMade(), 1);
    EXPECT_TRUE(d.pages[0]->IsWindowVisible());
    EXPECT_TRUE(d.pages[0]->IsWindowEnabled());

    // A tab without a page is shown and left without anything to do.
    ASSERT_TRUE(d.tabs->SelectAsUser(2));
    // Page 1 was left for tab 0 and is reached again by way of the empty tab, still with its first
    // window.
    ASSERT_TRUE(d.tabs->SelectAsUser(1));
    EXPECT_EQ(d.pages[1]->WindowsMade(), 1);
    EXPECT_EQ(d.tabs->GetTabPage(-1), d.pages[1]);
}

TEST_F(TabbedDialog, InvalidPageIsNotLeftAndKeepsTheEntry) {
    Tabbed& d = *dialog_;
    d.pages[0]->edit->SetText("75");
    // With 75 the page's CanClose fails, LeaveTabPage calls CancelChange, and SelectAsUser returns
    // false before changing the tab. That is why tab 0 stays current and page 1 has no window.
    EXPECT_FALSE(d.tabs->SelectAsUser(1));
    EXPECT_EQ(d.tabs->GetCurSel(), 0);
    EXPECT_EQ(d.pages[0]->edit->GetText(), "75");
    EXPECT_FALSE(d.pages[1]->IsWindow());
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Input value is not between 0 and 59");

    d.pages[0]->edit->SetText("45");
    EXPECT_TRUE(d.tabs->SelectAsUser(1));
    // The count is still the one box from the refusal, so leaving with 45 raised no message.
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(d.pages[0]->edit->GetText(), "45");
}

TEST_F(TabbedDialog, PageButtonsActOnTheDialog) {
    Tabbed& d = *dialog_;
    EXPECT_EQ(d.pages[0]->GetTabsDialog(), &d);
    d.SetSharedValue(7);
    EXPECT_EQ(d.pages[0]->GetSharedValue(), 7);
    // The page stores nothing itself: the value is written through to the dialog, where the next
    // line reads it.
    d.pages[0]->SetSharedValue(9);
    EXPECT_EQ(d.GetSharedValue(), 9);
    // The page passes Cancel on to the dialog as a command, so it is the dialog's window that has
    // to disappear.
    d.pages[0]->CmCancel();
    EXPECT_TRUE(owl::uitest::WaitUntil([&] { return !d.IsWindow(); }, "the dialog to close"));
}

}  // namespace
