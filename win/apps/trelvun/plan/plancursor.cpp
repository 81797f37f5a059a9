/*
 * Gives the plan view its mouse pointers and tells whether the mouse is over a window. The
 * magnifiers are drawn pixel by pixel at each change of mode; the other pointers are stock ones.
 */
#include "win/apps/trelvun/plan/plancursor.h"

#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cmath>

#include "platform/ui/window.h"

namespace {

// A magnifier: a ring with a handle toward the lower right, a plus or a minus
// in the lens, the hot spot in the lens's centre.
wxCursor Magnifier(bool plus) {
    constexpr int kSize = 32, kCentre = 12;
    wxImage image(kSize, kSize);
    // Magenta is the mask colour, so pixels not painted below stay transparent.
    image.SetRGB(wxRect(0, 0, kSize, kSize), 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double r = std::hypot(x - kCentre, y - kCentre);
            const bool ring = r >= 8 && r <= 10;
            // A diagonal three pixels wide. It starts at (18, 18), about 8.5 from the centre and
            // so within the ring, which leaves no gap.
            const bool handle = x >= 18 && y >= 18 && x <= 29 && y <= 29 && std::abs(x - y) <= 1;
            const bool lens = r < 8;
            const bool bar = std::abs(y - kCentre) <= 1 && std::abs(x - kCentre) <= 4;
            const bool post = plus && std::abs(x - kCentre) <= 1 && std::abs(y - kCentre) <= 4;
            if (ring || handle || bar || post) image.SetRGB(x, y, 0, 0, 0);
            else if (lens) image.SetRGB(x, y, 255, 255, 255);
        }
    // The hot spot has to be in the image before the cursor is made from it.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCentre);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCentre);
    return wxCursor(image);
}

}  // namespace

void vSetPlanCursor(owl::TWindow& window, int mode) {
    wxWindow* handle = window.GetHandle();
    if (!handle) return;
    switch (mode) {
    case 1: handle->SetCursor(Magnifier(true)); break;
    case 2: handle->SetCursor(Magnifier(false)); break;
    case 3: handle->SetCursor(wxCursor(wxCURSOR_CROSS)); break;
    default: handle->SetCursor(wxCursor(wxCURSOR_ARROW)); break;
    }
}

bool bPointerOver(const owl::TWindow& window) {
    wxPoint at;
    // Climbs from the innermost window, so a child counts as its parent.
    for (const wxWindow* w = wxFindWindowAtPointer(at); w; w = w->GetParent())
        if (w == window.GetHandle()) return true;
    return false;
}
