/*
 * Exercises the combo boxes, the two edits and the pop-up menu against real windows built from an
 * in-memory module. The Combo fixture creates one form per test and gives its mask box a range of
 * 1 to 25 plus two list entries outside that range. Errors are counted in errors_ instead of
 * shown, so a test can tell how often the user would have been told. Focus changes are mostly
 * simulated by calling EvKillFocus directly; their effects arrive through posted messages, so the
 * tests wait for them.
 */
#include "win/owlext/combo/combo.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/module.h"
#include "platform/ui/refocus.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/combo/notifyedit.h"
#include "win/owlext/combo/popmenu.h"
#include "win/owlext/combo/vedit.h"

namespace {

using owl::TControlKind;
constexpr int IDD_FORM = 7400, IDC_MASK = 101, IDC_KIND = 102, IDC_NAME = 103, IDM_CONTEXT = 7401;

class Module : public owl::TModule {
public:
    Module() : owl::TModule("combo test") {
        AddDialog(IDD_FORM, owl::TDialogRes{"Parameters", 200, 90, false, {
                                                {TControlKind::ComboBox, IDC_MASK, "", 6, 6, 60, 14},
                                                {TControlKind::ComboList, IDC_KIND, "", 80, 6, 80, 14},
                                                {TControlKind::Edit, IDC_NAME, "", 6, 30, 100, 13},
                                                {TControlKind::DefButton, owl::IDOK, "OK", 90, 70, 50, 14},
                                                {TControlKind::Button, owl::IDCANCEL, "Cancel", 145, 70, 50, 14},
                                            }});
        // Position 0 is an empty pop-up; position 1, "Time", has four items counting the
        // separator.
        AddMenu(IDM_CONTEXT, owl::TMenuRes{{{"&View", 0, {}},
                                            {"Time", 0, {{"UTC Time", 1400, {}}, {"", 0, {}}, {"GPS Time", 1410, {}},
                                                         {"Local Time", 1420, {}}}}}});
    }
};

// A range whose messages are counted instead of shown.
class CountedRange : public owl::TRangeValidator {
public:
    CountedRange(long lo, long hi, int& errors) : owl::TRangeValidator(lo, hi), errors_(errors) {}
    void Error(owl::TWindow*) override { ++errors_; }

private:
    // Held by reference, so the counter must outlive the validator.
    int& errors_;
};

class Form : public owl::TDialog {
public:
    explicit Form(owl::TModule* module) : owl::TDialog(nullptr, IDD_FORM, module) {
        // Each control attaches to the form by its id in the dialog template, and passing this as
        // parent leaves its deletion to the form.
        mask = new VComboBoxEdit(this, IDC_MASK);
        kind = new VComboBoxExt(this, IDC_KIND);
        name = new VEdit(this, IDC_NAME);
    }
    VComboBoxEdit* mask;
    VComboBoxExt* kind;
    VEdit* name;
};

class Combo : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        form_ = std::make_unique<Form>(&module_);
        ASSERT_TRUE(form_->Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*form_));
        form_->mask->SetValidator(new CountedRange(1, 25, errors_));
        // Neither entry fits the range: 30 is too large and "All" is no number. They can pass only
        // by being in the list.
        for (const char* entry : {"30", "All"})
            form_->mask->AddString(entry);
    }
    void TearDown() override {
        // The pending refocus is global and would carry over into the next test. The form then
        // goes while errors_ still exists, because its validators refer to it.
        owl::SetPendingRefocus(nullptr);
        form_.reset();
        GuiTest::TearDown();
    }

    Module module_;
    std::unique_ptr<Form> form_;
    int errors_ = 0;
};

TEST_F(Combo, ListEntriesPassTheFinishedTextCheck) {
    int unused = 0;
    CountedRange range(1, 25, unused);
    VComboBoxValidator check(form_->mask);
    check.Wrap(&range);
    struct Case {
        const char* text;
        bool typing;  // accepted while typed
        bool finished;
    };
    // The columns differ where typing and finishing follow different rules. "26" has only digits,
    // so it may be typed, but it is above 25 and not listed. "30" is also above 25 but is a list
    // entry. "All" passes only when finished, and "all" shows that the list lookup ignores case.
    // The empty text may be typed through but is not a finished value.
    const Case cases[] = {
        {"7", true, true},   {"a", false, false}, {"26", true, false}, {"All", false, true},
        {"all", false, true}, {"30", true, true},  {"", true, false},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(check.IsValidInput(text, false), c.typing) << c.text;
        EXPECT_EQ(check.IsValid(c.text), c.finished) << c.text;
    }
    // Without a call to Wrap there is no inner validator, and every text passes.
    VComboBoxValidator bare(form_->mask);
    EXPECT_TRUE(bare.IsValid("anything"));
}

TEST_F(Combo, TextIsCheckedWhenTheFocusLeavesExceptTowardsOkOrCancel) {
    VComboBoxEdit& mask = *form_->mask;
    mask.SetText("26");
    EXPECT_FALSE(mask.IsValid(false));

    // These two come first because a pending refocus would suppress later checks and hide a wrong
    // result.
    mask.EvKillFocus(form_->GetDlgItem(owl::IDCANCEL));
    mask.EvKillFocus(form_->GetDlgItem(owl::IDOK));
    EXPECT_EQ(owl::PendingRefocus(), nullptr);

    mask.EvKillFocus(form_->GetDlgItem(IDC_NAME));
    EXPECT_EQ(owl::PendingRefocus(), &mask);
    // The posted message travels to the form and back to the box, whose DefaultProcessing clears
    // the mark and then reports the error.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return errors_ == 1; }, "the range message"));
    EXPECT_EQ(owl::PendingRefocus(), nullptr);
    EXPECT_EQ(mask.GetText(), "26");  // the entry is kept for the user to mend

    // OK refuses the dialog while the text is wrong, and accepts a list entry.
    EXPECT_FALSE(mask.CanClose());
    // CanClose reports at once through IsValid(true), which raises the count from 1 to 2; the two
    // accepted texts below leave it there.
    EXPECT_EQ(errors_, 2);
    mask.SetText("All");
    EXPECT_TRUE(mask.CanClose());
    mask.SetText("7");
    EXPECT_TRUE(mask.CanClose());
    EXPECT_EQ(errors_, 2);
}

TEST_F(Combo, TypedCharactersTheValidatorRefusesAreDropped) {
    VComboBoxEdit& mask = *form_->mask;
    mask.SetText("");
    form_->GetHandle()->Raise();
    mask.SetFocus();
    // The simulated keys go to whichever window has the focus, so typing must wait until the box
    // really has it.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return wxWindow::FindFocus() == mask.GetHandle(); }, "the focus"));
    wxUIActionSimulator keys;
    // The letter a is refused on the empty text, 1 is taken, b would make "1b" and is refused, and
    // 2 completes "12".
    keys.Text("a1b2");
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return mask.GetText() == "12"; }, "the digits typed"));
}

TEST_F(Combo, EditLosingTheFocusWhileInvalidIsSentBack) {
    VEdit& name = *form_->name;
    // The text 12 lies above this range's upper limit of 9, so only the target of the focus
    // decides whether the check starts.
    name.SetValidator(new CountedRange(0, 9, errors_));
    name.SetText("12");
    name.EvKillFocus(form_->GetDlgItem(owl::IDCANCEL));
    EXPECT_EQ(owl::PendingRefocus(), nullptr);
    name.EvKillFocus(form_->GetDlgItem(IDC_MASK));
    EXPECT_EQ(owl::PendingRefocus(), &name);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return errors_ == 1; }, "the edit's message"));
    EXPECT_EQ(owl::PendingRefocus(), nullptr);
}

// Each typed character and each focus loss tells the parent, unless that
// notice is switched off.
TEST_F(Combo, NotifyEditTellsItsParentAtEachCharacterAndFocusLoss) {
    class Notices : public owl::TDialog {
    public:
        explicit Notices(owl::TModule* module) : owl::TDialog(nullptr, IDD_FORM, module) {
            edit = new PNotifyEdit(this, IDC_NAME);
        }
        owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override {
            // The handle in p2 identifies the sender, so only notices from this edit are counted.
            if (msg == owl::WM_CHILDINVALID && reinterpret_cast<owl::HWND>(p2) == edit->GetHandle()) ++count;
            return owl::TDialog::DefaultProcessing(msg, p1, p2);
        }
        PNotifyEdit* edit;
        int count = 0;
    };
    Notices dialog(&module_);
    ASSERT_TRUE(dialog.Create());
    PNotifyEdit& edit = *dialog.edit;
    EXPECT_TRUE(edit.notifyOnChar);
    EXPECT_TRUE(edit.notifyOnKillFocus);
    edit.EvChar('a');
    edit.EvKillFocus(dialog.GetDlgItem(owl::IDOK));
    // One character and one focus loss make two notices.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return dialog.count == 2; }, "two notices"));
    edit.notifyOnChar = false;
    edit.notifyOnKillFocus = false;
    edit.EvChar('b');
    edit.EvKillFocus(dialog.GetDlgItem(owl::IDOK));
    // Absence cannot be waited for, so the queue is given its turn before the count is compared
    // again.
    owl::uitest::Drain();
    EXPECT_EQ(dialog.count, 2);
}

TEST_F(Combo, TransferCarriesDataValuesAndTheSelection) {
    VComboBoxExt& kind = *form_->kind;
    TComboBoxData data;
    data.AddStringItem("Point", 3);
    data.AddStringItem("Control Points", 1);
    // Finds the second entry and sets SelIndex to 1.
    data.SelectString("Control Points");
    EXPECT_EQ(kind.Transfer(&data, owl::tdSetData), sizeof(TComboBoxData));
    EXPECT_EQ(kind.GetCount(), 2);
    EXPECT_EQ(kind.GetSelIndex(), 1);
    EXPECT_EQ(kind.GetItemData(0), 3u);

    TComboBoxData out;
    // The stale entry must vanish, which shows that reading clears the record first.
    out.AddStringItem("stale", 9);
    kind.Transfer(&out, owl::tdGetData);
    EXPECT_EQ(out.Strings, (std::vector<std::string>{"Point", "Control Points"}));
    EXPECT_EQ(out.ItemDatas, (std::vector<uintptr_t>{3, 1}));
    EXPECT_EQ(out.Selection, "Control Points");
    EXPECT_EQ(out.SelIndex, 1);

    // No data values: the items carry 0. An editable box with no list entry
    // chosen gives the typed text.
    VComboBoxEdit& mask = *form_->mask;
    TComboBoxData plain;
    // Filling Strings directly leaves ItemDatas empty, which Transfer accepts. No entry equals
    // "7", so SelIndex is -1 and the text stands alone.
    plain.Strings = {"5", "10", "15"};
    plain.SelectString("7");
    mask.Transfer(&plain, owl::tdSetData);
    EXPECT_EQ(mask.GetItemData(2), 0u);
    EXPECT_EQ(mask.GetSelIndex(), -1);
    EXPECT_EQ(mask.GetText(), "7");
    // The record still holds index 1 from the earlier read; it must come back as -1.
    mask.Transfer(&out, owl::tdGetData);
    EXPECT_EQ(out.Selection, "7");
    EXPECT_EQ(out.SelIndex, -1);

    TComboBoxData uneven;
    uneven.Strings = {"a", "b"};
    // One data value for two strings fails the size check, which runs before the list is cleared.
    uneven.ItemDatas = {1};
    EXPECT_THROW(kind.Transfer(&uneven, owl::tdSetData), VXAssert);
    EXPECT_EQ(kind.GetCount(), 2);  // the refused record changed nothing
    EXPECT_THROW(kind.Transfer(nullptr, owl::tdGetData), VXInvalidPtr);
    EXPECT_TRUE(owl::uitest::Screenshot(*form_, owl::uitest::ScreenshotPath("combo-boxes.png")));
}

TEST_F(Combo, DropDownListHasNoTextToCheck) {
    // The false argument makes a list without a text field. IsValid then answers false, yet
    // CanClose does not ask it, so no error is counted.
    VComboBoxEdit list(form_.get(), 900, 0, 0, 80, 30, false);
    ASSERT_TRUE(list.Create());
    list.SetValidator(new CountedRange(1, 25, errors_));
    EXPECT_FALSE(list.IsValid(false));
    EXPECT_TRUE(list.CanClose());
    EXPECT_EQ(errors_, 0);
}

TEST(PopupMenu, TakesOnePopupOfTheResourceAndKeepsTheOwnersChanges) {
    Module module;
    VPopupMenu menu(IDM_CONTEXT, 1, &module);
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    menu.CheckMenuItem(1410, true);
    menu.EnableMenuItem(1420, false);
    // Renaming must not undo the graying made just before, as the checks below confirm.
    menu.ModifyMenu(1420, menu.GetMenuString(1420) + " (2:0)");
    EXPECT_TRUE(menu.IsChecked(1410));
    EXPECT_FALSE(menu.IsChecked(1400));
    EXPECT_FALSE(menu.IsEnabled(1420));
    EXPECT_EQ(menu.GetMenuString(1420), "Local Time (2:0)");
    // The resource has positions 0 and 1 only, so 2 fails the pop-up assertion, while an unknown
    // menu id fails the pointer check earlier.
    EXPECT_THROW(VPopupMenu(IDM_CONTEXT, 2, &module), VXAssert);
    EXPECT_THROW(VPopupMenu(999, 0, &module), VXInvalidPtr);
}

}  // namespace
