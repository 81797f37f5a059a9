/*
 * Swaps a template's frame for the control: rectangle and hidden state are copied into Attr before
 * the frame is destroyed.
 */
#include "platform/ui/placeholder.h"

#include <wx/wx.h>

#include "platform/ui/window.h"

namespace owl {

bool TakePlaceholder(TWindow& control) {
    if (!control.IsFlagSet(TWindow::wfFromResource))
        return true;
    TWindow* parent = control.GetParent();
    HWND parentHandle = parent ? parent->GetHandle() : nullptr;
    HWND frame = parentHandle ? parentHandle->FindWindow(control.Attr.Id) : nullptr;
    // FindWindow also tests the window it is called on, so a parent with the same id must be ruled
    // out.
    if (!frame || frame == parentHandle)
        return false;
    const wxRect r = frame->GetRect();
    control.Attr.X = r.x;
    control.Attr.Y = r.y;
    control.Attr.W = r.width;
    control.Attr.H = r.height;
    if (!frame->IsShown())
        control.Attr.Style &= ~WS_VISIBLE;
    frame->Destroy();
    control.ClearFlag(TWindow::wfFromResource);
    return true;
}

}  // namespace owl
