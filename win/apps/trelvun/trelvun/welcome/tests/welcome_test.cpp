/*
 * Runs the welcome dialog through scripted steps and checks the returned choice, the stored
 * start-up flag, the texts and the pictures. A test pushes its step before it runs the dialog,
 * because the run blocks until the dialog ends. The step acts inside the open dialog, copies what
 * it sees into locals and closes the dialog; the checks after the run look at those locals, the
 * result and the stored value. The fixture points the settings folder at a temporary one, so that
 * no test sees a flag left by another.
 */
#include "win/apps/trelvun/trelvun/welcome/welcome.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/os/tests/scoped_env.h"
#include <wx/button.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"
#include "win/apps/trelvun/trelvun/pictures/pictures.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

class Welcome : public uitest::GuiTest {
protected:
    // Puts back the settings folder the test runner gave.
    ostest::ScopedEnv env_;
    void SetUp() override {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", dir.path().c_str());
        // iRunWelcomeDialog adds a missing template itself, but a test that builds PWelcomeDlg
        // directly depends on this call.
        vAddWelcomeDialogResources(owl::ProgramModule());
    }
    void TearDown() override {
        GuiTest::TearDown();
    }
    static void Click(TWindow& modal, int id) { dynamic_cast<TDialog&>(modal).PressButton(id); }
    // Reads the raw value instead of going through VStartupFlags, so the tests can tell a flag
    // never written (empty) from one stored as on.
    std::optional<uint32_t> Stored() {
        const auto value = os::UserRegistry().GetValue(kProgramRegistryKey, "Welcome");
        return value ? value->AsDWord() : std::nullopt;
    }

    testsupport::TempDir dir;
};

TEST_F(Welcome, EachButtonGivesItsChoice) {
    for (int id : {IDC_WELCOME_NEW, IDC_WELCOME_OPEN, IDC_WELCOME_REOPEN, IDC_WELCOME_NONE}) {
        PushModalStep([id](TWindow& modal) { Click(modal, id); });
        // The choices are spelled out as plain numbers, so renumbering the dialog's enum fails
        // here.
        const int expected = id == IDC_WELCOME_NEW ? 1 : id == IDC_WELCOME_OPEN ? 2 : id == IDC_WELCOME_REOPEN ? 3 : 4;
        // A project name is passed in every run because Re-open is disabled without one.
        EXPECT_EQ(iRunWelcomeDialog(nullptr, "survey"), expected) << id;
    }
    EXPECT_EQ(Stored(), 1u) << "on until the user turns it off";
}

TEST_F(Welcome, WithoutARecentProjectReopenIsOff) {
    // Each local starts as the opposite of what is expected, so the test also fails if the step
    // never runs.
    bool reopenEnabled = true, labelShown = true, boxChecked = false;
    PushModalStep([&](TWindow& modal) {
        reopenEnabled = modal.ChildWithId(IDC_WELCOME_REOPEN)->IsWindowEnabled();
        labelShown = modal.ChildWithId(IDC_WELCOME_REOPEN_LABEL)->IsWindowVisible();
        boxChecked = dynamic_cast<TCheckBox*>(modal.ChildWithId(IDC_WELCOME_SHOW))->GetCheck() == TCheckBox::BF_CHECKED;
        EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("welcome.png")));
        Click(modal, IDC_WELCOME_NEW);
    });
    EXPECT_EQ(iRunWelcomeDialog(nullptr, ""), PWelcomeDlg::kNewProject);
    EXPECT_FALSE(reopenEnabled);
    EXPECT_FALSE(labelShown);
    EXPECT_TRUE(boxChecked) << "a flag never written counts as on";
}

TEST_F(Welcome, TurnedOffItIsStoredAndNotShownAgain) {
    PushModalStep([](TWindow& modal) {
        // Unchecking alone changes only the control. The dialog takes over the box's state in
        // CmShowAtStartup, so the command has to follow.
        dynamic_cast<TCheckBox*>(modal.ChildWithId(IDC_WELCOME_SHOW))->Uncheck();
        Click(modal, IDC_WELCOME_SHOW);
        Click(modal, IDC_WELCOME_NONE);
    });
    EXPECT_EQ(iRunWelcomeDialog(nullptr, "survey"), PWelcomeDlg::kNoProject);
    EXPECT_EQ(Stored(), 0u);
    // No step is pushed for the second run. It must return before Execute, which an unchanged
    // count of unscripted modals proves.
    const int unscripted = UnscriptedModalCount();
    EXPECT_EQ(iRunWelcomeDialog(nullptr, "survey"), PWelcomeDlg::kNoChoice);
    EXPECT_EQ(UnscriptedModalCount(), unscripted) << "no dialog was opened";
}

TEST_F(Welcome, ClosedWithoutAChoiceStillStoresTheBox) {
    PushModalStep([](TWindow& modal) {
        dynamic_cast<TCheckBox*>(modal.ChildWithId(IDC_WELCOME_SHOW))->Uncheck();
        Click(modal, IDC_WELCOME_SHOW);
        // Cancelling bypasses Choose, so the choice stays 0 while the destructor still stores the
        // box.
        dynamic_cast<TDialog&>(modal).CmCancel();
    });
    EXPECT_EQ(iRunWelcomeDialog(nullptr, "survey"), PWelcomeDlg::kNoChoice);
    EXPECT_EQ(Stored(), 0u);
}

TEST_F(Welcome, TheRecentProjectNameIsShownAndBounded) {
    PWelcomeDlg dialog(nullptr);
    // One character past the limit would do; 400 are cut to the first 299.
    dialog.SetProjectName(std::string(400, 'p'));
    EXPECT_EQ(dialog.GetProjectName().size(), 299u);
    dialog.SetProjectName("Alps 2026");
    std::string label;
    PushModalStep([&](TWindow& modal) {
        label = modal.GetDlgItemText(IDC_WELCOME_REOPEN_LABEL);
        Click(modal, IDC_WELCOME_REOPEN);
    });
    // The dialog is executed directly, so the choice is read from the object, which outlives its
    // window.
    dialog.Execute();
    EXPECT_EQ(label, "Re-open project <Alps 2026>");
    EXPECT_EQ(dialog.GetChoice(), PWelcomeDlg::kReopenProject);
}

// The labels beside the buttons, with the letter the last one underlines.
TEST_F(Welcome, LabelsShowTheirTexts) {
    std::vector<std::string> labels;
    PushModalStep([&](TWindow& modal) {
        // Walks the native children, so the texts come in the template's order. The labels keep
        // their "&", and the check box is left out because it is not a wxStaticText.
        for (wxWindow* child : modal.GetHandle()->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && !text->GetLabel().empty())
                labels.push_back(text->GetLabel().utf8_string());
        Click(modal, IDC_WELCOME_NONE);
    });
    EXPECT_EQ(iRunWelcomeDialog(nullptr, "survey"), PWelcomeDlg::kNoProject);
    EXPECT_EQ(labels, (std::vector<std::string>{"Please select one of the following options :", "Create a new project",
                                                "Open an existing project", "Re-open project <survey>",
                                                "Open &without a project"}));
}

}  // namespace

namespace {

// Compares colours pixel by pixel with the program's own picture; a missing bitmap or picture
// counts as different.
bool SamePicture(const wxBitmap& shown, int id) {
    std::unique_ptr<TDib> want = ProgramPicture(id);
    if (!shown.IsOk() || !want) return false;
    const wxImage got = shown.ConvertToImage();
    // Sizes must agree first, or GetPixel could be asked for a point outside the wanted picture.
    if (got.GetWidth() != want->Width() || got.GetHeight() != want->Height()) return false;
    for (int y = 0; y < got.GetHeight(); ++y)
        for (int x = 0; x < got.GetWidth(); ++x)
            if (TColor(got.GetRed(x, y), got.GetGreen(x, y), got.GetBlue(x, y)) != want->GetPixel(x, y)) return false;
    return true;
}

// Each choice's button shows its picture; re-open has its own for when it is off.
TEST_F(Welcome, ButtonsShowTheirPictures) {
    // Collects the failing buttons instead of stopping at the first, so that one run names them
    // all.
    std::vector<std::string> wrong;
    PushModalStep([&](TWindow& modal) {
        const struct {
            int button, picture;
        } buttons[] = {{IDC_WELCOME_NEW, IDB_WELCOME_NEW},
                       {IDC_WELCOME_OPEN, IDB_WELCOME_OPEN},
                       {IDC_WELCOME_REOPEN, IDB_WELCOME_REOPEN},
                       {IDC_WELCOME_NONE, IDB_WELCOME_NONE}};
        for (const auto& b : buttons) {
            auto* button = dynamic_cast<wxButton*>(modal.GetDlgItem(b.button));
            if (!button || !SamePicture(button->GetBitmap(), b.picture)) wrong.push_back(std::to_string(b.button));
        }
        auto* reopen = dynamic_cast<wxButton*>(modal.GetDlgItem(IDC_WELCOME_REOPEN));
        // The disabled picture is set even though the project name keeps the button enabled in
        // this run.
        if (!reopen || !SamePicture(reopen->GetBitmapDisabled(), IDB_WELCOME_REOPEN_OFF)) wrong.push_back("disabled");
        EXPECT_TRUE(uitest::Screenshot(modal, uitest::ScreenshotPath("welcome-pictures.png")));
        Click(modal, IDC_WELCOME_NONE);
    });
    EXPECT_EQ(iRunWelcomeDialog(nullptr, "survey"), PWelcomeDlg::kNoProject);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
