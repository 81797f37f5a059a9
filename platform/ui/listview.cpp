#include "platform/ui/listview.h"

#include <wx/listctrl.h>

#include "platform/ui/placeholder.h"

namespace owl {

bool TListView::Create() {
    if (IsWindow())
        return true;
    return TakePlaceholder(*this) && TControl::Create();
}

HWND TListView::CreateHandle(HWND parentHandle) {
    auto* list = new wxListCtrl(parentHandle, Attr.Id > 0 ? Attr.Id : wxID_ANY, Position(), Extent(),
                                wxLC_REPORT | wxBORDER_SUNKEN);
    list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
        if (headerClick_)
            headerClick_(e.GetColumn());
    });
    return list;
}

wxListCtrl* TListView::List() const { return dynamic_cast<wxListCtrl*>(GetHandle()); }

void TListView::InsertColumn(int column, const std::string& heading, int widthPixels) {
    if (auto* l = List())
        l->InsertColumn(column, wxString::FromUTF8(heading), wxLIST_FORMAT_LEFT, widthPixels);
}

int TListView::InsertItem(int index, const std::string& text) {
    auto* l = List();
    if (!l || index < 0 || index > l->GetItemCount())
        return -1;
    return static_cast<int>(l->InsertItem(index, wxString::FromUTF8(text)));
}

bool TListView::SetItemText(int item, int column, const std::string& text) {
    auto* l = List();
    if (!l || item < 0 || item >= l->GetItemCount() || column < 0 || column >= l->GetColumnCount())
        return false;
    l->SetItem(item, column, wxString::FromUTF8(text));
    return true;
}

std::string TListView::GetItemText(int item, int column) const {
    auto* l = List();
    if (!l || item < 0 || item >= l->GetItemCount() || column < 0 || column >= l->GetColumnCount())
        return {};
    return l->GetItemText(item, column).utf8_string();
}

bool TListView::SetItemData(int item, uintptr_t data) {
    auto* l = List();
    return l && item >= 0 && item < l->GetItemCount() && l->SetItemPtrData(item, data);
}

uintptr_t TListView::GetItemData(int item) const {
    auto* l = List();
    return l && item >= 0 && item < l->GetItemCount() ? static_cast<uintptr_t>(l->GetItemData(item)) : 0;
}

int TListView::GetItemCount() const {
    auto* l = List();
    return l ? l->GetItemCount() : 0;
}

bool TListView::DeleteItem(int item) {
    auto* l = List();
    return l && item >= 0 && item < l->GetItemCount() && l->DeleteItem(item);
}

void TListView::DeleteAllItems() {
    if (auto* l = List())
        l->DeleteAllItems();
}

int TListView::GetNextSelected(int after) const {
    auto* l = List();
    return l ? static_cast<int>(l->GetNextItem(after, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

bool TListView::SetSelected(int item, bool selected) {
    auto* l = List();
    if (!l || item < 0 || item >= l->GetItemCount())
        return false;
    return l->SetItemState(item, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void TListView::SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare) {
    auto* l = List();
    if (!l)
        return;
    auto call = [](wxIntPtr a, wxIntPtr b, wxIntPtr data) {
        const auto& f = *reinterpret_cast<const std::function<int(uintptr_t, uintptr_t)>*>(data);
        return f(static_cast<uintptr_t>(a), static_cast<uintptr_t>(b));
    };
    l->SortItems(call, reinterpret_cast<wxIntPtr>(&compare));
}

}  // namespace owl
