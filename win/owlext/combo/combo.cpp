/*
 * Moves a combo box's contents to and from a transfer record, and checks typed text against a
 * validator combined with the box's own list. VComboBoxEdit owns the caller's validator in filter_
 * and asks it through checker_, which adds the list entries to what passes as finished text.
 * Characters are checked as they are typed, whole texts on focus loss and on closing. A failed
 * focus-loss check only posts WM_CHILDINVALID; the error is reported when that message comes back
 * to DefaultProcessing.
 */
#include "win/owlext/combo/combo.h"

#include <wx/combobox.h>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/refocus.h"
#include "win/owlext/combo/vedit.h"

// --- transfer record ---

void TComboBoxData::Clear() {
    Strings.clear();
    ItemDatas.clear();
    Selection.clear();
    SelIndex = -1;
}

void TComboBoxData::AddStringItem(const std::string& text, uintptr_t data) {
    Strings.push_back(text);
    ItemDatas.push_back(data);
}

void TComboBoxData::SelectString(const std::string& text) {
    Selection = text;
    // The index stays -1 when no entry matches; among duplicates the first wins. The comparison is
    // case-sensitive.
    SelIndex = -1;
    for (std::size_t i = 0; i < Strings.size(); ++i)
        if (Strings[i] == text) {
            SelIndex = static_cast<int>(i);
            return;
        }
}

// --- combo box with data transfer ---

VComboBoxExt::VComboBoxExt(owl::TWindow* parent, int id, int x, int y, int w, int h, bool editable,
                           unsigned textLimit, owl::TModule* module)
    : owl::TComboBox(parent, id, x, y, w, h, editable, module), TextLimit(textLimit) {}

VComboBoxExt::VComboBoxExt(owl::TWindow* parent, int resourceId, unsigned textLimit, owl::TModule* module)
    : owl::TComboBox(parent, resourceId, module), TextLimit(textLimit) {}

bool VComboBoxExt::IsEditable() const {
    // Without a wxComboBox behind the handle the cast gives null and the answer is false, so
    // SetupWindow asks only after the base has done its part.
    auto* box = dynamic_cast<wxComboBox*>(GetHandle());
    return box && !box->HasFlag(wxCB_READONLY);
}

void VComboBoxExt::SetupWindow() {
    owl::TComboBox::SetupWindow();
    if (TextLimit && IsEditable())
        dynamic_cast<wxComboBox*>(GetHandle())->SetMaxLength(TextLimit);
}

unsigned VComboBoxExt::Transfer(TComboBoxData* data, owl::TTransferDirection direction) {
    VXCheckPtr(data);
    if (direction == owl::tdGetData) {
        data->Clear();
        for (int i = 0; i < GetCount(); ++i)
            data->AddStringItem(GetString(i), GetItemData(i));
        const int selected = GetSelIndex();
        if (selected >= 0) {
            data->Selection = GetString(selected);
            data->SelIndex = selected;
        } else {
            // No entry is chosen, so the box's text is the selection; SelIndex keeps the -1 that
            // Clear gave it.
            data->Selection = GetText();
        }
    } else if (direction == owl::tdSetData) {
        // Checked before the list is cleared, so a bad record loses nothing.
        vAssert(data->ItemDatas.empty() || data->ItemDatas.size() == data->Strings.size());
        ClearList();
        for (std::size_t i = 0; i < data->Strings.size(); ++i) {
            const int index = AddString(data->Strings[i]);
            if (!data->ItemDatas.empty())
                SetItemData(index, data->ItemDatas[i]);
        }
        // The text decides the selection; the record's SelIndex is not read. With entries 5, 10,
        // 15 and Selection 7, match is -1, and an editable box shows 7 with no entry selected.
        const int match = data->Selection.empty() ? -1 : FindExactString(data->Selection);
        if (IsEditable())
            SetText(data->Selection);
        SetSelIndex(match);
    }
    return sizeof(TComboBoxData);
}

// --- validator that accepts the list's entries ---

void VComboBoxValidator::Wrap(owl::TValidator* validator) {
    // The wrapped validator is not owned here and must live as long as it is asked. Options are
    // rebuilt from 0, so none set for an earlier validator remain.
    inner_ = validator;
    Options = 0;
    for (unsigned option : {voFill, voTransfer, voOnAppend})
        if (validator && validator->HasOption(option))
            SetOption(option);
}

void VComboBoxValidator::Error(owl::TWindow* owner) {
    if (inner_)
        inner_->Error(owner);
}

bool VComboBoxValidator::IsValidInput(std::string& input, bool suppressFill) {
    // The list is not consulted while typing: a range validator refuses the letters of a list
    // entry "All", although the finished text passes.
    return !inner_ || inner_->IsValidInput(input, suppressFill);
}

bool VComboBoxValidator::IsValid(const std::string& input) {
    return !inner_ || inner_->IsValid(input) || VXCheckPtr(combo_)->FindExactString(input) >= 0;
}

// --- combo box with a checked text ---

VComboBoxEdit::~VComboBoxEdit() {
    // The pending refocus is a bare pointer and would otherwise go on pointing at this object
    // after its end.
    if (owl::PendingRefocus() == this)
        owl::SetPendingRefocus(nullptr);
}

void VComboBoxEdit::SetValidator(owl::TFilterValidator* validator) {
    // The old checker_ still points at the filter deleted here, so it must be replaced before it
    // is asked again. A null validator leaves a checker that accepts every text.
    filter_.reset(validator);
    checker_ = std::make_unique<VComboBoxValidator>(this);
    checker_->Wrap(filter_.get());
}

bool VComboBoxEdit::IsValid(bool reportError) {
    if (!HasEditPart())
        return false;
    if (!checker_)
        return true;
    const std::string text = GetText();
    return reportError ? checker_->Valid(text, this) : checker_->IsValid(text);
}

bool VComboBoxEdit::ValidatesOnFocusTo(int controlId) {
    return controlId != owl::IDOK && controlId != owl::IDCANCEL;
}

bool VComboBoxEdit::CanClose() {
    // A drop-down list skips the check, because IsValid answers false for it and would keep the
    // dialog from closing.
    if (!HasEditPart() || !checker_ || IsValid(true))
        return VComboBoxExt::CanClose();
    SetFocus();
    return false;
}

void VComboBoxEdit::SetupWindow() {
    VComboBoxExt::SetupWindow();
    auto* box = dynamic_cast<wxComboBox*>(GetHandle());
    if (!box || !IsEditable())
        return;
    // Each typed character must leave a text the validator can still complete.
    box->Bind(wxEVT_CHAR, [this, box](wxKeyEvent& e) {
        const int key = e.GetUnicodeKey();
        // Control keys, keys without a character, and events from a box that is no longer this
        // object's window pass unchecked.
        if (!checker_ || key == WXK_NONE || key < 32 || GetHandle() != box) {
            e.Skip();
            return;
        }
        long from = 0, to = 0;
        box->GetSelection(&from, &to);
        wxString value = box->GetValue();
        // The character replaces the marked text, or is inserted at the caret when from equals to.
        // Typing b after 1 gives "1b", which a range validator refuses.
        value.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), wxString(static_cast<wxChar>(key)));
        std::string candidate = value.utf8_string();
        if (checker_->IsValidInput(candidate, false))
            e.Skip();
        else
            wxBell();
    });
}

void VComboBoxEdit::EvKillFocus(owl::HWND gettingFocus) {
    if (checker_ && HasEditPart())
        vCheckOnFocusLoss(
            *this, gettingFocus, [this](int id) { return ValidatesOnFocusTo(id); }, [this] { return IsValid(false); });
    VComboBoxExt::EvKillFocus(gettingFocus);
}

owl::TResult VComboBoxEdit::DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) {
    if (msg == owl::WM_CHILDINVALID) {
        // While a refocus is pending, vCheckOnFocusLoss does nothing, so the mark must go for
        // later focus losses to be checked again.
        if (owl::PendingRefocus() == this)
            owl::SetPendingRefocus(nullptr);
        if (checker_)
            checker_->Error(this);
        SetFocus();
        return 0;
    }
    return VComboBoxExt::DefaultProcessing(msg, p1, p2);
}
