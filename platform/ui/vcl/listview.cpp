/*
 * Keeps the rows in rows_ and mirrors them into the platform list while a window exists. Rows
 * added earlier are replayed by SetupWindow, so callers may fill the list before or after
 * creation.
 */
#include "platform/ui/vcl/listview.h"

namespace vcl {

TListView::TListView(TForm* form, int id, int x, int y, int w, int h, std::vector<TListColumn> columns)
    : TControlOf(form, id, x, y, w, h), columns_(std::move(columns))
{
}

void TListView::SetupWindow()
{
    TControlOf::SetupWindow();
    SetViewStyle(Details);
    for (size_t c = 0; c < columns_.size(); ++c)
        InsertColumn(static_cast<int>(c), columns_[c].caption, columns_[c].width);
    for (size_t r = 0; r < rows_.size(); ++r) {
        // Cell 0 exists in each row, because Add starts the row with the caption even when there
        // are no sub-items.
        InsertItem(static_cast<int>(r), rows_[r][0]);
        for (size_t c = 1; c < rows_[r].size(); ++c)
            SetItemText(static_cast<int>(r), static_cast<int>(c), rows_[r][c]);
    }
}

int TListView::Add(const std::string& caption, const std::vector<std::string>& subItems)
{
    std::vector<std::string> row{caption};
    row.insert(row.end(), subItems.begin(), subItems.end());
    rows_.push_back(row);
    const int at = Count() - 1;
    if (GetHandle()) {
        InsertItem(at, caption);
        for (size_t c = 1; c < row.size(); ++c)
            SetItemText(at, static_cast<int>(c), row[c]);
    }
    return at;
}

void TListView::Clear()
{
    rows_.clear();
    if (GetHandle())
        DeleteAllItems();
}

const std::string& TListView::Cell(int row, int column) const
{
    // Both lookups are checked: an index out of range, negative ones included, throws
    // std::out_of_range.
    return rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

}  // namespace vcl
