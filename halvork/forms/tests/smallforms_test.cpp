// The About box, looked at; the name of a downloaded configuration: no
// blank can be typed, Enter accepts like Ok, and a name the groups file
// cannot keep is refused.

#include <gtest/gtest.h>

#include "halvork/forms/formabout.h"
#include "halvork/forms/namedialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

class SmallForms : public owl::uitest::GuiTest {};

TEST_F(SmallForms, AboutBoxShowsItsTextsAndClosesWithItsButton)
{
    halvork::TFormAbout about;
    // Runs inside ShowModal below; the button click at its end is what lets that call return.
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(about));
        EXPECT_EQ(about.GetDlgItemText(402), "Version 9.3.1");
        EXPECT_TRUE(owl::uitest::Screenshot(about, owl::uitest::ScreenshotPath("halvork-about.png")));
        EXPECT_EQ(owl::uitest::CutLabels(about), std::vector<std::string>{});
        about.Button1().Click();
    });
    // The button closes the box with the cancel result, not with mrOk.
    EXPECT_EQ(about.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(SmallForms, NameDialogTakesNoBlankAndAcceptsWithEnter)
{
    // The dialog's check on a name: an empty result accepts it, and other text refuses it and is
    // shown in a message box.
    const auto refusal = [](const std::string& name) {
        return name.empty() ? std::string("empty") : name == "Taken" ? std::string("taken") : std::string();
    };
    std::string name = "Configuration3";
    halvork::TFormDownloadedConfigurationName dialog(name, refusal);
    std::vector<std::string> refusals;
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(dialog));
        auto& edit = dialog.EditDownloadedConfigName();
        // "Configuration3" has 14 characters, so position 14 is just behind the last one.
        EXPECT_EQ(edit.SelStart(), 14) << "caret after the text";
        EXPECT_TRUE(owl::uitest::Screenshot(dialog, owl::uitest::ScreenshotPath("halvork-name.png")));
        EXPECT_EQ(owl::uitest::CutLabels(dialog), std::vector<std::string>{});
        edit.Type(' ');
        EXPECT_EQ(edit.Text(), "Configuration3");
        // Position 3 lies behind "Con", so the typed letter lands in the middle of the text. This
        // shows that the edit drops the blank above but still takes ordinary characters.
        edit.SetSelStart(3);
        edit.Type('x');
        EXPECT_EQ(edit.Text(), "Conxfiguration3");
        // Refused names keep the dialog open.
        for (const char* text : {"", "Taken"}) {
            edit.SetText(text);
            // Queued from inside the running step, because the click on Ok opens a second modal
            // window over the dialog. Once that box is answered the click returns and the loop can
            // try the next name.
            owl::PushModalStep([&](owl::TWindow& box) {
                refusals.push_back(box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT));
                dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
            });
            dialog.ButtonOk().Click();
        }
        edit.SetText("Base7");
        // Character 13 is the carriage return that the Enter key sends. "Base7" passes the check,
        // so the dialog closes and writes the name back to the caller's string.
        edit.Type(13);
    });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);
    EXPECT_EQ(name, "Base7");
    EXPECT_EQ(refusals, (std::vector<std::string>{"empty", "taken"}));

    std::string kept = "Kept";
    halvork::TFormDownloadedConfigurationName cancelled(kept, refusal);
    owl::PushModalStep([&](owl::TWindow&) {
        // "Other" would pass the check, so only the Cancel can be the reason that the caller's
        // string stays unchanged.
        cancelled.EditDownloadedConfigName().SetText("Other");
        cancelled.ButtonCancel().Click();
    });
    EXPECT_EQ(cancelled.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(kept, "Kept");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
