#pragma once
// Combo boxes of the toolkit: VComboBoxExt carries the items' data values and
// the selection through its transfer record; VComboBoxEdit checks its typed
// text with a validator but always accepts an entry of its own list.
//
// On this platform the text field is part of the combo box window (there is
// no separate edit child), so VComboBoxEdit does the edit part's work itself:
// it checks each typed character, checks the text when the focus leaves it
// (not towards OK or Cancel) and when the dialog closes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/filtval.h"

// The transfer record of a combo box: its list, the items' data values and
// the selection (SelIndex -1 when the text is not a list entry).
struct TComboBoxData {
    std::vector<std::string> Strings;
    std::vector<uintptr_t> ItemDatas;
    std::string Selection;
    int SelIndex = -1;

    void Clear();
    void AddStringItem(const std::string& text, uintptr_t data);
    // Selects the first entry equal to text; the text stands alone when none is.
    void SelectString(const std::string& text);
};

class VComboBoxExt : public owl::TComboBox {
public:
    VComboBoxExt(owl::TWindow* parent, int id, int x, int y, int w, int h, bool editable = true,
                 unsigned textLimit = 0, owl::TModule* module = nullptr);
    VComboBoxExt(owl::TWindow* parent, int resourceId, unsigned textLimit = 0, owl::TModule* module = nullptr);

    // Reads the list, data values and selection into the record, or fills
    // the combo box from it; returns the record's size.
    unsigned Transfer(TComboBoxData* data, owl::TTransferDirection direction);
    bool IsEditable() const;
    void SetupWindow() override;

protected:
    unsigned TextLimit;
};

class VComboBoxEdit;

// Accepts what the wrapped validator accepts, and every entry of the combo box's list.
class VComboBoxValidator : public owl::TValidator {
public:
    explicit VComboBoxValidator(VComboBoxEdit* combo) : combo_(combo) {}

    void Wrap(owl::TValidator* validator);
    void Error(owl::TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;

private:
    VComboBoxEdit* combo_;
    owl::TValidator* inner_ = nullptr;
};

class VComboBoxEdit : public VComboBoxExt {
public:
    using VComboBoxExt::VComboBoxExt;
    ~VComboBoxEdit() override;

    // Takes ownership of the validator; set before or after the window exists.
    void SetValidator(owl::TFilterValidator* validator);
    owl::TFilterValidator* GetValidator() const { return filter_.get(); }
    // Whether the typed text passes; false for a drop-down list, which has no text field.
    bool IsValid(bool reportError);
    // Whether moving the focus to the control with this id checks the text.
    virtual bool ValidatesOnFocusTo(int controlId);

    bool CanClose() override;
    void SetupWindow() override;
    void EvKillFocus(owl::HWND gettingFocus) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

private:
    bool HasEditPart() const { return IsWindow() && IsEditable(); }

    std::unique_ptr<owl::TFilterValidator> filter_;
    std::unique_ptr<VComboBoxValidator> checker_;
};
