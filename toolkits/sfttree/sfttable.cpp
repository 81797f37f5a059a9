/*
 * Turns the tree control into a table whose rows are items with one text per column. DefineColumns
 * has to come first, since alignments and samples assert that it has run, and all three belong
 * before SetupWindow, which turns the samples into widths. InitTable is called last in the setup,
 * when the columns have their sizes, so it is the place for a derived class to add rows. Adding
 * and changing rows both go through FillRow.
 */
#include "toolkits/sfttree/sfttable.h"

#include <algorithm>

#include "indep/except/vxbase.h"
#include "platform/ui/controls.h"
#include "platform/ui/module.h"

VSftTreeTable::VSftTreeTable(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : TSftTree(parent, resourceId, module) {
    SetColumnInfo({TSftColumn{40, 0, 0x40, {}}});
}

VSftTreeTable::VSftTreeTable(owl::TWindow* parent, int id, int x, int y, int w, int h)
    : TSftTree(parent, id, x, y, w, h) {
    SetColumnInfo({TSftColumn{40, 0, 0x40, {}}});
}

void VSftTreeTable::DefineColumns(std::initializer_list<unsigned> titleIds) {
    vAssert(titleIds.size() >= 1 && *titleIds.begin() != 0);
    std::vector<TSftColumn> columns;
    for (unsigned id : titleIds) {
        std::string title;
        // A title that cannot be loaded is replaced by a text with its id, for example "(#R7)
        // Internal Software Error.", so the column still exists and the positions of the others
        // hold.
        if (!GetModule() || !GetModule()->LoadString(id, title))
            title = "(#R" + std::to_string(id) + ") Internal Software Error.";
        columns.push_back(TSftColumn{40, 0, 0x40, title.substr(0, 99)});
    }
    SetColumnInfo(columns);
    defined_ = true;
    // Samples belong to the columns they were given for, so SetSampleTexts must be called again
    // after a new definition.
    samples_.clear();
}

int VSftTreeTable::SetColumnAlignments(std::initializer_list<int> alignments) {
    vAssert(defined_ && alignments.size() >= 1);
    std::vector<TSftColumn> columns = GetColumnInfo();
    // Surplus alignments are ignored, and columns without one keep theirs: three alignments for
    // two columns set two and return 2.
    const size_t n = std::min(alignments.size(), columns.size());
    auto a = alignments.begin();
    for (size_t c = 0; c < n; ++c, ++a) {
        columns[c].Align = *a;
        columns[c].TitleAlign = *a + 0x40;
    }
    SetColumnInfo(columns);
    return static_cast<int>(n);
}

void VSftTreeTable::SetSampleTexts(std::initializer_list<std::string> samples) {
    vAssert(defined_ && samples.size() >= 1);
    samples_.assign(samples.begin(), samples.begin() + static_cast<long>(std::min<size_t>(samples.size(), ColumnCount())));
}

int VSftTreeTable::FillRow(int row, std::initializer_list<std::string> texts, int firstColumn) {
    const int n = std::min(static_cast<int>(texts.size()), ColumnCount());
    // The texts are counted from column 0 even when firstColumn is higher, so InsertRow can pass
    // its whole list and skip the text it has already stored.
    auto t = texts.begin() + firstColumn;
    for (int c = firstColumn; c < n; ++c, ++t)
        if (SetColumnText(*t, row, c) < 0)
            return -1;
    return row;
}

int VSftTreeTable::AddRow(std::initializer_list<std::string> texts) { return InsertRow(-1, texts); }

int VSftTreeTable::InsertRow(int index, std::initializer_list<std::string> texts) {
    vAssert(index >= -1 && texts.size() >= 1);
    SelectColumn(0);
    const int row = InsertString(index, *texts.begin());
    if (row < 0)
        return -1;
    if (FillRow(row, texts, 1) < 0) {
        // Removes the half-filled row, so a failed insertion leaves no trace in the table.
        DeleteString(row);
        return -1;
    }
    return row;
}

int VSftTreeTable::SetRowTexts(int row, std::initializer_list<std::string> texts) {
    vAssert(row >= -1 && texts.size() >= 1);
    // Unlike InsertRow, a failure here keeps the texts written before it. A row of -1 passes the
    // assertion but gives -1 as the result.
    return FillRow(row, texts, 0);
}

void VSftTreeTable::DeleteRow(int row) {
    vAssert(row >= 0);
    DeleteString(row);
}

void VSftTreeTable::SetupWindow() {
    TSftTree::SetupWindow();
    SetupLook();
    std::vector<TSftColumn> columns = GetColumnInfo();
    const size_t n = std::min(samples_.size(), columns.size());
    for (size_t c = 0; c < n; ++c) {
        if (!samples_[c].empty())
            columns[c].Width = TextWidth(samples_[c]);
        else
            columns[c].Width = c + 1 == columns.size() ? -1 : 40;
    }
    SetColumnInfo(columns);
    AdjustColumns();
    InitTable();
}

void VSftTreeTable::SetupLook() { ShowColumnTitles(true); }

void VSftTreeTable::AdjustColumns() {
    if (samples_.empty()) {
        AutoSizeColumns(-1);
        return;
    }
    // The samples are put in a temporary row so that they are measured like real contents, titles
    // included.
    const int row = AddString("");
    if (row >= 0)
        for (size_t c = 0; c < samples_.size(); ++c)
            if (SetColumnText(samples_[c], row, static_cast<int>(c)) < 0)
                break;
    AutoSizeColumns(-1);
    // This removes the temporary row and with it any rows added before the setup.
    ResetContent();
}

void VSftTreeTable::EvSetFocus(owl::HWND lostFocus) {
    auto* edit = dynamic_cast<owl::TEdit*>(owl::TWindow::GetWindowPtr(lostFocus));
    // If focus comes from an edit field whose content is not valid, it is handed back and the base
    // class is not told, so the user stays in that field.
    if (edit && !edit->IsValid(false)) {
        edit->SetFocus();
        return;
    }
    TSftTree::EvSetFocus(lostFocus);
}
