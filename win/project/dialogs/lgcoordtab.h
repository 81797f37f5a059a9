#pragma once
// The control-point table of the local-grid dialog: one row per point over
// VLocalGridTableRules, ticked when the point takes part in the fit. Space,
// Insert, Delete and F2 act on the current row; a cell is edited in a small
// editor opened on it, an angle cell in the degree-minute-second editor, and
// Tab and Shift+Tab move to the next or previous editable cell.

#include <functional>
#include <memory>
#include <string>

#include "toolkits/sfttree/sfttable.h"
#include "win/project/rules/lgtable.h"

class VLocalGridCoordinateTable : public VSftTreeTable {
public:
    // changed: the rows were shown again (the dialog updates what it shows
    // about them).
    VLocalGridCoordinateTable(owl::TWindow* parent, int id, std::unique_ptr<VLocalGridTableRules> rules,
                              std::function<void()> changed);
    ~VLocalGridCoordinateTable() override;

    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;

    VLocalGridTableRules& Rules() { return *rules_; }
    void ShowRows();
    // Stores `text` in a cell as the editor would; false when refused.
    bool EditCell(int row, int column, const std::string& text);
    // Opens the cell's editor as a double click does.
    void EditCell(int row, int column);
    void EditCurrentCell();
    // Tab (Shift+Tab backward) from that cell: the next editable cell's
    // editor, or the next control of the dialog after the last cell (false).
    bool TabFrom(int row, int column, bool backward);

private:
    std::unique_ptr<VLocalGridTableRules> rules_;
    std::function<void()> changed_;
};
