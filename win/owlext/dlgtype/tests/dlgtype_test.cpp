/*
 * Runs the question dialogs modally and checks the ids they return, the texts they show and the
 * state of the check box. Execute does not return until the dialog closes, so each test queues a
 * step beforehand that acts on the open dialog and presses a button.
 */
#include "win/owlext/dlgtype/dlgtype.h"

#include <functional>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

class QuestionTest : public uitest::GuiTest {};

// Clicks a check box as the user does: its state changes, then its notification goes out.
void ClickCheck(TWindow& dlg, int id) {
    auto* box = dynamic_cast<wxCheckBox*>(dlg.GetDlgItem(id));
    ASSERT_NE(box, nullptr);
    // SetValue sends no event of its own in wxWidgets, so the notification has to follow
    // separately.
    box->SetValue(!box->GetValue());
    NotifyParent(box, BN_CLICKED);
}

TEST_F(QuestionTest, EachButtonClosesWithItsId) {
    // Captures the button by value, as the step runs later, inside Execute.
    auto yesToAll = [&](int press) {
        PushModalStep([press](TWindow& w) { dynamic_cast<TDialog&>(w).PressButton(press); });
        PYesToAllDlg dlg(nullptr, "Overwrite site North?", "Import");
        return dlg.Execute();
    };
    auto noToAll = [&](int press) {
        PushModalStep([press](TWindow& w) { dynamic_cast<TDialog&>(w).PressButton(press); });
        PNoToAllDlg dlg(nullptr, "Overwrite site North?", "Import");
        return dlg.Execute();
    };
    EXPECT_EQ(yesToAll(IDYES), IDYES);
    EXPECT_EQ(yesToAll(IDNO), IDNO);
    EXPECT_EQ(yesToAll(IDYESTOALL), IDYESTOALL);
    EXPECT_EQ(noToAll(IDNOTOALL), IDNOTOALL);
    // The template has no Cancel button, yet cancelling must still end the dialog with its own id.
    EXPECT_EQ(noToAll(IDCANCEL), IDCANCEL);
}

TEST_F(QuestionTest, ShowsTextCaptionAndWarningIconNullsAsEmpty) {
    // Starting from "?" shows that the empty strings were really read from the dialog.
    std::string text = "?", caption = "?";
    bool icon = false;
    PushModalStep([&](TWindow& w) {
        text = w.GetDlgItemText(IDC_QUESTION_TEXT);
        caption = w.GetWindowText();
        auto* bmp = dynamic_cast<wxStaticBitmap*>(w.GetDlgItem(IDC_QUESTION_ICON));
        icon = bmp && bmp->GetBitmap().IsOk();
        dynamic_cast<TDialog&>(w).PressButton(IDNO);
    });
    PYesToAllDlg dlg(nullptr, nullptr, nullptr);
    EXPECT_EQ(dlg.Execute(), IDNO);
    EXPECT_EQ(text, "");
    EXPECT_EQ(caption, "");
    EXPECT_TRUE(icon);
}

TEST_F(QuestionTest, TheCheckBoxStateIsReadAfterwards) {
    auto run = [](int clicks, std::string* label) {
        PushModalStep([clicks, label](TWindow& w) {
            *label = w.GetDlgItemText(IDC_QUESTION_CHECK);
            for (int i = 0; i < clicks; ++i)
                ClickCheck(w, IDC_QUESTION_CHECK);
            dynamic_cast<TDialog&>(w).PressButton(IDOK);
        });
        POkCheckDlg dlg(nullptr, "The almanac is 40 days old.", "Almanac", "Do not warn again");
        EXPECT_EQ(dlg.Execute(), IDOK);
        // Read after Execute has returned, so the state must have been kept in the object.
        return dlg.IsChecked();
    };
    std::string label;
    EXPECT_FALSE(run(0, &label));
    EXPECT_EQ(label, "Do not warn again");
    EXPECT_TRUE(run(1, &label));
    // Two clicks cancel out, so the state has to follow the box and not merely record that it was
    // clicked.
    EXPECT_FALSE(run(2, &label)) << "checked and unchecked again";
}

}  // namespace
