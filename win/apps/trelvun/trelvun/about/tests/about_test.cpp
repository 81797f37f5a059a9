#include "win/apps/trelvun/trelvun/about/about.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

class AboutBox : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        vAddAboutDialogResources(owl::ProgramModule());
    }
};

TEST(AboutVersionText, PrivateBuildOrOneBlank) {
    EXPECT_EQ(sAboutVersionText("Version", "4.21", "B2"), "Version 4.21 - B2");
    EXPECT_EQ(sAboutVersionText("Version", "4.21", ""), "Version 4.21 ");
}

TEST_F(AboutBox, ShowsTheVersionOfTheBuild) {
    std::string version, build;
    PushModalStep([&](TWindow& modal) {
        version = modal.GetDlgItemText(IDC_ABOUT_VERSION);
        build = modal.GetDlgItemText(IDC_ABOUT_BUILD);
        EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("about.png")));
        dynamic_cast<TDialog&>(modal).PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteAboutBox(nullptr), IDOK);
    std::string product, number;
    ProgramVersion()->GetProductVersion(product);
    ProgramVersion()->GetBuildNumber(number);
    EXPECT_EQ(version, "Version " + product + " ");
    EXPECT_EQ(product, "4.21");
    EXPECT_EQ(build, "Build " + number);
}

TEST_F(AboutBox, AModuleWithoutVersionKeepsTheTemplateTexts) {
    TDialogAbout about(nullptr, 0, "Other", std::make_unique<TProjectRCVersion>(nullptr));
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_TITLE), "Other");
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_VERSION), "Version");
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_BUILD), "Build %s");
    about.Destroy(IDCANCEL);
}

// The licence file as it is, in a read-only box; an empty file gives an
// empty box; a missing one is said and opens nothing.
TEST_F(AboutBox, LicenseShowsTheWholeFileOrSaysItIsMissing) {
    testsupport::TempDir dir;
    for (const std::string text : {"Terms of use\nLine two\n", ""}) {
        SCOPED_TRACE(text);
        const auto path = dir / "LICENSE.TXT";
        std::ofstream(path, std::ios::binary) << text;
        std::string shown = "<none>";
        bool readOnly = false;
        PushModalStep([&](TWindow& modal) {
            auto& license = dynamic_cast<TDialogLicense&>(modal);
            shown = license.Text()->GetText();
            auto* box = dynamic_cast<wxTextCtrl*>(license.Text()->GetHandle());
            readOnly = box && !box->IsEditable() && box->IsMultiLine();
            if (!text.empty()) {
                EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("license.png")));
            }
            license.PressButton(IDOK);
        });
        EXPECT_EQ(iExecuteLicenseDialog(nullptr, path.string()), IDOK);
        EXPECT_EQ(shown, text);
        EXPECT_TRUE(readOnly);
    }
    std::string shown, caption;
    PushModalStep([&](TWindow& box) {
        shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        caption = box.GetCaption();
        dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
    });
    EXPECT_EQ(iExecuteLicenseDialog(nullptr, (dir / "missing.txt").string()), IDCANCEL);
    EXPECT_EQ(shown, "The license file can not be found");
    EXPECT_EQ(caption, "Error");
}

}  // namespace
