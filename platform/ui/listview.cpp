/*
 * Wraps wxListCtrl as a control whose rows carry a text, an icon and a pointer-sized value. Rows
 * live only in the native control, so row calls before creation have no effect and return a
 * failure or empty result. Columns are also kept in the object, because the view style may be set,
 * or columns added, before the native list can take them. User actions come back through the
 * owner's callbacks, bound in CreateHandle. Icons are loaded by name on first use and remembered
 * until the list is emptied.
 */
#include "platform/ui/listview.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "platform/ui/placeholder.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {

long StyleBits(TListView::TViewStyle style) {
    switch (style) {
    case TListView::Details: return wxLC_REPORT;
    case TListView::LargeIcons: return wxLC_ICON;
    case TListView::SmallIcons: return wxLC_SMALL_ICON;
    default: return wxLC_LIST;
    }
}

// The cast gives null both for a missing window and for one of another type, so callers need a
// single check.
wxListCtrl* ListOf(HWND h) { return dynamic_cast<wxListCtrl*>(h); }

}  // namespace

TListView::TListView(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, {}, x, y, w, h, module) {}

TListView::TListView(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module), Style(Details), FromTemplate(true) {}

// Calling it again on an existing window succeeds without doing anything.
bool TListView::Create() {
    if (IsWindow())
        return true;
    // From a template the list stands where its Frame placeholder is.
    if (FromTemplate && !TakePlaceholder(*this))
        return false;
    return TControl::Create();
}

HWND TListView::CreateHandle(HWND parentHandle) {
    auto* list = new wxListCtrl(parentHandle, Attr.Id > 0 ? Attr.Id : wxID_ANY, Position(), Extent(),
                                StyleBits(Style) | wxLC_EDIT_LABELS | (FromTemplate ? wxBORDER_SUNKEN : 0));
    // Columns added before the window existed are put in now. The other views take none;
    // SetViewStyle adds them on a later switch to details.
    if (Style == Details)
        for (size_t i = 0; i < Columns.size(); ++i)
            list->InsertColumn(static_cast<long>(i), ToWx(Columns[i].title),
                               Columns[i].right ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, Columns[i].width);
    // The list's events reach the object only while it owns the window.
    auto mine = [this, list] { return TWindow::GetWindowPtr(list) == this; };
    // Label editing is switched on in the style for every list, so refusal happens here.
    // OnBeginLabelEdit is asked only when there is an end handler; without a begin handler the
    // edit is allowed.
    list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this, mine](wxListEvent& e) {
        if (!mine() || !OnEndLabelEdit || (OnBeginLabelEdit && !OnBeginLabelEdit(static_cast<int>(e.GetIndex()))))
            e.Veto();
    });
    list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this, mine](wxListEvent& e) {
        if (!mine() || !OnEndLabelEdit)
            return;
        std::string text = e.GetLabel().utf8_string();
        // A null text means the edit was cancelled. The pointer is to a local string, so the owner
        // must copy the text if it is to outlast the call.
        OnEndLabelEdit(static_cast<int>(e.GetIndex()), e.IsEditCancelled() ? nullptr : &text);
        e.Veto();  // the owner sets the row's text when the rename succeeded
    });
    list->Bind(wxEVT_LIST_COL_CLICK, [this, mine](wxListEvent& e) {
        if (mine() && OnColumnClick)
            OnColumnClick(e.GetColumn());
    });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, mine](wxListEvent& e) {
        if (mine() && OnOpen)
            OnOpen(static_cast<int>(e.GetIndex()));
    });
    list->Bind(wxEVT_LIST_KEY_DOWN, [this, mine](wxListEvent& e) {
        if (mine() && e.GetKeyCode() == WXK_DELETE && OnDeleteKey)
            OnDeleteKey();
        // Lets the list go on with its own handling of the key, such as moving the selection.
        e.Skip();
    });
    return list;
}

void TListView::SetViewStyle(TViewStyle style) {
    Style = style;
    if (auto* list = ListOf(GetHandle()))
        list->SetSingleStyle(StyleBits(style));
    // The column count is tested so that returning to details does not insert the columns a second
    // time.
    if (auto* list = ListOf(GetHandle()); list && style == Details && list->GetColumnCount() == 0)
        for (size_t i = 0; i < Columns.size(); ++i)
            list->InsertColumn(static_cast<long>(i), ToWx(Columns[i].title),
                               Columns[i].right ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, Columns[i].width);
}

void TListView::InsertColumn(int column, const std::string& title, int width, bool alignRight) {
    // A position past the end appends: 5 with two stored columns becomes 2. A negative one turns
    // into a huge size_t and appends as well.
    Columns.insert(Columns.begin() + std::min<size_t>(column, Columns.size()), {title, width, alignRight});
    // Outside the details view the column is only remembered.
    if (auto* list = ListOf(GetHandle()); list && list->InReportView())
        list->InsertColumn(column, ToWx(title), alignRight ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, width);
}

// Returns the image index for a theme icon name, loading it if needed, or -1 for no icon.
int TListView::IconIndex(const std::string& name) {
    auto* list = ListOf(GetHandle());
    if (!list || name.empty())
        return -1;
    if (auto it = Icons.find(name); it != Icons.end())
        return it->second;
    // The two lists are created together, and AssignImageList hands their ownership to the
    // control.
    if (!list->GetImageList(wxIMAGE_LIST_SMALL)) {
        list->AssignImageList(new wxImageList(16, 16), wxIMAGE_LIST_SMALL);
        list->AssignImageList(new wxImageList(32, 32), wxIMAGE_LIST_NORMAL);
    }
    // A name the theme does not know falls back to the plain file icon, in each size separately.
    wxBitmap small = wxArtProvider::GetBitmap(ToWx(name), wxART_LIST, wxSize(16, 16));
    if (!small.IsOk())
        small = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, wxSize(16, 16));
    wxBitmap large = wxArtProvider::GetBitmap(ToWx(name), wxART_OTHER, wxSize(32, 32));
    if (!large.IsOk())
        large = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(32, 32));
    // Each new name adds one image to both lists, so they grow in step and the small image's index
    // also fits the large one.
    int index = list->GetImageList(wxIMAGE_LIST_SMALL)->Add(small);
    list->GetImageList(wxIMAGE_LIST_NORMAL)->Add(large);
    Icons[name] = index;
    return index;
}

int TListView::AddItem(const std::string& text, uintptr_t data, const std::string& iconName) {
    auto* list = ListOf(GetHandle());
    if (!list)
        return -1;
    long row = list->InsertItem(list->GetItemCount(), ToWx(text), IconIndex(iconName));
    // The value is attached after insertion because it needs the row's index; SortItems later
    // compares these values.
    if (row >= 0)
        list->SetItemPtrData(row, data);
    return static_cast<int>(row);
}

int TListView::InsertItem(int row, const std::string& text) {
    auto* list = ListOf(GetHandle());
    // A row equal to the count is allowed and appends. The new row has neither an icon nor a value
    // of its own.
    if (!list || row < 0 || row > list->GetItemCount())
        return -1;
    return static_cast<int>(list->InsertItem(row, ToWx(text)));
}

bool TListView::SetItemText(int row, int column, const std::string& text) {
    // Columns other than the first exist in the details view only.
    auto* list = ListOf(GetHandle());
    // Column 0 is the row's label and is accepted even when the list has no columns, as in the
    // icon views.
    if (!list || row < 0 || row >= list->GetItemCount() || column < 0 ||
        (column > 0 && column >= list->GetColumnCount()))
        return false;
    list->SetItem(row, column, ToWx(text));
    return true;
}

bool TListView::SetItemData(int row, uintptr_t data) {
    auto* list = ListOf(GetHandle());
    // The range check comes first, so the control is never asked about a row it lacks.
    return list && row >= 0 && row < list->GetItemCount() && list->SetItemPtrData(row, data);
}

bool TListView::DeleteItem(int row) {
    auto* list = ListOf(GetHandle());
    return list && row >= 0 && row < list->GetItemCount() && list->DeleteItem(row);
}

std::string TListView::GetItemText(int row, int column) const {
    auto* list = ListOf(GetHandle());
    // An empty result can mean a bad row or column as well as an empty cell.
    if (!list || row < 0 || row >= list->GetItemCount() || (column > 0 && column >= list->GetColumnCount()))
        return {};
    return list->GetItemText(row, column).utf8_string();
}

uintptr_t TListView::GetItemData(int row) const {
    auto* list = ListOf(GetHandle());
    // A result of 0 is ambiguous too: there is no such row, or its value is 0.
    return list && row >= 0 && row < list->GetItemCount() ? list->GetItemData(row) : 0;
}

int TListView::GetItemCount() const {
    auto* list = ListOf(GetHandle());
    return list ? list->GetItemCount() : 0;
}

void TListView::DeleteAllItems() {
    if (auto* list = ListOf(GetHandle())) {
        list->DeleteAllItems();
        // The images go together with the rows; IconIndex creates new lists when the next icon is
        // wanted.
        list->AssignImageList(nullptr, wxIMAGE_LIST_SMALL);
        list->AssignImageList(nullptr, wxIMAGE_LIST_NORMAL);
    }
    // Must accompany the removal of the image lists, or remembered indexes would point into lists
    // that are gone.
    Icons.clear();
}

void TListView::SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare) {
    auto* list = ListOf(GetHandle());
    if (!list)
        return;
    // The native sort takes a plain function and one integer, so the address of compare travels in
    // that integer and is cast back inside. This works because the sort finishes before SortItems
    // returns. The compared arguments are the rows' values, not their indexes, and row indexes
    // held from before may no longer fit afterwards.
    list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr order) {
            return (*reinterpret_cast<const std::function<int(uintptr_t, uintptr_t)>*>(order))(
                static_cast<uintptr_t>(a), static_cast<uintptr_t>(b));
        },
        reinterpret_cast<wxIntPtr>(&compare));
}

std::vector<int> TListView::GetSelectedRows() const {
    std::vector<int> rows;
    auto* list = ListOf(GetHandle());
    if (!list)
        return rows;
    // Starting at -1 includes row 0, and a negative result ends the search. The rows come out in
    // ascending order, so a caller deleting them should go from the last to the first, as each
    // deletion shifts the rows below it.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(row));
    return rows;
}

int TListView::GetNextSelected(int after) const {
    auto* list = ListOf(GetHandle());
    return list ? static_cast<int>(list->GetNextItem(after, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

bool TListView::SetSelected(int row, bool selected) {
    auto* list = ListOf(GetHandle());
    if (!list || row < 0 || row >= list->GetItemCount())
        return false;
    // The last argument is a mask that limits the change to the selected state, leaving focus
    // alone.
    return list->SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void TListView::EnsureVisible(int row) {
    if (auto* list = ListOf(GetHandle()); list && row >= 0 && row < list->GetItemCount())
        list->EnsureVisible(row);
}

void TListView::EditLabel(int row) {
    // Starting an edit this way still raises the begin event, so the handler in CreateHandle can
    // refuse it.
    if (auto* list = ListOf(GetHandle()); list && row >= 0 && row < list->GetItemCount())
        list->EditLabel(row);
}

}  // namespace owl
