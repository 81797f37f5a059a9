/*
 * Declares the classes for the standard controls on top of TControl, each of which overrides
 * CreateHandle so that its own kind of native widget is made. Most can be built from an id with a
 * position and size, or from a resource id alone. Texts of labels, edits and combo boxes are read
 * back through GetWindowText on each call, with no copy kept in these classes. List boxes and
 * combo boxes share an interface in which strings and item data are addressed by index. TEdit adds
 * a text limit and an owned validator that IsValid consults.
 */
#pragma once
// The standard controls: labels, buttons, check boxes, edits, list boxes and
// combo boxes. Item data are pointer-sized.

#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/validator.h"

namespace owl {

class TStatic : public TControl {
public:
    using TControl::TControl;
    std::string GetText() const { return GetWindowText(); }
    void SetText(const std::string& text) { SetWindowText(text); }
    TResult DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
};

class TButton : public TControl {
public:
    TButton(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h,
            bool isDefault = false, TModule* module = nullptr);
    // Only forwards to TControl, so there is no text or position to pass and IsDefault keeps its
    // initial false.
    TButton(TWindow* parent, int resourceId, TModule* module = nullptr) : TControl(parent, resourceId, module) {}

protected:
    HWND CreateHandle(HWND parentHandle) override;
    bool IsDefault = false;
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    // There are just two states, with no value for an undetermined box. Check and Uncheck both go
    // through SetCheck, so a change to how the state is set belongs there.
    enum { BF_UNCHECKED = 0, BF_CHECKED = 1 };
    int GetCheck() const;
    void SetCheck(int state);
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }

protected:
    HWND CreateHandle(HWND parentHandle) override;
};

// Takes its whole check interface from TCheckBox and differs here only in the widget that
// CreateHandle makes.
class TRadioButton : public TCheckBox {
public:
    using TCheckBox::TCheckBox;

protected:
    HWND CreateHandle(HWND parentHandle) override;
};

class TGroupBox : public TControl {
public:
    using TControl::TControl;

protected:
    HWND CreateHandle(HWND parentHandle) override;
};

class TEdit : public TControl {
public:
    TEdit(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h,
          unsigned textLimit = 0, bool multiline = false, TModule* module = nullptr);
    TEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);
    ~TEdit() override;

    std::string GetText() const { return GetWindowText(); }
    void SetText(const std::string& text);
    // Counts the bytes of the returned string, not its characters: a character stored in two bytes
    // adds 2. Each call fetches the whole text.
    int GetTextLen() const { return static_cast<int>(GetText().size()); }
    bool IsModified() const;
    void ClearModify();
    void LimitText(unsigned limit);
    unsigned GetTextLimit() const { return TextLimit; }
    void SetReadOnly(bool readOnly);

    // Takes ownership of the validator (null removes it).
    void SetValidator(TValidator* validator);
    // The edit keeps ownership. The pointer must not be deleted by the caller, and it dangles once
    // SetValidator replaces the validator or the edit is destroyed.
    TValidator* GetValidator() const { return Validator.get(); }
    // Whether the text passes the validator; with reportErr the validator tells the user.
    bool IsValid(bool reportErr = false);
    void ValidatorError();

    bool CanClose() override;
    void SetupWindow() override;
    TResult DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
    void BindInputCheck();

    // Has no initializer here, unlike Multiline, so any constructor added to the class has to set
    // it.
    unsigned TextLimit;
    bool Multiline = false;
    std::unique_ptr<TValidator> Validator;
};

class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListBox(TWindow* parent, int resourceId, TModule* module = nullptr) : TControl(parent, resourceId, module) {}

    int AddString(const std::string& text);
    int InsertString(const std::string& text, int index);
    int DeleteString(int index);
    void ClearList();
    int GetCount() const;
    std::string GetString(int index) const;
    // Fetches the string to measure it, and the result is in bytes.
    int GetStringLen(int index) const { return static_cast<int>(GetString(index).size()); }
    int GetSelIndex() const;
    int SetSelIndex(int index);
    // The value is a plain integer as wide as a pointer, so a stored pointer needs a cast on the
    // way in and on the way out.
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int FindExactString(const std::string& text, int startIndex = -1) const;

protected:
    HWND CreateHandle(HWND parentHandle) override;
};

class TComboBox : public TControl {
public:
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, bool editable = true,
              TModule* module = nullptr);
    TComboBox(TWindow* parent, int resourceId, TModule* module = nullptr) : TControl(parent, resourceId, module) {}

    int AddString(const std::string& text);
    void ClearList();
    int GetCount() const;
    std::string GetString(int index) const;
    int GetSelIndex() const;
    int SetSelIndex(int index);
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int FindExactString(const std::string& text, int startIndex = -1) const;
    std::string GetText() const { return GetWindowText(); }
    void SetText(const std::string& text) { SetWindowText(text); }
    // At most `limit` characters can be typed into the text field (0: no limit).
    void LimitText(unsigned limit);
    // The selected characters of the text field, [start, end); the caret is at end.
    bool GetEditSel(int& startPos, int& endPos) const;
    bool SetEditSel(int startPos, int endPos);

protected:
    HWND CreateHandle(HWND parentHandle) override;
    void SetupWindow() override;
    // Stays true for a combo box built from a resource id, because that constructor has no
    // parameter for it.
    bool Editable = true;
    unsigned TextLimit = 0;
};

}  // namespace owl
