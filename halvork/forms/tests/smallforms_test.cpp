// The About box, looked at.

#include <gtest/gtest.h>

#include "halvork/forms/formabout.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

class SmallForms : public owl::uitest::GuiTest {};

TEST_F(SmallForms, AboutBoxShowsItsTextsAndClosesWithItsButton)
{
    halvork::TFormAbout about;
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(about));
        EXPECT_EQ(about.GetDlgItemText(402), "Version 9.3.1");
        EXPECT_TRUE(owl::uitest::Screenshot(about, owl::uitest::ScreenshotPath("halvork-about.png")));
        EXPECT_EQ(owl::uitest::CutLabels(about), std::vector<std::string>{});
        about.Button1().Click();
    });
    EXPECT_EQ(about.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
