#pragma once
// The tree and table control of the program's lists: items in display order,
// each with a text per column, an indentation level, a pointer-sized value,
// two pictures and a selected state; titled columns; folding of an item's
// deeper items. Callers use the typed operations; the control tells its
// parent (as command notifications) when the current item changes, when
// the user opens an item and when the user clicks a cell.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"

class TSftTreeWindow;

// Pictures the control draws itself.
enum class TItemPicture : uint8_t { None, Drive, ClosedFolder, OpenFolder, File, Checked, Unchecked };

struct TSftColumn {
    int Width = 40;         // pixels; -1: the rest of the control's width
    int Align = 0;          // texts: 0 left, 1 right, 2 centre
    int TitleAlign = 0x40;  // the title's alignment in its low bits
    std::string Title;
};

class TSftTree : public owl::TControl {
public:
    enum : unsigned { ntSelChange = 5, ntOpenByMouse = 34, ntCellClick = 35, ntOpenByKey = 45 };

    TSftTree(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    // Over the frame with this id in the parent dialog's template.
    TSftTree(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    ~TSftTree() override;

    bool Create() override;

    // Items. Indexes count from 0 in display order; failures are -1.
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);  // -1: at the end
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetItemLevel(int index) const;  // negative when there is no such item
    int SetItemLevel(int index, int level);
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t value);
    int FindItemData(int start, uintptr_t value) const;
    int SetItemBitmap(int index, TItemPicture picture);
    TItemPicture GetItemBitmap(int index) const;
    // index -1: every item.
    int SetItemBitmap2(int index, TItemPicture picture);
    TItemPicture GetItemBitmap2(int index) const;
    // The pictures of items without their own: folded parent, open parent, leaf.
    void SetItemBitmaps(TItemPicture closed, TItemPicture open, TItemPicture leaf);

    // Column-wise operations act on the column chosen by SelectColumn.
    int SelectColumn(int column);
    int GetSelectedColumn() const { return column_; }
    std::string GetText(int index) const;
    int SetText(int index, const std::string& text);
    int SetColumnTitle(const std::string& text);
    int FindString(int start, const std::string& text) const;  // exact, without regard to case
    // Sorts the items by the selected column: cmp(text1, text2, value1, value2), or case-insensitive order.
    using TCompare = std::function<int(const std::string&, const std::string&, uintptr_t, uintptr_t)>;
    void Sort(const TCompare& cmp = {});

    int SetColumnText(const std::string& text, int row, int column);
    std::string GetColumnText(int row, int column);
    int FindColumnString(const std::string& text, int start, int column);
    void SetColumnTitleText(int column, const std::string& text);
    void SortColumn(int column, const TCompare& cmp = {});

    // Columns.
    void SetColumnInfo(const std::vector<TSftColumn>& columns);
    const std::vector<TSftColumn>& GetColumnInfo() const { return columns_; }
    void ShowColumnTitles(bool show);
    bool ColumnTitlesShown() const { return titles_; }
    // Widths from the widest text (title included); column -1: all.
    void AutoSizeColumns(int column = -1);
    // The cell's rectangle in client coordinates; empty when not visible.
    owl::TRect GetCellRect(int row, int column) const;
    // The pixel width the control gives a text.
    int TextWidth(const std::string& text) const;

    // Current item, focus item, top item and selection.
    int GetCurSel() const { return current_; }
    int SetCurSel(int index);
    int GetCaretIndex() const { return caret_; }
    int SetCaretIndex(int index);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetSel(int index) const;
    int SetSel(bool select, int index);  // index -1: every item
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int SetSelItems(bool select, int count, const int* indexes);
    void SetMultipleSelection(bool on) { multiple_ = on; }

    // Folding: an item whose next item is deeper has children.
    bool HasChildren(int index) const;
    bool IsExpanded(int index) const;
    int Expand(int index, bool expand);
    bool IsItemVisible(int index) const;

    // Called for the value of every deleted item.
    void SetDeleteCallback(std::function<void(uintptr_t)> callback) { onDelete_ = std::move(callback); }

    // What a user does, for the window and for tests: click a row, open it.
    void ClickItem(int index, bool toggle = false);
    void OpenItem(int index, unsigned how = ntOpenByMouse);
    // A mouse click on a cell: the click on its row, then ntCellClick to the parent.
    void ClickCell(int index, int column, bool toggle = false);
    // The column of the last click on a cell; -1 before the first.
    int GetMouseColumn() const { return mouseColumn_; }

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;
    // The current item changed, or the user opened an item: by default the parent is told.
    virtual void EvSelChange();
    virtual void EvOpenItem(unsigned how);

    struct Item {
        std::vector<std::string> texts;
        int level = 0;
        uintptr_t value = 0;
        TItemPicture picture = TItemPicture::None;
        TItemPicture picture2 = TItemPicture::None;
        bool selected = false;
        bool collapsed = false;
    };

private:
    friend class TSftTreeWindow;
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
    void Changed();
    TItemPicture PictureOf(int index) const;
    TSftTreeWindow* Window() const;

    std::vector<Item> items_;
    std::vector<TSftColumn> columns_{TSftColumn{-1, 0, 0, {}}};
    int column_ = 0;
    int mouseColumn_ = -1;
    int current_ = -1;
    int caret_ = -1;
    int top_ = 0;
    bool titles_ = false;
    bool multiple_ = false;
    TItemPicture closed_ = TItemPicture::None, open_ = TItemPicture::None, leaf_ = TItemPicture::None;
    std::function<void(uintptr_t)> onDelete_;
    TSftTreeWindow* window_ = nullptr;
};
