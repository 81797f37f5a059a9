/*
 * Shows and scrolls a list that draws its own lines, and turns mouse and key events into calls on
 * that list. The list owns the lines, the selection and the caret; this window keeps no copy and
 * asks for them at every paint. After a change of lines or width the list calls Changed, which
 * resizes the scrolled area from the list's figures.
 */
#include "win/owlext/listbox/listwin.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "platform/ui/dc.h"
#include "platform/ui/wxhost.h"
#include "win/owlext/listbox/tabstops.h"

VListWindow::VListWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, TListBoxTabStops& list)
    : wxScrolledCanvas(parent, id, pos, size, wxBORDER_THEME | wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
      list_(list) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(owl::DefaultFont());
    Bind(wxEVT_PAINT, &VListWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &VListWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &VListWindow::OnLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &VListWindow::OnKey, this);
}

bool VListWindow::Alive() const {
    // Events can still arrive once the list has let go of this window. Only the address of list_
    // is compared, so the test does not touch the list itself.
    return owl::TWindow::GetWindowPtr(const_cast<VListWindow*>(this)) == &list_;
}

void VListWindow::Changed() {
    if (!Alive())
        return;
    const int h = list_.LineHeight();
    // One horizontal scroll unit is one pixel and one vertical unit is one line.
    // GetHorizontalScroll relies on the first when it returns the view start as pixels.
    SetScrollRate(1, h);
    SetVirtualSize(list_.GetHorizontalExtent(), list_.GetCount() * h);
    Refresh();
}

int VListWindow::LineAt(int y) const {
    int x = 0, top = 0;
    CalcUnscrolledPosition(0, y, &x, &top);
    const int index = top / list_.LineHeight();
    return index < list_.GetCount() ? index : -1;
}

void VListWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    // Clearing comes before the check, so a window without its list still paints an empty
    // background.
    dc.Clear();
    if (!Alive())
        return;
    // This shifts the origin by the scroll position, so the lines below are drawn at their
    // unscrolled places, i * h.
    DoPrepareDC(dc);
    dc.SetFont(GetFont());
    owl::TDC tdc(dc);
    const int h = list_.LineHeight();
    const int width = std::max(GetClientSize().x, list_.GetHorizontalExtent());
    int left = 0, top = 0;
    CalcUnscrolledPosition(0, 0, &left, &top);
    const std::vector<int> selected = list_.GetSelIndexes();
    // Starts at the line cut by the top edge and stops at the first line that begins below the
    // view.
    for (int i = top / h; i < list_.GetCount() && i * h < top + GetClientSize().y; ++i) {
        const bool isSelected = std::find(selected.begin(), selected.end(), i) != selected.end();
        list_.DrawLine(tdc, i, owl::TRect(0, i * h, width, (i + 1) * h), isSelected,
                       HasFocus() && i == list_.GetCaretIndex());
    }
}

void VListWindow::OnLeftDown(wxMouseEvent& e) {
    e.Skip();
    SetFocus();
    // In a multiple-selection list a plain click toggles the line too; a single-selection list
    // ignores the toggle wish.
    if (Alive())
        list_.ClickLine(LineAt(e.GetY()), e.ControlDown() || list_.IsMultipleSel());
}

void VListWindow::OnLeftDClick(wxMouseEvent& e) {
    e.Skip();
    if (Alive())
        list_.DoubleClickLine(LineAt(e.GetY()));
}

void VListWindow::OnKey(wxKeyEvent& e) {
    if (!Alive() || (e.GetKeyCode() != WXK_UP && e.GetKeyCode() != WXK_DOWN)) {
        e.Skip();
        return;
    }
    list_.MoveCaret(e.GetKeyCode() == WXK_UP ? -1 : 1);
    e.Skip();
}
