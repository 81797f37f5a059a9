#pragma once
// The facade's controls: layer controls placed in pixels on a vcl::TForm,
// with the form classes' properties and handlers (std::function, empty when
// the form sets none). Each follows the event rules in form.h. The form owns
// them, as the layer's parents own their children.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/vcl/form.h"

namespace vcl {

using TNotifyEvent = std::function<void()>;

// What every control of the facade has: visibility, enabling, a hint and
// the focus, before and after its window exists.
template <class Base>
class TControlOf : public Base, protected TNotifySink {
public:
    template <class... Args>
    TControlOf(TForm* form, int id, Args&&... args) : Base(form, id, std::forward<Args>(args)...)
    {
        form->Listen(id, this);
    }

    void SetVisible(bool visible) { this->ShowWindow(visible ? owl::SW_SHOW : owl::SW_HIDE); }
    bool Visible() const;
    void SetEnabled(bool enabled);
    bool Enabled() const { return this->GetHandle() ? this->IsWindowEnabled() : enabled_; }
    void SetHint(const std::string& hint);
    const std::string& Hint() const { return hint_; }
    void SetFocus() { Base::SetFocus(); }

    void SetupWindow() override;

protected:
    void Notify(unsigned) override {}
    // The focus went from this control to another control of the same form
    // (OnExit: another window taking the focus is no exit).
    virtual void Exited() {}

private:
    std::string hint_;
    bool enabled_ = true;
};

class TLabel : public TControlOf<owl::TStatic> {
public:
    TLabel(TForm* form, int id, const std::string& caption, int x, int y, int w, int h, bool wordWrap = false);
    void SetCaption(const std::string& caption);
    // As set, without the breaks of the word wrap.
    const std::string& Caption() const { return caption_; }
    void SetupWindow() override;

private:
    bool wordWrap_;
    std::string caption_;
};

class TGroupBox : public TControlOf<owl::TGroupBox> {
public:
    TGroupBox(TForm* form, int id, const std::string& caption, int x, int y, int w, int h);
    void SetCaption(const std::string& caption) { SetWindowText(caption); }
};

class TButton : public TControlOf<owl::TButton> {
public:
    TButton(TForm* form, int id, const std::string& caption, int x, int y, int w, int h);
    void SetCaption(const std::string& caption) { SetWindowText(caption); }
    std::string Caption() const { return GetWindowText(); }
    // As a click of the user's (nothing while hidden or disabled).
    void Click();
    // A picture from the desktop's stock ("find", "help", ...) on the button
    // (TBitBtn's glyph).
    void SetStockGlyph(const std::string& name);
    void SetupWindow() override;
    TNotifyEvent OnClick;

protected:
    void Notify(unsigned code) override;

private:
    std::string glyph_;
};

class TCheckBox : public TControlOf<owl::TCheckBox> {
public:
    TCheckBox(TForm* form, int id, const std::string& caption, int x, int y, int w, int h);
    bool Checked() const { return GetCheck() == BF_CHECKED; }
    // Rule 1: fires OnClick when the state changes.
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

protected:
    void Notify(unsigned code) override;
};

// A single option button; the option buttons that follow one another in
// the same parent form one choice, whose first starts chosen (the platform
// cannot show a choice without one).
class TRadioButton : public TControlOf<owl::TRadioButton> {
public:
    TRadioButton(TForm* form, int id, const std::string& caption, int x, int y, int w, int h);
    // This button starts a new choice (before the form is created): a form
    // with two choices of option buttons marks the first of the second.
    void StartChoice() { Attr.Style |= owl::WS_GROUP; }
    bool Checked() const { return GetCheck() == BF_CHECKED; }
    // Rule 1: fires OnClick when the state changes.
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

protected:
    void Notify(unsigned code) override;
};

// A picture drawn by the form (OnPaint gets the control's own coordinates).
class TImage : public owl::TWindow {
public:
    TImage(TForm* form, int id, int x, int y, int w, int h);
    std::function<void(owl::TDC& dc, const owl::TRect& client)> OnPaint;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
};

class TEdit : public TControlOf<owl::TEdit> {
public:
    TEdit(TForm* form, int id, const std::string& text, int x, int y, int w, int h);
    std::string Text() const { return GetText(); }
    // Rule 2: fires OnChange.
    void SetText(const std::string& text);
    // The caret, in characters from the start, with nothing selected.
    int SelStart() const;
    void SetSelStart(int position);
    // OnEnter: the edit got the focus. OnKeyPress: a typed character, which
    // the handler may set to 0 to drop it.
    TNotifyEvent OnChange, OnExit, OnEnter;
    std::function<void(int& key)> OnKeyPress;
    // As the user's typing of `key` (OnKeyPress first; printable characters
    // go in at the caret, none beyond the text limit).
    void Type(int key);
    void SetupWindow() override;

protected:
    void Notify(unsigned code) override;
    void Exited() override;

private:
    int caret_ = 0;  // before the window exists
};

// A raised panel with a centred, word-wrapped caption. It is a window of
// its own, so that brought to the front it covers the controls beneath it.
class TPanel : public TControlOf<owl::TStatic> {
public:
    TPanel(TForm* form, int id, const std::string& caption, int x, int y, int w, int h);
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }
    // Above the form's other controls.
    void BringToFront();

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    std::string caption_;
};

// A read-only multi-line text of lines (the status box).
class TMemo : public TControlOf<owl::TEdit> {
public:
    TMemo(TForm* form, int id, int x, int y, int w, int h);
    void Add(const std::string& line);
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Line(int index) const { return lines_.at(static_cast<size_t>(index)); }
    void SetLine(int index, const std::string& line);
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetupWindow() override;

private:
    void Show();
    std::vector<std::string> lines_;
};

class TComboBox : public TControlOf<owl::TComboBox> {
public:
    TComboBox(TForm* form, int id, int x, int y, int w, int h, bool editable);
    // Items added before the window exists are kept for it.
    void AddItem(const std::string& item);
    void SetupWindow() override;
    void ClearItems() { ClearList(); }
    int ItemCount() const { return GetCount(); }
    std::string Item(int index) const { return GetString(index); }
    int ItemIndex() const { return GetSelIndex(); }
    // Rule 3: fires nothing.
    void SetItemIndex(int index) { SetSelIndex(index); }
    std::string Text() const { return GetText(); }
    // Rule 2: fires OnChange.
    void SetText(const std::string& text);
    // OnChange: the user chose an item or typed; OnExit: the focus left.
    TNotifyEvent OnChange, OnExit;

protected:
    void Notify(unsigned code) override;
    void Exited() override;

private:
    std::vector<std::string> pending_;
};

class TListBox : public TControlOf<owl::TListBox> {
public:
    TListBox(TForm* form, int id, int x, int y, int w, int h);
    void AddItem(const std::string& item) { AddString(item); }
    void ClearItems() { ClearList(); }
    int ItemCount() const { return GetCount(); }
    std::string Item(int index) const { return GetString(index); }
    int ItemIndex() const { return GetSelIndex(); }
    // Rule 3: fires nothing.
    void SetItemIndex(int index) { SetSelIndex(index); }
    // A sorted list keeps its items in case-insensitive order.
    bool Sorted = false;
    // Adds an item with a tag (AddObject); returns its position.
    int AddObject(const std::string& item, uintptr_t tag);
    uintptr_t Object(int index) const { return GetItemData(index); }
    // Replaces the text of an item in place, keeping its tag.
    void SetItem(int index, const std::string& item);
    // The first item of this text, ignoring case; -1 when none.
    int IndexOf(const std::string& item) const;
    // OnClick: the user chose an item; OnDblClick: the user double-clicked.
    TNotifyEvent OnClick, OnDblClick;

protected:
    void Notify(unsigned code) override;
};

// A group box of radio buttons, one per item; the buttons have the ids
// after the group's.
class TRadioGroup : public TControlOf<owl::TGroupBox> {
public:
    TRadioGroup(TForm* form, int id, const std::string& caption, int x, int y, int w, int h,
                const std::vector<std::string>& items);
    void SetCaption(const std::string& caption) { SetWindowText(caption); }
    // Replaces the items' texts (the count stays).
    void SetItems(const std::vector<std::string>& items);
    std::string Item(int index) const;
    int ItemCount() const { return static_cast<int>(buttons_.size()); }
    // -1 when none is chosen.
    int ItemIndex() const;
    // Rule 1: fires OnClick when the choice changes.
    void SetItemIndex(int index);
    void SetEnabled(bool enabled);
    TNotifyEvent OnClick;

protected:
    void Notify(unsigned code) override;

private:
    std::vector<owl::TRadioButton*> buttons_;
};

}  // namespace vcl
