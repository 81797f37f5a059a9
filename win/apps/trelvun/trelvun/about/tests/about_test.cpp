#include "win/apps/trelvun/trelvun/about/about.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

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
        const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
        const auto folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(uitest::Screenshot(modal, (folder / "about.png").string()));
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

}  // namespace
