#pragma once
// The window that draws a TSftTree: column titles, rows with indentation,
// fold buttons and pictures, the selection; it passes clicks, double clicks
// and keys back to the tree. Only sfttree.cpp uses it.

#include <vector>

#include <wx/scrolwin.h>

#include "toolkits/sfttree/sfttree.h"

class TSftTreeWindow : public wxScrolledCanvas {
public:
    TSftTreeWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, TSftTree& tree);

    // The tree's contents changed: redo the visible rows and the scrolling.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    int RowHeight() const;
    int HeaderHeight() const;
    // Index of the visible row at the window's y, -1 for none.
    int ItemAt(int y) const;
    // The row of an item among the visible ones, -1 when folded away.
    int RowOf(int index) const;
    int ItemOfRow(int row) const {
        return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : -1;
    }
    // Left edges of the columns and the width of each (the last may fill the window).
    std::vector<int> ColumnLefts(std::vector<int>* widths = nullptr) const;
    void ScrollToRow(int row);
    int FirstVisibleRow() const;
    static constexpr int kIndent = 16;
    static constexpr int kPicture = 16;

private:
    // Whether the tree object still owns this window.
    bool Alive() const;
    void Rebuild();
    void OnPaint(wxPaintEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftDClick(wxMouseEvent& e);
    void OnKey(wxKeyEvent& e);
    void DrawPicture(wxDC& dc, TItemPicture picture, int x, int y);

    TSftTree& tree_;
    std::vector<int> rows_;  // item index of each visible row
};
