/*
 * Places a window over another, or over its screen, by converting wxWidgets rectangles for
 * CentreRect and moving the window to the result, and finds the nearest captioned or parentless
 * window up the parent chain.
 */
#include "nerabell/ui/windowplace.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include "nerabell/core/centre.h"

namespace nerabell {

namespace {

// The right and bottom edges are exclusive: x 100 and width 400 give 500, where wxRect::GetRight()
// gives 499.
Rect ToRect(const wxRect& r) { return {r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()}; }

}  // namespace

void CentreWindow(owl::HWND window, owl::HWND reference)
{
    if (!window)
        return;
    // The reference's display decides; a window on no display falls back to the first one.
    const int screen = wxDisplay::GetFromWindow(reference ? reference : window);
    const wxRect desktop = wxDisplay(screen == wxNOT_FOUND ? 0u : static_cast<unsigned>(screen)).GetGeometry();
    Rect rect = ToRect(window->GetScreenRect());
    CentreRect(rect, reference ? ToRect(reference->GetScreenRect()) : ToRect(desktop), desktop.GetRight() + 1,
               desktop.GetBottom() + 1);
    // A child window's position is in its parent's client coordinates.
    wxPoint at(rect.left, rect.top);
    if (!window->IsTopLevel() && window->GetParent())
        at = window->GetParent()->ScreenToClient(at);
    window->Move(at);
    window->Refresh();
}

owl::HWND TopCaptionedWindow(owl::HWND window)
{
    for (owl::HWND w = window; w; w = w->GetParent())
        if (!w->GetParent() || (w->IsTopLevel() && w->HasFlag(wxCAPTION)))
            return w;
    return nullptr;
}

}  // namespace nerabell
