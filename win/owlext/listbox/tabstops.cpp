/*
 * Keeps the lines, selection, caret and widths of a list box that draws itself, and lines its
 * columns up with controls of the dialog. Lines live in lines_ and their pixel widths in the
 * multiset widths_, whose largest value is the horizontal range. Adding or deleting a line updates
 * both, then the window is told to resize or repaint. Tab stops start as control ids and become
 * pixel positions in ApplyTabStops, which needs the created dialog and list window; measuring and
 * drawing read only the pixels. Input comes back from the window through ClickLine,
 * DoubleClickLine and MoveCaret, which notify the parent.
 */
#include "win/owlext/listbox/tabstops.h"

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/settings.h>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/placeholder.h"
#include "platform/ui/wxhost.h"
#include "win/owlext/listbox/listwin.h"
#include "win/owlext/listbox/tabtext.h"

namespace {

constexpr int kTextMargin = 2;

// Called while the base class is being initialised, so a null parent throws and a parent that is
// no dialog fails the assertion before any list exists.
owl::TWindow* CheckedDialog(owl::TWindow* parent) {
    vAssert(dynamic_cast<owl::TDialog*>(VXCheckPtr(parent)) != nullptr);
    return parent;
}

}  // namespace

TListBoxTabStops::TListBoxTabStops(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : VListBox(CheckedDialog(parent), resourceId, module) {}

TListBoxTabStops::TListBoxTabStops(owl::TWindow* parent, int resourceId, int count, const int* controlIds,
                                   owl::TModule* module)
    : VListBox(VXCheckPtr(parent), resourceId, module) {
    vAssert(count >= 0);
    if (count > 0)
        tabStops_.assign(VXCheckPtr(controlIds), controlIds + count);
}

TListBoxTabStops::~TListBoxTabStops() = default;

bool TListBoxTabStops::Create() {
    if (IsWindow())
        return true;
    if (IsFlagSet(wfFromResource) && GetParent() && GetParent()->GetHandle()) {
        // The template's list box gives its place and its sorting and selection styles.
        if (owl::HWND old = GetParent()->GetHandle()->FindWindow(Attr.Id)) {
            // CreateHandle passes no list styles to the drawn window. Sorted and IsMultipleSel
            // read them from Attr.Style, so the template's flags have to be copied there.
            if (old->HasFlag(wxLB_SORT))
                Attr.Style |= owl::LBS_SORT;
            if (old->HasFlag(wxLB_EXTENDED))
                Attr.Style |= owl::LBS_EXTENDEDSEL;
            if (old->HasFlag(wxLB_MULTIPLE))
                Attr.Style |= LBS_MULTIPLESEL;
        }
    }
    return owl::TakePlaceholder(*this) && VListBox::Create();
}

owl::HWND TListBoxTabStops::CreateHandle(owl::HWND parentHandle) {
    window_ = new VListWindow(parentHandle, Attr.Id > 0 ? Attr.Id : wxID_ANY, Position(), Extent(), *this);
    return window_;
}

// window_ is only compared here, so a pointer left from an earlier window is not used. Callers get
// null when there is no window; the line data can still be changed then, without a repaint.
VListWindow* TListBoxTabStops::Window() const { return window_ && GetHandle() == window_ ? window_ : nullptr; }

void TListBoxTabStops::SetupWindow() {
    VListBox::SetupWindow();
    // Control positions can be read only now that the windows exist. If applying fails,
    // stopPixels_ stays as it was and tabs use the default spacing when it is empty.
    if (!tabStops_.empty())
        ApplyTabStops();
    UpdateHorizontalExtent();
}

// --- lines ---

int TListBoxTabStops::InsertString(const std::string& text, int index) {
    AddWidth(TextWidth(text.c_str()));
    return InsertLine(text, index);
}

int TListBoxTabStops::InsertLine(const std::string& text, int index) {
    // Any index outside the list, such as -1, means append.
    if (index < 0 || index > GetCount())
        index = GetCount();
    lines_.insert(lines_.begin() + index, Line{text});
    // The caret stays with its line: with the caret on 2, an insertion at 1 or 2 moves it to 3.
    if (caret_ >= index)
        ++caret_;
    if (Window())
        Window()->Changed();
    return index;
}

int TListBoxTabStops::SortedIndex(const std::string& text) const {
    if (!Sorted())
        return GetCount();
    const wxString key = owl::ToWx(text);
    // The search ignores case and returns the place after equal texts: "Bern" added to Aarau,
    // bern, Chur goes to 2. It relies on lines_ being in this order already, which InsertString
    // with a free index does not ensure.
    return static_cast<int>(std::upper_bound(lines_.begin(), lines_.end(), key,
                                             [](const wxString& k, const Line& line) {
                                                 return k.CmpNoCase(owl::ToWx(line.text)) < 0;
                                             }) -
                            lines_.begin());
}

int TListBoxTabStops::AddString(const std::string& text) { return InsertString(text, SortedIndex(text)); }

int TListBoxTabStops::DeleteString(int index) {
    if (!Valid(index))
        return -1;
    RemoveWidth(TextWidth(lines_[static_cast<std::size_t>(index)].text.substr(0, 255).c_str()));
    return EraseLine(index);
}

int TListBoxTabStops::EraseLine(int index) {
    if (!Valid(index))
        return -1;
    lines_.erase(lines_.begin() + index);
    // Deleting the caret's line leaves no caret; deleting a line above it moves the caret up by
    // one.
    if (caret_ == index)
        caret_ = -1;
    else if (caret_ > index)
        --caret_;
    if (Window())
        Window()->Changed();
    return GetCount();
}

void TListBoxTabStops::ClearList() {
    // The widths go first, so the extent drops to 0 and the view returns to the left edge.
    widths_.clear();
    UpdateHorizontalExtent();
    lines_.clear();
    caret_ = -1;
    if (Window())
        Window()->Changed();
}

int TListBoxTabStops::SetItemData(int index, uintptr_t data) {
    if (!Valid(index))
        return -1;
    lines_[static_cast<std::size_t>(index)].data = data;
    UpdateHorizontalExtent();
    return 0;
}

std::string TListBoxTabStops::GetString(int index) const {
    return Valid(index) ? lines_[static_cast<std::size_t>(index)].text : std::string();
}

uintptr_t TListBoxTabStops::GetItemData(int index) const {
    return Valid(index) ? lines_[static_cast<std::size_t>(index)].data : 0;
}

int TListBoxTabStops::FindExactString(const std::string& text, int startIndex) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        // The search begins after startIndex and wraps round, testing startIndex itself last: with
        // 3 lines and a start of 1 the order is 2, 0, 1. A negative start begins at 0. An empty
        // list never gets here, so n is not 0.
        const int k = ((startIndex < 0 ? -1 : startIndex) + 1 + i) % n;
        if (owl::ToWx(lines_[static_cast<std::size_t>(k)].text).CmpNoCase(owl::ToWx(text)) == 0)
            return k;
    }
    return -1;
}

// --- selection ---

bool TListBoxTabStops::IsMultipleSel() const {
    return (Attr.Style & (owl::LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
}

int TListBoxTabStops::GetSelIndex() const {
    // In a multiple-selection list this is the caret's line, which may have been toggled off;
    // GetSelIndexes gives the selected ones.
    if (IsMultipleSel())
        return caret_;
    for (int i = 0; i < GetCount(); ++i)
        if (lines_[static_cast<std::size_t>(i)].selected)
            return i;
    return -1;
}

int TListBoxTabStops::SetSelIndex(int index) {
    // An index past the end changes nothing, while -1 clears both the selection and the caret. No
    // notification is sent from here; the input methods send it themselves.
    if (index >= GetCount())
        return -1;
    for (Line& line : lines_)
        line.selected = false;
    if (index >= 0)
        lines_[static_cast<std::size_t>(index)].selected = true;
    caret_ = index;
    if (Window())
        Window()->Changed();
    return index;
}

bool TListBoxTabStops::SetSel(int index, bool select) {
    if (!IsMultipleSel() || !Valid(index))
        return false;
    lines_[static_cast<std::size_t>(index)].selected = select;
    // A repaint is enough, since neither the number of lines nor their widths changed.
    if (Window())
        Window()->Refresh();
    return true;
}

std::vector<int> TListBoxTabStops::GetSelIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (lines_[static_cast<std::size_t>(i)].selected)
            out.push_back(i);
    return out;
}

void TListBoxTabStops::Notify(unsigned code) { owl::NotifyParent(GetHandle(), code); }

void TListBoxTabStops::ClickLine(int index, bool toggle) {
    if (!Valid(index))
        return;
    if (IsMultipleSel() && toggle) {
        lines_[static_cast<std::size_t>(index)].selected = !lines_[static_cast<std::size_t>(index)].selected;
        caret_ = index;
        if (Window())
            Window()->Refresh();
    } else {
        SetSelIndex(index);
    }
    // Sent after the state is updated, so a handler that asks for the selection sees the new one.
    Notify(owl::LBN_SELCHANGE);
}

void TListBoxTabStops::DoubleClickLine(int index) {
    if (Valid(index))
        Notify(owl::LBN_DBLCLK);
}

void TListBoxTabStops::MoveCaret(int step) {
    if (GetCount() == 0)
        return;
    SetSelIndex(std::clamp(caret_ + step, 0, GetCount() - 1));
    Notify(owl::LBN_SELCHANGE);
}

// --- widths and tab stops ---

int TListBoxTabStops::TextWidth(const char* text) {
    VXCheckPtr(text);
    wxMemoryDC dc;
    // Lines can be added before the window exists; they are then measured in the default font.
    dc.SetFont(GetHandle() ? GetHandle()->GetFont() : owl::DefaultFont());
    auto width = [&](const std::string& s) { return dc.GetTextExtent(owl::ToWx(s)).x; };
    const std::string line = text;
    return iTabbedTextEnd(line, ColumnPixels(), 0, width) + width("X");
}

void TListBoxTabStops::AddWidth(int width) {
    widths_.insert(width);
    UpdateHorizontalExtent();
}

void TListBoxTabStops::RemoveWidth(int width) {
    // Erasing by iterator removes one entry. Erasing by value would also drop the widths of other
    // lines that are equally wide.
    if (auto it = widths_.find(width); it != widths_.end())
        widths_.erase(it);
    UpdateHorizontalExtent();
}

void TListBoxTabStops::UpdateHorizontalExtent() {
    const int widest = widths_.empty() ? 0 : *widths_.rbegin();
    extent_ = widest;
    if (VListWindow* w = Window()) {
        w->Changed();
        // Once every line fits, a view still scrolled to the right would hide the start of the
        // lines.
        if (w->GetClientSize().x >= widest)
            w->ScrollLeft();
    }
}

int TListBoxTabStops::GetHorizontalScroll() const {
    int x = 0, y = 0;
    if (VListWindow* w = Window())
        w->GetViewStart(&x, &y);
    return x;
}

std::vector<int> TListBoxTabStops::ColumnPixels() const { return stopPixels_; }

void TListBoxTabStops::SetColumnPixels(const std::vector<int>& pixels) {
    stopPixels_ = pixels;
    if (Window())
        Window()->Refresh();
}

bool TListBoxTabStops::SetTabStops(int count, const int* controlIds) {
    // The pointer must not be null even when count is 0.
    VXCheckPtr(controlIds);
    vAssert(count >= 0);
    tabStops_.assign(controlIds, controlIds + count);
    // tabStops_ is empty now, but stopPixels_ is untouched, so the columns stay where they were.
    if (count == 0)
        return true;
    return ApplyTabStops();
}

// Reads tabStops_ as control ids and, on success, overwrites it with dialog units. Fresh ids must
// therefore be stored before another call, as SetTabStops does.
bool TListBoxTabStops::ApplyTabStops() {
    auto* dialog = dynamic_cast<owl::TDialog*>(GetParent());
    VListWindow* w = Window();
    if (!dialog || !w || !dialog->GetHandle())
        return false;
    // If 100 dialog units are 200 pixels, the factor is 0.5 and a control at x 131 gets 65 units,
    // the fraction being cut off.
    const double unitsPerPixel = 100.0 / dialog->MapDialogRect(owl::TRect(0, 0, 100, 100)).right;
    std::vector<int> units, pixels;
    // The ids must run from left to right, because the tab layout searches the positions as an
    // ascending list. Results are gathered in local vectors, so a missing control leaves
    // stopPixels_ unchanged.
    for (int id : tabStops_) {
        owl::HWND control = dialog->GetDlgItem(id);
        if (!control)
            return false;
        const int x = w->ScreenToClient(control->GetScreenPosition()).x;
        units.push_back(static_cast<int>(x * unitsPerPixel));
        pixels.push_back(x);
    }
    tabStops_ = units;
    stopPixels_ = pixels;
    w->Refresh();
    return true;
}

// --- drawing ---

int TListBoxTabStops::LineHeight() const {
    const owl::HWND h = GetHandle();
    // The window divides by this height to find lines, so an override must return more than 0.
    return (h ? h->GetCharHeight() : 12) + 3;
}

void TListBoxTabStops::DrawLine(owl::TDC& dc, int index, const owl::TRect& rect, bool selected, bool) {
    auto colour = [](wxSystemColour c) {
        const wxColour w = wxSystemSettings::GetColour(c);
        return owl::TColor(w.Red(), w.Green(), w.Blue());
    };
    dc.FillRect(rect, owl::TBrush(colour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW)));
    dc.SetTextColor(colour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    dc.SetBkMode(owl::TRANSPARENT);
    // Centres the text in the line: between 16 and 32 with text 13 high, y is 17.
    const int y = (rect.top + rect.bottom - dc.GetTextExtent("X").cy) / 2;
    // The margin indents only the text before the first tab; later columns start exactly on their
    // stops.
    vTabbedTextOut(dc, rect.left + kTextMargin, y, GetString(index), ColumnPixels());
}
