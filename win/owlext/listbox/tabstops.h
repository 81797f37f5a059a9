#pragma once
// A list box whose columns line up with controls of its dialog (the column
// titles above it), and whose horizontal scrolling range follows its widest
// line. The platform's list box can neither set tab stops nor a horizontal
// range, so this list draws its lines itself.

#include <set>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "win/owlext/listbox/listbox.h"

class VListWindow;

class TListBoxTabStops : public VListBox {
public:
    // The parent must be a dialog (assertion failure otherwise).
    TListBoxTabStops(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    // Tab stops at the left edges of the parent dialog's controls with these ids.
    TListBoxTabStops(owl::TWindow* parent, int resourceId, int count, const int* controlIds,
                     owl::TModule* module = nullptr);
    ~TListBoxTabStops() override;

    int AddString(const std::string& text) override;
    int InsertString(const std::string& text, int index) override;
    int DeleteString(int index) override;
    void ClearList() override;
    int SetItemData(int index, uintptr_t data) override;
    int GetCount() const override { return static_cast<int>(lines_.size()); }
    std::string GetString(int index) const override;
    uintptr_t GetItemData(int index) const override;
    int GetSelIndex() const override;
    int SetSelIndex(int index) override;
    int FindExactString(const std::string& text, int startIndex = -1) const override;
    bool SetSel(int index, bool select) override;
    std::vector<int> GetSelIndexes() const override;
    bool IsMultipleSel() const override;

    // Replaces the tab stops by the left edges of these controls; count 0
    // keeps the list's current stops. False when they cannot be applied.
    bool SetTabStops(int count, const int* controlIds);
    // Pixels a line takes: its text (at the tab stops when it has tabs) and an "X".
    virtual int TextWidth(const char* text);
    virtual bool ApplyTabStops();

    bool Create() override;
    void SetupWindow() override;

    // Tab stops in dialog units once applied (control ids before).
    const std::vector<int>& GetTabStops() const { return tabStops_; }
    // The horizontal scrolling range in pixels, and how far the list is scrolled.
    int GetHorizontalExtent() const { return extent_; }
    int GetHorizontalScroll() const;
    // The x positions in pixels where the text of each column starts.
    std::vector<int> ColumnPixels() const;

    // Drawing and input, called by the list's window.
    virtual int LineHeight() const;
    virtual void DrawLine(owl::TDC& dc, int index, const owl::TRect& rect, bool selected, bool caret);
    void ClickLine(int index, bool toggle);
    void DoubleClickLine(int index);
    void MoveCaret(int step);
    int GetCaretIndex() const { return caret_; }

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;
    // The lines alone, without counting their widths.
    int InsertLine(const std::string& text, int index);
    int EraseLine(int index);
    // Where a new line goes: its sorted place, or the end.
    int SortedIndex(const std::string& text) const;
    void SetColumnPixels(const std::vector<int>& pixels);
    void RemoveWidth(int width);
    void AddWidth(int width);
    void UpdateHorizontalExtent();
    VListWindow* Window() const;

private:
    struct Line {
        std::string text;
        uintptr_t data = 0;
        bool selected = false;
    };
    bool Sorted() const { return (Attr.Style & owl::LBS_SORT) != 0; }
    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    void Notify(unsigned code);

    std::vector<Line> lines_;
    int caret_ = -1;
    std::multiset<int> widths_;
    std::vector<int> tabStops_;
    std::vector<int> stopPixels_;  // where the applied stops lie, in the list's pixels
    int extent_ = 0;
    VListWindow* window_ = nullptr;
};
