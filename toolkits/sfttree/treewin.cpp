/*
 * Draws the tree control and turns mouse and keyboard input into calls on it. The items belong to
 * the tree; this window keeps only rows_, the ascending indexes of the items not folded away, and
 * scrolls, paints and finds clicked items by position in that list. Refresh rebuilds the list, so
 * it must follow each change to items, levels or folding before rows_ is used again. Handlers and
 * painting first ask Alive whether the window still belongs to its tree.
 */
#include "toolkits/sfttree/treewin.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/wx.h>

#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

TSftTreeWindow::TSftTreeWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, TSftTree& tree)
    : wxScrolledCanvas(parent, id, pos, size, wxBORDER_SUNKEN | wxVSCROLL | wxWANTS_CHARS), tree_(tree) {
    // wxAutoBufferedPaintDC requires this background style; OnPaint then clears the whole area
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(owl::DefaultFont());
    Bind(wxEVT_PAINT, &TSftTreeWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &TSftTreeWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &TSftTreeWindow::OnLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &TSftTreeWindow::OnKey, this);
    // Skip lets the scrolled window do its own size handling. The repaint is needed because a
    // column of width -1 changes with the client width.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        Refresh();
    });
    // Comes after SetFont, since the row height used for scrolling depends on the font.
    Rebuild();
}

// Leaves room for both the text and a picture, whichever is taller.
int TSftTreeWindow::RowHeight() const { return std::max(GetCharHeight() + 4, kPicture + 2); }
int TSftTreeWindow::HeaderHeight() const { return tree_.ColumnTitlesShown() ? GetCharHeight() + 6 : 0; }

// Walks the items once and leaves out those below a folded parent. With levels 0, 1, 2, 1, 0 and
// item 1 folded, hiddenBelow becomes 1, item 2 is skipped, and item 3 on level 1 ends the fold:
// rows_ is 0, 1, 3, 4. Folded items inside a folded part keep their own state for later.
void TSftTreeWindow::Rebuild() {
    rows_.clear();
    int hiddenBelow = -1;  // items deeper than this level are folded away
    for (int i = 0; i < static_cast<int>(tree_.items_.size()); ++i) {
        const auto& item = tree_.items_[static_cast<size_t>(i)];
        if (hiddenBelow >= 0 && item.level > hiddenBelow)
            continue;
        hiddenBelow = -1;
        rows_.push_back(i);
        if (item.collapsed && tree_.HasChildren(i))
            hiddenBelow = item.level;
    }
    // One scroll unit is one row, which lets FirstVisibleRow and ScrollToRow count in rows instead
    // of pixels.
    SetScrollRate(0, RowHeight());
    // The titles cover the top of the window at all times, so their height is added; otherwise the
    // last rows could not be scrolled fully into view.
    SetVirtualSize(-1, static_cast<int>(rows_.size()) * RowHeight() + HeaderHeight());
}

// Every repaint request made through this class also renews rows_ and the scroll range. Without a
// living link to the tree the old list stays, as the items must not be read then.
void TSftTreeWindow::Refresh(bool eraseBackground, const wxRect* rect) {
    if (Alive())
        Rebuild();
    wxScrolledCanvas::Refresh(eraseBackground, rect);
}

int TSftTreeWindow::RowOf(int index) const {
    // Binary search works because Rebuild adds indexes in rising order. A folded item, or index -1
    // for no item, gives -1.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), index);
    return it != rows_.end() && *it == index ? static_cast<int>(it - rows_.begin()) : -1;
}

int TSftTreeWindow::FirstVisibleRow() const {
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    return y;
}

// wxWidgets reads -1 as "leave this direction alone", so a negative row has to become 0 to reach
// the top.
void TSftTreeWindow::ScrollToRow(int row) { Scroll(-1, std::max(0, row)); }

int TSftTreeWindow::ItemAt(int y) const {
    // Without this test the integer division would round a small negative distance to 0 and a
    // click on the titles would hit the first visible row.
    if (y < HeaderHeight())
        return -1;
    // With titles 20 high, rows 20 high and row 3 on top, y = 65 gives 3 + 45 / 20 = row 5.
    const int row = FirstVisibleRow() + (y - HeaderHeight()) / RowHeight();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : -1;
}

// Returns the left edge of each column in client pixels. The widths are appended, so the caller
// must pass an empty vector.
std::vector<int> TSftTreeWindow::ColumnLefts(std::vector<int>* widths) const {
    std::vector<int> lefts;
    const int client = GetClientSize().x;
    int x = 0;
    const auto& cols = tree_.columns_;
    for (size_t c = 0; c < cols.size(); ++c) {
        lefts.push_back(x);
        int w = cols[c].Width;
        // The column takes what is left, but at least 40 pixels: in a client area of 300, widths
        // 60, 60 and -1 give the edges 0, 60, 120 and a last width of 180.
        if (w < 0)
            w = std::max(40, client - x);
        if (widths)
            widths->push_back(w);
        x += w;
    }
    return lefts;
}

// Draws with its top left corner at x, y and leaves its pen and brush set in the DC, so callers
// must choose their own before drawing on.
void TSftTreeWindow::DrawPicture(wxDC& dc, TItemPicture picture, int x, int y) {
    dc.SetPen(wxPen(wxColour(80, 80, 80)));
    switch (picture) {
    case TItemPicture::None:
        return;
    case TItemPicture::Drive:
        dc.SetBrush(wxBrush(wxColour(190, 190, 190)));
        dc.DrawRectangle(x + 1, y + 5, 14, 7);
        dc.SetBrush(wxBrush(wxColour(0, 160, 0)));
        dc.DrawRectangle(x + 11, y + 8, 2, 2);
        return;
    case TItemPicture::ClosedFolder:
    case TItemPicture::OpenFolder: {
        dc.SetBrush(wxBrush(wxColour(230, 190, 80)));
        dc.DrawRectangle(x + 1, y + 3, 6, 3);
        dc.DrawRectangle(x + 1, y + 5, 14, 9);
        // The open folder is the closed one with a lighter flap drawn over it.
        if (picture == TItemPicture::OpenFolder) {
            dc.SetBrush(wxBrush(wxColour(250, 220, 130)));
            const wxPoint flap[] = {{x + 3, y + 8}, {x + 15, y + 8}, {x + 13, y + 14}, {x + 1, y + 14}};
            dc.DrawPolygon(4, flap);
        }
        return;
    }
    case TItemPicture::File:
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x + 3, y + 1, 10, 14);
        dc.DrawLine(x + 5, y + 5, x + 11, y + 5);
        dc.DrawLine(x + 5, y + 8, x + 11, y + 8);
        dc.DrawLine(x + 5, y + 11, x + 11, y + 11);
        return;
    case TItemPicture::Checked:
    case TItemPicture::Unchecked:
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x + 2, y + 2, 12, 12);
        if (picture == TItemPicture::Checked) {
            dc.SetPen(wxPen(*wxBLACK, 2));
            dc.DrawLine(x + 4, y + 8, x + 7, y + 11);
            dc.DrawLine(x + 7, y + 11, x + 12, y + 4);
        }
        return;
    }
}

bool TSftTreeWindow::Alive() const {
    // Compares addresses only and reads nothing from the tree, so it can be asked when the link is
    // already gone.
    return owl::TWindow::GetWindowPtr(const_cast<TSftTreeWindow*>(this)) == &tree_;
}

void TSftTreeWindow::OnPaint(wxPaintEvent&) {
    // Must exist before the early return: a paint handler has to create its paint DC, or the
    // system may keep asking for the same repaint.
    wxAutoBufferedPaintDC dc(this);
    if (!Alive())
        return;
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    std::vector<int> widths;
    const std::vector<int> lefts = ColumnLefts(&widths);
    const int rowH = RowHeight();
    const int header = HeaderHeight();
    const int first = FirstVisibleRow();
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour selText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxColour selBack = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

    // Places a text by the two low bits of align. In a cell 100 wide, a text of 40 starts 3, 57 or
    // 30 pixels from the left edge for left, right and centre. Longer texts are cut by the
    // caller's clipping.
    auto drawAligned = [&](const std::string& s, int left, int width, int align, int y, int h) {
        const wxString w = owl::ToWx(s);
        const wxSize ext = dc.GetTextExtent(w);
        int x = left + 3;
        if ((align & 3) == 1)
            x = left + width - 3 - ext.x;
        else if ((align & 3) == 2)
            x = left + (width - ext.x) / 2;
        dc.DrawText(w, x, y + (h - ext.y) / 2);
    };

    for (int row = first; row < static_cast<int>(rows_.size()); ++row) {
        // The DC is not shifted by the scroll position, so rows are placed relative to the first
        // visible one.
        const int y = header + (row - first) * rowH;
        if (y > client.y)
            break;
        const int index = rows_[static_cast<size_t>(row)];
        const auto& item = tree_.items_[static_cast<size_t>(index)];
        // The current item is highlighted even when its selected flag is off.
        const bool selected = item.selected || index == tree_.current_;
        dc.SetClippingRegion(0, y, client.x, rowH);
        if (selected) {
            dc.SetBrush(wxBrush(selBack));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(0, y, client.x, rowH);
        }
        for (size_t c = 0; c < lefts.size(); ++c) {
            int left = lefts[c];
            int width = widths[c];
            if (c == 0) {
                // Indentation, fold button and pictures come before the first column's text.
                int x = left + 2 + item.level * kIndent;
                if (tree_.HasChildren(index)) {
                    dc.SetPen(wxPen(text));
                    dc.SetBrush(*wxWHITE_BRUSH);
                    const int by = y + rowH / 2 - 4;
                    dc.DrawRectangle(x, by, 9, 9);
                    dc.DrawLine(x + 2, by + 4, x + 7, by + 4);
                    // The second stroke turns the minus of an open parent into a plus.
                    if (item.collapsed)
                        dc.DrawLine(x + 4, by + 2, x + 4, by + 7);
                }
                // Applies to leaves as well, so that texts on one level line up with or without a
                // fold button.
                x += 12;
                // The second picture, such as a check mark, stands to the left of the item's main
                // picture.
                for (TItemPicture p : {item.picture2, tree_.PictureOf(index)}) {
                    if (p != TItemPicture::None) {
                        DrawPicture(dc, p, x, y + (rowH - kPicture) / 2);
                        x += kPicture + 2;
                    }
                }
                // What indentation, button and pictures used up is taken from the first column; at
                // deep levels this can go below zero, hence the max(0, ...) in the clipping.
                width -= x - left;
                left = x;
            }
            dc.SetTextForeground(selected ? selText : text);
            // An item may hold fewer texts than there are columns.
            if (c < item.texts.size()) {
                // A new clipping region is intersected with the old one, so the old one is dropped
                // first, and the row's region is put back after the text.
                dc.DestroyClippingRegion();
                dc.SetClippingRegion(left, y, std::max(0, width), rowH);
                drawAligned(item.texts[c], left, width, tree_.columns_[c].Align, y, rowH);
                dc.DestroyClippingRegion();
                dc.SetClippingRegion(0, y, client.x, rowH);
            }
        }
        dc.DestroyClippingRegion();
        if (index == tree_.caret_ && HasFocus()) {
            dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, y, client.x, rowH);
        }
    }
    // Titles come last, so they cover any row pixels drawn beneath them.
    if (header) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        for (size_t c = 0; c < lefts.size(); ++c) {
            // One pixel wider than the column, so neighbouring titles share a border line.
            dc.DrawRectangle(lefts[c], 0, widths[c] + 1, header);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
            dc.SetClippingRegion(lefts[c], 0, widths[c], header);
            drawAligned(tree_.columns_[c].Title, lefts[c], widths[c], tree_.columns_[c].TitleAlign & 3, 0, header);
            dc.DestroyClippingRegion();
        }
    }
}

void TSftTreeWindow::OnLeftDown(wxMouseEvent& e) {
    if (!Alive())
        return;
    SetFocus();
    const int index = ItemAt(e.GetY());
    if (index < 0)
        return;
    const auto& item = tree_.items_[static_cast<size_t>(index)];
    // Must match the place where OnPaint draws the button; the hit area is one pixel wider than
    // the 9 pixel box.
    const int buttonX = 2 + item.level * kIndent;
    if (tree_.HasChildren(index) && e.GetX() >= buttonX && e.GetX() < buttonX + 10) {
        // Passing the folded state as the wish to expand toggles it. The return keeps the current
        // item as it was.
        tree_.Expand(index, item.collapsed);
        return;
    }
    const std::vector<int> lefts = ColumnLefts();
    // Finds the first column starting right of the pointer and steps back one: with edges 0, 60,
    // 120, x = 80 finds 120 and gives column 1. Anything beyond the last edge counts as the last
    // column.
    const auto right = std::upper_bound(lefts.begin(), lefts.end(), e.GetX());
    tree_.ClickCell(index, static_cast<int>(right - lefts.begin()) - 1, e.ControlDown());
}

void TSftTreeWindow::OnLeftDClick(wxMouseEvent& e) {
    if (!Alive())
        return;
    const int index = ItemAt(e.GetY());
    if (index >= 0)
        tree_.OpenItem(index, TSftTree::ntOpenByMouse);
}

void TSftTreeWindow::OnKey(wxKeyEvent& e) {
    if (!Alive()) {
        e.Skip();
        return;
    }
    // Keys move through the visible rows, which skips folded items. Without a visible current item
    // row is -1: Up does nothing and Down goes to the first row.
    const int row = RowOf(tree_.current_);
    switch (e.GetKeyCode()) {
    case WXK_UP:
        if (row > 0)
            tree_.ClickItem(rows_[static_cast<size_t>(row - 1)]);
        return;
    case WXK_DOWN:
        if (row + 1 < static_cast<int>(rows_.size()))
            tree_.ClickItem(rows_[static_cast<size_t>(row + 1)]);
        return;
    case WXK_LEFT:
        tree_.Expand(tree_.current_, false);
        return;
    case WXK_RIGHT:
        tree_.Expand(tree_.current_, true);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (tree_.current_ >= 0)
            tree_.OpenItem(tree_.current_, TSftTree::ntOpenByKey);
        return;
    default:
        // Keys not used here go on to the normal handling.
        e.Skip();
    }
}
