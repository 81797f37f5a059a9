#pragma once
// A list view: rows of a text, an icon and a pointer-sized value, with
// columns in the details view, label editing, sorting by a comparison of the
// rows' values, and several selected rows. Icons are named as in the
// desktop's icon theme. In a dialog template it is a Frame with its id,
// which the list takes the place of (in the details view).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace owl {

class TListView : public TControl {
public:
    enum TViewStyle { List, Details, LargeIcons, SmallIcons };

    TListView(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListView(TWindow* parent, int resourceId, TModule* module = nullptr);

    bool Create() override;

    void SetViewStyle(TViewStyle style);
    TViewStyle GetViewStyle() const { return Style; }
    void InsertColumn(int column, const std::string& title, int width, bool alignRight = false);
    // The new row's index.
    int AddItem(const std::string& text, uintptr_t data, const std::string& iconName);
    // The new row's index (rows at and after `row` move down), or -1.
    int InsertItem(int row, const std::string& text);
    bool SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column = 0) const;
    bool SetItemData(int row, uintptr_t data);
    uintptr_t GetItemData(int row) const;
    int GetItemCount() const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    // Orders the rows by their values: negative when the first comes first.
    void SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare);
    std::vector<int> GetSelectedRows() const;
    // The next selected row after `after` (-1: from the top), or -1.
    int GetNextSelected(int after = -1) const;
    bool SetSelected(int row, bool selected);
    void EnsureVisible(int row);
    // Opens the row's label for editing.
    void EditLabel(int row);

    // What the owner hears. A label edit may be refused when it begins; its
    // end gives the new text, or none when it was cancelled. Without an end
    // handler labels are not editable.
    std::function<bool(int row)> OnBeginLabelEdit;
    std::function<void(int row, const std::string* text)> OnEndLabelEdit;
    std::function<void(int column)> OnColumnClick;
    std::function<void(int row)> OnOpen;
    std::function<void()> OnDeleteKey;

protected:
    HWND CreateHandle(HWND parentHandle) override;

private:
    int IconIndex(const std::string& name);

    TViewStyle Style = List;
    bool FromTemplate = false;
    struct Column {
        std::string title;
        int width;
        bool right;
    };
    std::vector<Column> Columns;
    std::map<std::string, int> Icons;
};

}  // namespace owl
