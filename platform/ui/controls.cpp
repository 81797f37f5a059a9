#include "platform/ui/controls.h"

#include <algorithm>
#include <functional>

#include <wx/wx.h>

#include "platform/ui/dialog.h"
#include "platform/ui/typeahead.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {
int WxId(int id) { return id == -1 || id == 0 ? wxID_ANY : id; }
}  // namespace

// --- static ---

HWND TStatic::CreateHandle(HWND parentHandle) {
    return new wxStaticText(parentHandle, WxId(Attr.Id), ToWx(Title), Position(), Extent(), wxST_NO_AUTORESIZE);
}

TResult TStatic::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == STM_SETICON) {
        if (auto* bmp = dynamic_cast<wxStaticBitmap*>(GetHandle())) {
            bmp->SetBitmap(StockIcon(static_cast<unsigned>(p1)));
            return 1;
        }
        return 0;
    }
    return TControl::DefaultProcessing(msg, p1, p2);
}

// --- buttons ---

TButton::TButton(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), IsDefault(isDefault) {}

HWND TButton::CreateHandle(HWND parentHandle) {
    auto* b = new wxButton(parentHandle, WxId(Attr.Id), ToWx(Title), Position(), Extent());
    if (IsDefault)
        b->SetDefault();
    return b;
}

HWND TCheckBox::CreateHandle(HWND parentHandle) {
    return new wxCheckBox(parentHandle, WxId(Attr.Id), ToWx(Title), Position(), Extent());
}

int TCheckBox::GetCheck() const {
    if (auto* cb = dynamic_cast<wxCheckBox*>(GetHandle()))
        return cb->GetValue() ? BF_CHECKED : BF_UNCHECKED;
    if (auto* rb = dynamic_cast<wxRadioButton*>(GetHandle()))
        return rb->GetValue() ? BF_CHECKED : BF_UNCHECKED;
    return BF_UNCHECKED;
}

void TCheckBox::SetCheck(int state) {
    if (auto* cb = dynamic_cast<wxCheckBox*>(GetHandle()))
        cb->SetValue(state == BF_CHECKED);
    else if (auto* rb = dynamic_cast<wxRadioButton*>(GetHandle()))
        rb->SetValue(state == BF_CHECKED);
}

HWND TRadioButton::CreateHandle(HWND parentHandle) {
    return new wxRadioButton(parentHandle, WxId(Attr.Id), ToWx(Title), Position(), Extent(),
                             Attr.Style & WS_GROUP ? wxRB_GROUP : 0);
}

HWND TGroupBox::CreateHandle(HWND parentHandle) {
    return new wxStaticBox(parentHandle, WxId(Attr.Id), ToWx(Title), Position(), Extent());
}

// --- edit ---

TEdit::TEdit(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, unsigned textLimit,
             bool multiline, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), TextLimit(textLimit), Multiline(multiline) {}

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {}

TEdit::~TEdit() = default;

HWND TEdit::CreateHandle(HWND parentHandle) {
    return new wxTextCtrl(parentHandle, WxId(Attr.Id), ToWx(Title), Position(), Extent(),
                          Multiline ? wxTE_MULTILINE : 0);
}

void TEdit::SetupWindow() {
    TControl::SetupWindow();
    if (TextLimit)
        LimitText(TextLimit);
    BindInputCheck();
}

void TEdit::BindInputCheck() {
    auto* text = dynamic_cast<wxTextCtrl*>(GetHandle());
    if (!text)
        return;
    text->Bind(wxEVT_CHAR, [this, text](wxKeyEvent& e) {
        int key = e.GetUnicodeKey();
        if (!Validator || key == WXK_NONE || key < 32 || GetHandle() != text) {
            e.Skip();
            return;
        }
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        wxString value = text->GetValue();
        value.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), wxString(static_cast<wxChar>(key)));
        std::string candidate = value.utf8_string();
        if (Validator->IsValidInput(candidate, false))
            e.Skip();
        else
            wxBell();
    });
}

void TEdit::SetText(const std::string& text) { SetWindowText(text); }

bool TEdit::IsModified() const {
    auto* text = dynamic_cast<wxTextCtrl*>(GetHandle());
    return text && text->IsModified();
}

void TEdit::ClearModify() {
    if (auto* text = dynamic_cast<wxTextCtrl*>(GetHandle()))
        text->DiscardEdits();
}

void TEdit::LimitText(unsigned limit) {
    TextLimit = limit;
    if (auto* text = dynamic_cast<wxTextCtrl*>(GetHandle()))
        text->SetMaxLength(limit);
}

void TEdit::SetReadOnly(bool readOnly) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(GetHandle()))
        text->SetEditable(!readOnly);
}

void TEdit::SetValidator(TValidator* validator) { Validator.reset(validator); }

bool TEdit::IsValid(bool reportErr) {
    if (!Validator)
        return true;
    std::string text = GetText();
    if (reportErr)
        return Validator->Valid(text, this);
    return Validator->IsValid(text);
}

void TEdit::ValidatorError() {
    if (Validator)
        Validator->Error(this);
    SetFocus();
}

bool TEdit::CanClose() {
    if (IsValid(true))
        return TControl::CanClose();
    SetFocus();
    return false;
}

TResult TEdit::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_CHILDINVALID) {
        ValidatorError();
        return 0;
    }
    return TControl::DefaultProcessing(msg, p1, p2);
}

// --- list box ---

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, {}, x, y, w, h, module) {
    Attr.Style |= LBS_NOTIFY;
}

HWND TListBox::CreateHandle(HWND parentHandle) {
    long style = 0;
    if (Attr.Style & LBS_SORT)
        style |= wxLB_SORT;
    if (Attr.Style & LBS_EXTENDEDSEL)
        style |= wxLB_EXTENDED;
    if (Attr.Style & WS_HSCROLL)
        style |= wxLB_HSCROLL;
    return new wxListBox(parentHandle, WxId(Attr.Id), Position(), Extent(), 0, nullptr, style);
}

namespace {

// List boxes and combo boxes keep their items alike.
wxItemContainer* Items(HWND h) { return dynamic_cast<wxItemContainer*>(h); }

bool InRange(wxItemContainer* items, int index) {
    return items && index >= 0 && static_cast<unsigned>(index) < items->GetCount();
}

int ItemAdd(HWND h, const std::string& text) {
    auto* items = Items(h);
    return items ? items->Append(ToWx(text)) : -1;
}

int ItemCount(HWND h) {
    auto* items = Items(h);
    return items ? static_cast<int>(items->GetCount()) : 0;
}

std::string ItemString(HWND h, int index) {
    auto* items = Items(h);
    return InRange(items, index) ? items->GetString(static_cast<unsigned>(index)).utf8_string() : std::string();
}

int ItemSelection(HWND h) {
    auto* items = Items(h);
    return items ? items->GetSelection() : -1;
}

int ItemSelect(HWND h, int index) {
    auto* items = Items(h);
    if (!items || index >= static_cast<int>(items->GetCount()))
        return -1;
    items->SetSelection(index < 0 ? wxNOT_FOUND : index);
    return index;
}

uintptr_t ItemData(HWND h, int index) {
    auto* items = Items(h);
    // Items that never had a value set read 0.
    if (!InRange(items, index) || !items->HasClientUntypedData())
        return 0;
    return reinterpret_cast<uintptr_t>(items->GetClientData(static_cast<unsigned>(index)));
}

int ItemSetData(HWND h, int index, uintptr_t data) {
    auto* items = Items(h);
    if (!InRange(items, index))
        return -1;
    items->SetClientData(static_cast<unsigned>(index), reinterpret_cast<void*>(data));
    return 0;
}

// Case-insensitive whole-text search among n items starting after
// startIndex, wrapping round.
int ItemFind(int n, const std::function<std::string(int)>& item, const std::string& text, int startIndex) {
    for (int i = 0; i < n; ++i) {
        int k = ((startIndex < 0 ? -1 : startIndex) + 1 + i) % n;
        if (wxString::FromUTF8(item(k)).CmpNoCase(ToWx(text)) == 0)
            return k;
    }
    return -1;
}

int ItemFind(HWND h, const std::string& text, int startIndex) {
    return ItemFind(ItemCount(h), [h](int k) { return ItemString(h, k); }, text, startIndex);
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = text.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(text.substr(from, tab - from));
    fields.push_back(text.substr(from));
    return fields;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t Characters(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The fields padded to their columns' widths and two spaces; the last as it is.
std::string InColumns(const std::vector<std::string>& fields, const std::vector<size_t>& widths) {
    std::string shown;
    for (size_t i = 0; i < fields.size(); ++i)
        shown += i + 1 < fields.size() ? fields[i] + std::string(widths[i] + 2 - Characters(fields[i]), ' ') : fields[i];
    return shown;
}

// Items whose fields are separated by tabs stand in columns: the list shows
// them in a fixed-pitch font, each field padded to its column's widest. The
// list keeps the items as given, in its order, beside the shown texts.
class TTabColumns : public wxClientData {
public:
    std::vector<std::string> texts;
    std::vector<size_t> widths;
};

TTabColumns* Columns(HWND h) {
    auto* lb = dynamic_cast<wxListBox*>(h);
    if (!lb)
        return nullptr;
    auto* columns = static_cast<TTabColumns*>(static_cast<wxEvtHandler*>(lb)->GetClientObject());
    if (!columns) {
        columns = new TTabColumns;
        static_cast<wxEvtHandler*>(lb)->SetClientObject(columns);
    }
    return columns;
}

void ShowColumns(wxListBox& lb, const TTabColumns& columns) {
    const wxFont font = lb.GetFont();
    if (!font.IsFixedWidth())
        lb.SetFont(wxFont(wxFontInfo(font.GetPointSize()).Family(wxFONTFAMILY_TELETYPE).FaceName("DejaVu Sans Mono")));
    for (size_t k = 0; k < columns.texts.size() && k < lb.GetCount(); ++k)
        if (columns.texts[k].find('\t') != std::string::npos)
            lb.SetString(static_cast<unsigned>(k), ToWx(InColumns(Fields(columns.texts[k]), columns.widths)));
}

// Keeps the item added at index as given and shows it in its columns.
int Added(HWND h, int index, const std::string& text) {
    TTabColumns* columns = Columns(h);
    if (index < 0 || !columns)
        return index;
    columns->texts.insert(columns->texts.begin() + std::min<size_t>(static_cast<size_t>(index), columns->texts.size()),
                          text);
    if (text.find('\t') == std::string::npos)
        return index;
    const std::vector<std::string> fields = Fields(text);
    bool wider = false;
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        if (i == columns->widths.size())
            columns->widths.push_back(0);
        if (Characters(fields[i]) > columns->widths[i]) {
            columns->widths[i] = Characters(fields[i]);
            wider = true;
        }
    }
    auto& lb = *dynamic_cast<wxListBox*>(h);
    if (wider || !lb.GetFont().IsFixedWidth())
        ShowColumns(lb, *columns);
    else
        lb.SetString(static_cast<unsigned>(index), ToWx(InColumns(fields, columns->widths)));
    return index;
}

}  // namespace

int TListBox::AddString(const std::string& text) { return Added(GetHandle(), ItemAdd(GetHandle(), text), text); }

int TListBox::InsertString(const std::string& text, int index) {
    auto* lb = dynamic_cast<wxListBox*>(GetHandle());
    if (!lb)
        return -1;
    if (index < 0 || static_cast<unsigned>(index) > lb->GetCount())
        return Added(lb, lb->Append(ToWx(text)), text);
    return Added(lb, lb->Insert(ToWx(text), static_cast<unsigned>(index)), text);
}

int TListBox::DeleteString(int index) {
    auto* lb = dynamic_cast<wxListBox*>(GetHandle());
    if (!InRange(lb, index))
        return -1;
    lb->Delete(static_cast<unsigned>(index));
    if (TTabColumns* columns = Columns(lb); columns && static_cast<size_t>(index) < columns->texts.size())
        columns->texts.erase(columns->texts.begin() + index);
    return static_cast<int>(lb->GetCount());
}

void TListBox::ClearList() {
    if (auto* items = Items(GetHandle()))
        items->Clear();
    if (TTabColumns* columns = Columns(GetHandle()))
        *columns = TTabColumns();
}

int TListBox::GetCount() const { return ItemCount(GetHandle()); }
std::string TListBox::GetString(int index) const {
    const TTabColumns* columns = Columns(GetHandle());
    const bool kept = columns && index >= 0 && static_cast<int>(columns->texts.size()) == GetCount() &&
                      static_cast<size_t>(index) < columns->texts.size();
    return kept ? columns->texts[static_cast<size_t>(index)] : ItemString(GetHandle(), index);
}
int TListBox::GetSelIndex() const { return ItemSelection(GetHandle()); }
int TListBox::SetSelIndex(int index) { return ItemSelect(GetHandle(), index); }
uintptr_t TListBox::GetItemData(int index) const { return ItemData(GetHandle(), index); }
int TListBox::SetItemData(int index, uintptr_t data) { return ItemSetData(GetHandle(), index, data); }
int TListBox::FindExactString(const std::string& text, int startIndex) const {
    return ItemFind(GetCount(), [this](int k) { return GetString(k); }, text, startIndex);
}

// --- combo box ---

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, bool editable, TModule* module)
    : TControl(parent, id, {}, x, y, w, h, module), Editable(editable) {}

HWND TComboBox::CreateHandle(HWND parentHandle) {
    wxSize size = Extent();
    size.y = ComboBoxFieldHeight(size.y);
    auto* combo = new wxComboBox(parentHandle, WxId(Attr.Id), wxString(), Position(), size, 0, nullptr,
                                 Editable ? wxCB_DROPDOWN : wxCB_READONLY);
    if (!Editable)
        ChooseItemsByTyping(*combo);
    return combo;
}

void TComboBox::SetupWindow() {
    TControl::SetupWindow();
    if (TextLimit)
        LimitText(TextLimit);
}

void TComboBox::LimitText(unsigned limit) {
    TextLimit = limit;
    if (auto* combo = dynamic_cast<wxComboBox*>(GetHandle()))
        combo->SetMaxLength(limit);
}

bool TComboBox::GetEditSel(int& startPos, int& endPos) const {
    auto* combo = dynamic_cast<wxComboBox*>(GetHandle());
    if (!combo)
        return false;
    long from = 0, to = 0;
    combo->GetSelection(&from, &to);
    startPos = static_cast<int>(from);
    endPos = static_cast<int>(to);
    return true;
}

bool TComboBox::SetEditSel(int startPos, int endPos) {
    auto* combo = dynamic_cast<wxComboBox*>(GetHandle());
    if (!combo)
        return false;
    combo->SetSelection(startPos, endPos);
    return true;
}

int TComboBox::AddString(const std::string& text) { return ItemAdd(GetHandle(), text); }

void TComboBox::ClearList() {
    if (auto* items = Items(GetHandle()))
        items->Clear();
}

int TComboBox::GetCount() const { return ItemCount(GetHandle()); }
std::string TComboBox::GetString(int index) const { return ItemString(GetHandle(), index); }
int TComboBox::GetSelIndex() const { return ItemSelection(GetHandle()); }
int TComboBox::SetSelIndex(int index) { return ItemSelect(GetHandle(), index); }
uintptr_t TComboBox::GetItemData(int index) const { return ItemData(GetHandle(), index); }
int TComboBox::SetItemData(int index, uintptr_t data) { return ItemSetData(GetHandle(), index, data); }
int TComboBox::FindExactString(const std::string& text, int startIndex) const {
    return ItemFind(GetHandle(), text, startIndex);
}

}  // namespace owl
