#pragma once
// The window of the drawn lists (TListBoxTabStops and the owner-drawn list):
// it scrolls both ways, asks its list to draw each visible line, and passes
// clicks, double clicks and arrow keys back. Only the listbox folder uses it.

#include <wx/scrolwin.h>

class TListBoxTabStops;

class VListWindow : public wxScrolledCanvas {
public:
    VListWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, TListBoxTabStops& list);

    // The lines or the widest line changed: redo the scrolling and repaint.
    void Changed();
    // Scrolls fully to the left.
    void ScrollLeft() { Scroll(0, -1); }
    int LineAt(int y) const;

private:
    bool Alive() const;
    void OnPaint(wxPaintEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftDClick(wxMouseEvent& e);
    void OnKey(wxKeyEvent& e);

    TListBoxTabStops& list_;
};
