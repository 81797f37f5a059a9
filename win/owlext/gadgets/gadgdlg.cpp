/*
 * Works out the screen rectangle for a pop-up list beside a gadget: the height comes from the font
 * of the gadget's window, the position from the gadget's bounds turned into screen coordinates.
 */
#include "win/owlext/gadgets/gadgdlg.h"

#include "indep/except/pointer.h"
#include "platform/ui/dc.h"
#include "platform/ui/gadgetwindow.h"

using namespace owl;

VGadgetDialog::VGadgetDialog(int id, TBorderStyle style, TAlign align, int numChars, const char* text)
    : TGadgetUpdate(id, style, align, numChars, text) {}

void VGadgetDialog::LButtonDown(unsigned modKeys, const TPoint& point) { TGadgetUpdate::LButtonDown(modKeys, point); }

void VGadgetDialog::GetPopupRect(TRect& out, int lines) {
    TGadgetWindow* window = VXCheckPtr(GetGadgetWindow(), "win/owlext/gadgets/gadgdlg", 48, kXKindNullPointer);
    VXCheckPtr(window->GetHandle(), "win/owlext/gadgets/gadgdlg", 53, kXKindNullPointer);
    TClientDC dc(*window);
    dc.SelectObject(window->GetFont());
    TEXTMETRIC tm;
    dc.GetTextMetrics(tm);
    int h = lines * tm.tmHeight;

    TPoint topLeft = window->ClientToScreen(GetBounds().TopLeft());
    TPoint bottomRight = window->ClientToScreen(GetBounds().BottomRight());
    int w = bottomRight.x - topLeft.x;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // A list that would cross the right edge is moved left at full width: on a screen 1920 wide, a
    // gadget from 1850 to 1950 gives 1820 to 1920.
    if (screenWidth < bottomRight.x) {
        out.right = screenWidth;
        out.left = screenWidth - w;
    } else {
        out.left = topLeft.x;
        out.right = out.left + w;
    }
    // A list whose top would land exactly on 0 already goes below the gadget.
    if (topLeft.y - h <= 0) {
        out.top = bottomRight.y;
        out.bottom = out.top + h;
    } else {
        out.bottom = topLeft.y;
        out.top = out.bottom - h;
    }
}
