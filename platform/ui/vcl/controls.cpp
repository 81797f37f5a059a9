/*
 * Puts form-style properties and handlers on the owl controls. Several values set before a window
 * exists wait in members, and SetupWindow applies them once there is a handle, so each override
 * calls the TControlOf one first. Notification codes arrive in Notify, which turns them into
 * handler calls, while a loss of focus arrives through the binding in TControlOf::SetupWindow and
 * ends in Exited. Setters that count as a change call the handler themselves, after the new state
 * is in place.
 */
#include "platform/ui/vcl/controls.h"

#include "platform/ui/listview.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace vcl {

template <class Base>
bool TControlOf<Base>::Visible() const
{
    // The window's own flag once it exists; before that, the style it is going to be created with.
    if (wxWindow* h = this->GetHandle())
        return h->IsShown();
    return (this->Attr.Style & owl::WS_VISIBLE) != 0;
}

template <class Base>
void TControlOf<Base>::SetEnabled(bool enabled)
{
    // Kept even without a window: SetupWindow reads it to disable the new one.
    enabled_ = enabled;
    if (this->GetHandle())
        this->EnableWindow(enabled);
}

template <class Base>
void TControlOf<Base>::SetHint(const std::string& hint)
{
    hint_ = hint;
    if (wxWindow* h = this->GetHandle())
        h->SetToolTip(wxString::FromUTF8(hint));
}

template <class Base>
void TControlOf<Base>::SetupWindow()
{
    Base::SetupWindow();
    this->GetHandle()->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        // The window gaining the focus, null when it is none of this program's. Comparing the
        // top-level parents keeps a switch to another form or program from counting as an exit.
        wxWindow* to = e.GetWindow();
        if (to && wxGetTopLevelParent(to) == wxGetTopLevelParent(this->GetHandle()))
            Exited();
    });
    if (!hint_.empty())
        this->GetHandle()->SetToolTip(wxString::FromUTF8(hint_));
    if (!enabled_)
        this->EnableWindow(false);
}

// The member bodies above are visible in this file alone, so each base in use is instantiated
// here. A control on a further base needs its own line, or it fails to link.
template class TControlOf<owl::TStatic>;
template class TControlOf<owl::TGroupBox>;
template class TControlOf<owl::TButton>;
template class TControlOf<owl::TCheckBox>;
template class TControlOf<owl::TRadioButton>;
template class TControlOf<owl::TEdit>;
template class TControlOf<owl::TComboBox>;
template class TControlOf<owl::TListBox>;
template class TControlOf<owl::TListView>;

// --- TLabel ---

TLabel::TLabel(TForm* form, int id, const std::string& caption, int x, int y, int w, int h, bool wordWrap)
    : TControlOf(form, id, caption, x, y, w, h), wordWrap_(wordWrap), caption_(caption)
{
}

void TLabel::SetupWindow()
{
    // The caption is set again because wrapping needs the real widget, which the constructor did
    // not have.
    TControlOf::SetupWindow();
    SetCaption(caption_);
}

void TLabel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    // Wrap puts line breaks into the widget's label, so each call starts from the unbroken
    // caption; caption_ stays as the caller gave it.
    SetText(caption);
    if (auto* label = dynamic_cast<wxStaticText*>(GetHandle()); label && wordWrap_)
        label->Wrap(Attr.W);
}

// --- TGroupBox ---

TGroupBox::TGroupBox(TForm* form, int id, const std::string& caption, int x, int y, int w, int h)
    : TControlOf(form, id, caption, x, y, w, h)
{
}

// --- TButton ---

TButton::TButton(TForm* form, int id, const std::string& caption, int x, int y, int w, int h)
    : TControlOf(form, id, caption, x, y, w, h)
{
}

void TButton::Click()
{
    // Calls the handler directly, without a notification from the widget.
    if (Visible() && Enabled() && OnClick)
        OnClick();
}

void TButton::SetStockGlyph(const std::string& name)
{
    glyph_ = name;
    // The name becomes an art id, "find" giving "wxART_FIND". Without a window it is just
    // remembered, and SetupWindow comes back here with it.
    if (auto* button = dynamic_cast<wxButton*>(GetHandle()))
        button->SetBitmap(wxArtProvider::GetBitmap("wxART_" + wxString::FromUTF8(name).Upper(), wxART_BUTTON));
}

void TButton::SetupWindow()
{
    TControlOf::SetupWindow();
    if (!glyph_.empty())
        SetStockGlyph(glyph_);
}

void TButton::Notify(unsigned code)
{
    if (code == owl::BN_CLICKED && OnClick)
        OnClick();
}

// --- TCheckBox ---

TCheckBox::TCheckBox(TForm* form, int id, const std::string& caption, int x, int y, int w, int h)
    : TControlOf(form, id, caption, x, y, w, h)
{
}

void TCheckBox::SetChecked(bool checked)
{
    // Setting the state it already has fires nothing, so a handler that sets the same value again
    // does not loop.
    if (checked == Checked())
        return;
    SetCheck(checked ? BF_CHECKED : BF_UNCHECKED);
    if (OnClick)
        OnClick();
}

void TCheckBox::Notify(unsigned code)
{
    if (code == owl::BN_CLICKED && OnClick)
        OnClick();
}

// --- TRadioButton ---

TRadioButton::TRadioButton(TForm* form, int id, const std::string& caption, int x, int y, int w, int h)
    : TControlOf(form, id, caption, x, y, w, h)
{
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == Checked())
        return;
    // The state changes before OnClick runs, so the handler reads the new value from Checked.
    SetCheck(checked ? BF_CHECKED : BF_UNCHECKED);
    if (OnClick)
        OnClick();
}

void TRadioButton::Notify(unsigned code)
{
    if (code == owl::BN_CLICKED && OnClick)
        OnClick();
}

// --- TImage ---

TImage::TImage(TForm* form, int id, int x, int y, int w, int h) : owl::TWindow(form)
{
    Attr.Style |= owl::WS_CHILD;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Id = id;
}

void TImage::Paint(owl::TDC& dc, bool, const owl::TRect&)
{
    // The handler gets the whole area from 0,0 whatever part needs repainting, so it can draw
    // without regard to the update rectangle.
    if (OnPaint)
        OnPaint(dc, owl::TRect(0, 0, Attr.W, Attr.H));
}

// --- TEdit ---

TEdit::TEdit(TForm* form, int id, const std::string& text, int x, int y, int w, int h)
    : TControlOf(form, id, text, x, y, w, h)
{
}

void TEdit::SetText(const std::string& text)
{
    owl::TEdit::SetText(text);
    if (OnChange)
        OnChange();
}

int TEdit::SelStart() const
{
    // With a window the widget's caret counts, since the user may have moved it; caret_ answers
    // only before that.
    if (auto* text = dynamic_cast<wxTextCtrl*>(GetHandle()))
        return static_cast<int>(text->GetInsertionPoint());
    return caret_;
}

void TEdit::SetSelStart(int position)
{
    caret_ = position;
    if (auto* text = dynamic_cast<wxTextCtrl*>(GetHandle()))
        text->SetInsertionPoint(position);
}

void TEdit::Type(int key)
{
    if (OnKeyPress)
        OnKeyPress(key);
    // Also the way out when OnKeyPress has set the key to 0. Control characters such as backspace
    // (8) reach the handler but do not change the text.
    if (key < 32 || key == 127)
        return;
    const std::string typed = wxString(wxUniChar(key)).ToStdString(wxConvUTF8);
    // Length and caret count characters, not UTF-8 bytes, so the text is cut as a wxString. Typing
    // c into "abd" with the caret at 2 gives "abcd" and a caret at 3.
    const wxString before = wxString::FromUTF8(Text());
    if (GetTextLimit() > 0 && before.length() >= GetTextLimit())
        return;
    const int at = SelStart();
    const wxString after = before.Left(static_cast<size_t>(at)) + wxString::FromUTF8(typed) + before.Mid(static_cast<size_t>(at));
    // The base's SetText, as this class's own would fire OnChange before the caret has moved.
    owl::TEdit::SetText(after.ToStdString(wxConvUTF8));
    SetSelStart(at + 1);
    if (OnChange)
        OnChange();
}

void TEdit::SetupWindow()
{
    TControlOf::SetupWindow();
    GetHandle()->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        if (OnEnter)
            OnEnter();
    });
    GetHandle()->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        // Keys without a character, such as the arrows, are reported by their key code.
        int key = static_cast<int>(e.GetUnicodeKey() != WXK_NONE ? e.GetUnicodeKey() : e.GetKeyCode());
        if (OnKeyPress)
            OnKeyPress(key);
        // Skipping lets the widget insert the character; a key set to 0 is held back here.
        if (key != 0)
            e.Skip();
    });
}

void TEdit::Notify(unsigned code)
{
    if (code == owl::EN_CHANGE && OnChange)
        OnChange();
}

void TEdit::Exited()
{
    if (OnExit)
        OnExit();
}

// --- TPanel ---

TPanel::TPanel(TForm* form, int id, const std::string& caption, int x, int y, int w, int h)
    : TControlOf(form, id, caption, x, y, w, h), caption_(caption)
{
}

namespace {

// The caption wrapped to the panel's width and centred in it.
void PlaceCaption(wxWindow& panel, const std::string& caption)
{
    constexpr int kMargin = 12;
    // Relies on the static text being the panel's first child, as CreateHandle makes it.
    auto* text = dynamic_cast<wxStaticText*>(panel.GetChildren().front());
    const wxSize size = panel.GetClientSize();
    // A margin on both sides: a client width of 200 leaves 176 for the text. The lower bound keeps
    // the width positive on a very narrow panel.
    const int width = std::max(1, size.x - 2 * kMargin);
    text->SetLabel(wxString::FromUTF8(caption));
    text->Wrap(width);
    text->InvalidateBestSize();  // the wrapped lines, not the one before
    const int height = text->GetBestSize().y;
    text->SetSize(kMargin, (size.y - height) / 2, width, height);
}

}  // namespace

owl::HWND TPanel::CreateHandle(owl::HWND parentHandle)
{
    auto* panel = new wxPanel(parentHandle, Attr.Id ? Attr.Id : wxID_ANY, wxPoint(Attr.X, Attr.Y),
                              wxSize(Attr.W, Attr.H), wxBORDER_RAISED);
    // Painted whole, or the controls beneath would show through.
    panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Owned by the panel, which destroys it with itself. Without auto-resizing, the label keeps
    // the size PlaceCaption gives it.
    new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    PlaceCaption(*panel, caption_);
    return panel;
}

void TPanel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (wxWindow* panel = GetHandle())
        PlaceCaption(*panel, caption_);
}

void TPanel::BringToFront()
{
    if (wxWindow* panel = GetHandle())
        panel->Raise();
}

// --- TMemo ---

TMemo::TMemo(TForm* form, int id, int x, int y, int w, int h) : TControlOf(form, id, "", x, y, w, h, 0, true) {}

void TMemo::SetupWindow()
{
    TControlOf::SetupWindow();
    SetReadOnly(true);
    Show();
}

void TMemo::Add(const std::string& line)
{
    lines_.push_back(line);
    Show();
}

void TMemo::Clear()
{
    lines_.clear();
    Show();
}

void TMemo::SetLine(int index, const std::string& line)
{
    // An index outside the lines throws std::out_of_range, and the text stays as it was.
    lines_.at(static_cast<size_t>(index)) = line;
    Show();
}

void TMemo::Show()
{
    // Lines added before the window exists stay in lines_, and SetupWindow shows them.
    if (!GetHandle())
        return;
    std::string all;
    // The whole text is rebuilt on each change, with breaks between lines but none at the end: "a"
    // and "b" give "a\nb".
    for (size_t i = 0; i < lines_.size(); ++i)
        all += (i ? "\n" : "") + lines_[i];
    owl::TEdit::SetText(all);
    // Painted now, as a status box is while a slow operation runs.
    GetHandle()->Update();
}

// --- TComboBox ---

TComboBox::TComboBox(TForm* form, int id, int x, int y, int w, int h, bool editable)
    : TControlOf(form, id, x, y, w, h, editable)
{
}

void TComboBox::AddItem(const std::string& item)
{
    if (GetHandle())
        AddString(item);
    else
        pending_.push_back(item);
}

void TComboBox::SetupWindow()
{
    TControlOf::SetupWindow();
    // Added in the order they came, then dropped, as the widget holds them from here on.
    for (const std::string& item : pending_)
        AddString(item);
    pending_.clear();
}

void TComboBox::SetText(const std::string& text)
{
    owl::TComboBox::SetText(text);
    if (OnChange)
        OnChange();
}

void TComboBox::Notify(unsigned code)
{
    // Choosing an item and typing in the edit part both count as a change.
    if ((code == owl::CBN_SELCHANGE || code == owl::EN_CHANGE) && OnChange)
        OnChange();
}

void TComboBox::Exited()
{
    if (OnExit)
        OnExit();
}

// --- TListBox ---

TListBox::TListBox(TForm* form, int id, int x, int y, int w, int h) : TControlOf(form, id, x, y, w, h) {}

int TListBox::AddObject(const std::string& item, uintptr_t tag)
{
    int at = ItemCount();
    if (Sorted) {
        const std::string key = wxString::FromUTF8(item).Lower().ToStdString(wxConvUTF8);
        at = 0;
        // Stops at the first item that sorts after the new one, so equal items keep the order they
        // were added in. Adding "banana" to "apple", "Cherry" passes "apple" and stops at 1. The
        // scan counts on the list being in order already.
        while (at < ItemCount() && wxString::FromUTF8(Item(at)).Lower().ToStdString(wxConvUTF8) <= key)
            ++at;
    }
    at = InsertString(item, at);
    SetItemData(at, tag);
    return at;
}

void TListBox::SetItem(int index, const std::string& item)
{
    // Tag and selection are read first because deleting the item loses both; they are put back on
    // the new one.
    const uintptr_t tag = GetItemData(index);
    const bool selected = GetSelIndex() == index;
    DeleteString(index);
    InsertString(item, index);
    SetItemData(index, tag);
    if (selected)
        SetSelIndex(index);
}

int TListBox::IndexOf(const std::string& item) const { return FindExactString(item); }

void TListBox::Notify(unsigned code)
{
    if (code == owl::LBN_SELCHANGE && OnClick)
        OnClick();
    else if (code == owl::LBN_DBLCLK && OnDblClick)
        OnDblClick();
}

// --- TRadioGroup ---

namespace {
constexpr int kItemHeight = 22, kItemTop = 18, kItemIndent = 10;
}  // namespace

TRadioGroup::TRadioGroup(TForm* form, int id, const std::string& caption, int x, int y, int w, int h,
                         const std::vector<std::string>& items)
    : TControlOf(form, id, caption, x, y, w, h)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // A group with id 100 and three items takes the ids 101 to 103, which the form must not
        // use for anything else.
        const int itemId = id + 1 + static_cast<int>(i);
        // The buttons are children of the form, not of the box, so their places are offset from
        // the group's: with y 50, the third sits at 50 + 18 + 2 * 22 = 112.
        buttons_.push_back(new owl::TRadioButton(form, itemId, items[i], x + kItemIndent,
                                                 y + kItemTop + static_cast<int>(i) * kItemHeight,
                                                 w - 2 * kItemIndent, kItemHeight));
        // Clicks on the buttons thus come to this group's Notify, which has the one OnClick for
        // them all.
        form->Listen(itemId, this);
    }
}

void TRadioGroup::SetItems(const std::vector<std::string>& items)
{
    // Surplus texts are ignored, and buttons without a new text keep their old one.
    for (size_t i = 0; i < items.size() && i < buttons_.size(); ++i)
        buttons_[i]->SetWindowText(items[i]);
}

std::string TRadioGroup::Item(int index) const
{
    return buttons_.at(static_cast<size_t>(index))->GetWindowText();
}

int TRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->GetCheck() == owl::TCheckBox::BF_CHECKED)
            return static_cast<int>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index == ItemIndex())
        return;
    // All the buttons are set before OnClick, which fires once for the whole change.
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetCheck(static_cast<int>(i) == index ? owl::TCheckBox::BF_CHECKED
                                                           : owl::TCheckBox::BF_UNCHECKED);
    if (OnClick)
        OnClick();
}

void TRadioGroup::Notify(unsigned code)
{
    if (code == owl::BN_CLICKED && OnClick)
        OnClick();
}

void TRadioGroup::SetEnabled(bool enabled)
{
    // Disabling the box does not reach the buttons, which are its siblings on the form, so each
    // one with a window is switched too.
    TControlOf::SetEnabled(enabled);
    for (owl::TRadioButton* b : buttons_)
        if (b->GetHandle())
            b->EnableWindow(enabled);
}

}  // namespace vcl
