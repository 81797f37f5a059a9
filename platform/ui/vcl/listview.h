#pragma once
// A read-only report list: rows of a caption and sub-items under columns.

#include <string>
#include <vector>

#include "platform/ui/listview.h"
#include "platform/ui/vcl/controls.h"

namespace vcl {

class TListView : public TControlOf<owl::TListView> {
public:
    struct TListColumn {
        std::string caption;
        int width;
    };
    TListView(TForm* form, int id, int x, int y, int w, int h, std::vector<TListColumn> columns);

    // Appends a row; returns its index.
    int Add(const std::string& caption, const std::vector<std::string>& subItems);
    void Clear();
    int Count() const { return static_cast<int>(rows_.size()); }
    // Caption (0) or sub-item (1..) of a row.
    const std::string& Cell(int row, int column) const;
    void SetupWindow() override;

private:
    std::vector<TListColumn> columns_;
    std::vector<std::vector<std::string>> rows_;  // kept for the window and before it exists
};

}  // namespace vcl
