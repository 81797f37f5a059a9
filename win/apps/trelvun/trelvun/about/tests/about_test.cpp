/*
 * Checks the About and licence boxes from the pure text and placement rules up to the pixels on
 * the screen. Tests of the modal functions queue a step first, because the call that follows
 * blocks until that step closes the box; the step copies what it sees into locals that are
 * compared afterwards. The other window tests create the dialog without running it, look at its
 * controls and destroy it themselves.
 */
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
        // Tests that create TDialogAbout directly bypass iExecuteAboutBox, which would otherwise
        // add the templates.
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
        // Pressing OK ends the modal loop and gives the IDOK expected below.
        dynamic_cast<TDialog&>(modal).PressButton(IDOK);
    });
    EXPECT_EQ(iExecuteAboutBox(nullptr), IDOK);
    std::string product, number;
    ProgramVersion()->GetProductVersion(product);
    ProgramVersion()->GetBuildNumber(number);
    // The closing blank means the program's own record is expected to have no private build.
    EXPECT_EQ(version, "Version " + product + " ");
    // The version is pinned here, so raising the program's version means changing this line too.
    EXPECT_EQ(product, "4.21");
    EXPECT_EQ(build, "Build " + number);
}

// Centred, two captions lower, then pushed back inside where it sticks out.
TEST(AboutBoxPlace, CentredLoweredByTwoCaptionsAndKeptInside) {
    struct Case {
        TRect own, within;
        TPoint at;
    } cases[] = {
        {TRect(0, 0, 200, 100), TRect(100, 50, 900, 650), TPoint(400, 300 + 2 * 20)},
        {TRect(0, 0, 200, 560), TRect(100, 50, 900, 650), TPoint(400, 90)},    // bottom edge on the main window's
        {TRect(0, 0, 1000, 700), TRect(100, 50, 900, 650), TPoint(100, 50)},  // larger: top left inside
    };
    // In the second case the top would be 50 + 20 + 40 = 110 and the bottom 670, which is 20 too
    // low, so the box moves up to 90. In the third the right and bottom limits first push the
    // corner to (-100, -50), then the left and top limits bring it back to (100, 50).
    for (const Case& c : cases) EXPECT_EQ(TDialogAbout::Place(c.own, c.within, 20), c.at);
}

TEST_F(AboutBox, OpensWhereItsRuleSays) {
    TDialogAbout about(nullptr, 0, "Orbelle");
    ASSERT_TRUE(about.Create());
    const TRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const TRect own = about.GetWindowRect();
    // Place uses only the size of its first rectangle, so the rectangle of a box already moved
    // gives the same answer. The screen is the right frame only while the test has no main window.
    EXPECT_EQ(own.TopLeft(), TDialogAbout::Place(own, screen, GetSystemMetrics(SM_CYCAPTION)));
    about.Destroy(IDCANCEL);
}

TEST_F(AboutBox, AModuleWithoutVersionKeepsTheTemplateTexts) {
    // This is a version object without a record. A null pointer in its place would select the
    // program's own version. The title is still set, since set-up does that before it looks at the
    // version.
    TDialogAbout about(nullptr, 0, "Other", std::make_unique<TProjectRCVersion>(nullptr));
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_TITLE), "Other");
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_VERSION), "Version");
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_BUILD), "Build %s");
    about.Destroy(IDCANCEL);
}

// A version record with a private build and without a build number: the
// version line names the private build, the build label keeps its template,
// the logos are there.
TEST_F(AboutBox, PrivateBuildIsNamedAndAMissingBuildNumberKeepsTheTemplate) {
    TVersionResource record;
    record.strings = {{"ProductName", "Orbelle"}, {"ProductVersion", "4.21"}, {"PrivateBuild", "B2"}};
    // The fixed data lets set-up go on past its early return, so the logos load although the build
    // number is missing.
    record.fixed = {4, 21, 0, 0};
    TDialogAbout about(nullptr, 0, "Orbelle", std::make_unique<TProjectRCVersion>(&record));
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_VERSION), "Version 4.21 - B2");
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_BUILD), "Build %s");
    // The template's text here is empty; the single blank shows that set-up got past the version
    // check.
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_BLANK), " ");
    EXPECT_NE(about.GetLogo(0), nullptr);
    EXPECT_NE(about.GetLogo(1), nullptr);
    about.Destroy(IDCANCEL);
}

// The licence file as it is, in a read-only box; an empty file gives an
// empty box; a missing one is said and opens nothing.
TEST_F(AboutBox, LicenseShowsTheWholeFileOrSaysItIsMissing) {
    testsupport::TempDir dir;
    for (const std::string text : {"Terms of use\nLine two\n", ""}) {
        SCOPED_TRACE(text);
        const auto path = dir / "LICENSE.TXT";
        // Binary mode keeps the line ends as written, and the temporary stream closes the file
        // before the dialog reads it.
        std::ofstream(path, std::ios::binary) << text;
        // A start value other than empty proves, for the empty file, that the step really ran.
        std::string shown = "<none>";
        bool readOnly = false;
        PushModalStep([&](TWindow& modal) {
            auto& license = dynamic_cast<TDialogLicense&>(modal);
            shown = license.Text()->GetText();
            // The flags are read from the wxWidgets control itself, so the test sees what the user
            // gets.
            auto* box = dynamic_cast<wxTextCtrl*>(license.Text()->GetHandle());
            readOnly = box && !box->IsEditable() && box->IsMultiLine();
            // Both passes would write the same picture file; only the one with text is worth
            // keeping.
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
        // The message is closed with IDOK, yet IDCANCEL is expected below: the result comes from
        // the missing file, not from the button.
        dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
    });
    EXPECT_EQ(iExecuteLicenseDialog(nullptr, (dir / "missing.txt").string()), IDCANCEL);
    EXPECT_EQ(shown, "The license file can not be found");
    EXPECT_EQ(caption, "Error");
}

}  // namespace

namespace {

// The box paints its two logos where they belong, its title in a larger bold
// blue and the build line at normal weight.
TEST_F(AboutBox, PaintsItsLogosAndTitleFonts) {
    TDialogAbout about(nullptr, 0, "Orbelle");
    ASSERT_TRUE(about.Create());
    about.ShowWindow(SW_SHOW);
    // The pixel comparison needs a finished paint, as the logos exist on the screen only once
    // Paint has drawn them.
    ASSERT_TRUE(uitest::WaitUntilPainted(about));
    const wxFont dialogFont = about.GetHandle()->GetFont();
    const wxWindow* title = about.GetDlgItem(IDC_ABOUT_TITLE);
    EXPECT_EQ(title->GetForegroundColour(), wxColour(0, 0, 255));
    EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(title->GetFont().GetPixelSize().GetHeight(), std::abs(dialogFont.GetPixelSize().GetHeight()) + 9);
    EXPECT_EQ(about.GetDlgItem(IDC_ABOUT_BUILD)->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    const std::string shot = uitest::ScreenshotPath("about-logos.png");
    ASSERT_TRUE(uitest::Screenshot(about, shot));
    // The saved picture is loaded again so that its pixels can be read in the same way as the
    // logo's.
    std::unique_ptr<TDib> image = TDib::Load(shot);
    ASSERT_TRUE(image);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TDib* logo = about.GetLogo(i);
        ASSERT_NE(logo, nullptr);
        const TPoint at = TDialogAbout::LogoPlace(i);
        // The middle of each logo on the screen is the logo's own middle pixel.
        const int x = logo->Width() / 2, y = logo->Height() / 2;
        // The logo's place is added on the picture's side only. This holds as long as the
        // picture's origin is the corner from which the box paints.
        EXPECT_EQ(image->GetPixel(at.x + x, at.y + y), logo->GetPixel(x, y));
    }
    about.Destroy(IDCANCEL);
}

}  // namespace
