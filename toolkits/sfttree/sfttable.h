#pragma once
// The tree control as a table with titled columns, declared by string-table
// ids, alignments and sample texts; the columns are sized from the samples
// when the window is set up. Rows are added with one text per column.

#include <initializer_list>
#include <string>
#include <vector>

#include "toolkits/sfttree/sfttree.h"

class VSftTreeTable : public TSftTree {
public:
    VSftTreeTable(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    VSftTreeTable(owl::TWindow* parent, int id, int x, int y, int w, int h);

    // Titles from the string table; at least one, the first not 0 (assertions).
    void DefineColumns(std::initializer_list<unsigned> titleIds);
    // Returns the number of columns set.
    int SetColumnAlignments(std::initializer_list<int> alignments);
    void SetSampleTexts(std::initializer_list<std::string> samples);

    // Texts beyond the columns are left out; -1 when a text cannot be set
    // (the row is then removed again).
    int AddRow(std::initializer_list<std::string> texts);
    int InsertRow(int index, std::initializer_list<std::string> texts);
    int SetRowTexts(int row, std::initializer_list<std::string> texts);
    void DeleteRow(int row);

    void SetupWindow() override;
    void EvSetFocus(owl::HWND lostFocus) override;

    int ColumnCount() const { return static_cast<int>(GetColumnInfo().size()); }
    const std::vector<std::string>& SampleTexts() const { return samples_; }

protected:
    virtual void InitTable() {}
    virtual void AdjustColumns();
    virtual void SetupLook();

private:
    int FillRow(int row, std::initializer_list<std::string> texts, int firstColumn);

    bool defined_ = false;
    std::vector<std::string> samples_;
};
