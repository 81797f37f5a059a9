#pragma once
// The order of a pane's rows: directories and files compared by the sort
// column, and what a click on a column header does to the sort state.

#include <cstdint>
#include <string>

#include "nerabell/core/interfaces.h"

namespace nerabell {

enum SortColumn : int32_t { kSortName = 0, kSortSize = 1, kSortType = 2, kSortModified = 3, kSortAttributes = 4 };

// What the comparison reads of a row's object; a value that cannot be had
// counts as empty or zero.
struct RowKeys {
    bool directory = false;
    bool canMakeDirectory = false;  // a directory's new-folder flag
    std::u16string path;            // directories only
    std::u16string name;
    std::u16string type;
    ULONG size = 0;
    SYSTEMTIME modified{};
    int32_t attributes = 0;
};

RowKeys ReadRowKeys(ISystemInfo* object);

// Negative, 0 or positive, before the sort state's reverse flag: a directory
// is higher than a file; directories without the new-folder flag are lower
// than those with it, else by path descending; files by the column (Modified
// ascending, the others descending).
int CompareRows(const RowKeys& a, const RowKeys& b, int32_t column);

struct SortState {
    bool reverse = true;
    int32_t column = kSortName;

    // A new column sorts reversed; the same column toggles.
    void Click(int32_t clicked);
    // The order the list shows: negative when `a` comes first.
    int Compare(const RowKeys& a, const RowKeys& b) const
    {
        int c = CompareRows(a, b, column);
        return reverse ? -c : c;
    }
};

}  // namespace nerabell
