#pragma once
// A report-style list view: rows of text in columns, several rows
// selectable, a pointer-sized value per row, sorting by a comparison the
// caller gives, and header clicks told to a callback. In a dialog template
// it is a Frame with its id, which the list takes the place of.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/control.h"

class wxListCtrl;

namespace owl {

class TListView : public TControl {
public:
    TListView(TWindow* parent, int resourceId, TModule* module = nullptr) : TControl(parent, resourceId, module) {}

    bool Create() override;

    void InsertColumn(int column, const std::string& heading, int widthPixels);
    // The new row's index (rows at and after `index` move down), or -1.
    int InsertItem(int index, const std::string& text);
    bool SetItemText(int item, int column, const std::string& text);
    std::string GetItemText(int item, int column) const;
    bool SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    int GetItemCount() const;
    bool DeleteItem(int item);
    void DeleteAllItems();
    // The next selected row after `after` (-1: from the top), or -1.
    int GetNextSelected(int after = -1) const;
    bool SetSelected(int item, bool selected);
    // Sorts the rows by their values: compare(a, b) < 0 puts a first.
    void SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare);
    // Called with the column whose header was clicked.
    void SetHeaderClick(std::function<void(int column)> onClick) { headerClick_ = std::move(onClick); }

protected:
    HWND CreateHandle(HWND parentHandle) override;

private:
    wxListCtrl* List() const;
    std::function<void(int)> headerClick_;
};

}  // namespace owl
