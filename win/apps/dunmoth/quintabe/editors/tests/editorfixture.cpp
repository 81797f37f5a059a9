/*
 * Gives each editor test its own store, with the registry file in a temporary folder, and records
 * message boxes instead of showing them. SetUp puts the recording presenter in and TearDown puts
 * the previous one back before the base class cleans up.
 */
#include "win/apps/dunmoth/quintabe/editors/tests/editorfixture.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "platform/ui/module.h"
#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"
#include "win/apps/dunmoth/quintabe/editors/scheddlg.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/tests/testserver.h"

void EditorTest::SetUp() {
    GuiTest::SetUp();
    server_ = quintabetest::MakeServer(root_);
    store_ = std::make_unique<VQuintabeGroupHelper>(server_.get(), registry_);
    vAddLogGroupDialogResources(owl::ProgramModule());
    vAddScheduleDialogResources(owl::ProgramModule());
    previous_ = vSetMessageBoxPresenter(&boxes_);
}

void EditorTest::TearDown() {
    vSetMessageBoxPresenter(previous_);
    GuiTest::TearDown();
}

void EditorTest::SetConfigType(int type) { vWriteConfigType(registry_, type); }

std::vector<std::string> EditorTest::TakeMessages() {
    std::vector<std::string> texts;
    // seen_ marks how far earlier calls have read. The boxes themselves stay, so a test can still
    // look at a caption after taking the texts.
    for (; seen_ < boxes_.Boxes().size(); ++seen_)
        texts.push_back(boxes_.Boxes()[seen_].text);
    return texts;
}

void EditorTest::Shot(owl::TWindow& w, const std::string& name) {
    EXPECT_TRUE(owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath(name))) << name;
}

void EditorTest::Click(owl::TWindow& dialog, int id) {
    owl::HWND control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    // SetValue sends no click event, so the parent is told separately, after the new state is in
    // place.
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        radio->SetValue(true);
    else if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(!box->GetValue());
    owl::NotifyParent(control, owl::BN_CLICKED);
}
