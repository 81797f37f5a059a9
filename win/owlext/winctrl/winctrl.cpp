#include "win/owlext/winctrl/winctrl.h"

#include <wx/wx.h>

#include "indep/except/vxbase.h"

using namespace owl;

TControlWindow::TControlWindow(TWindow* parent, int placeholderId, TModule* module)
    : TWindow(parent, {}, module), placeholderId_(placeholderId) {
    if (!parent)
        vThrowAssert("win/owlext/winctrl/winctrl", __LINE__);
    Attr.Style |= WS_CHILD;
}

void TControlWindow::SetupWindow() {
    TWindow::SetupWindow();
    HWND placeholder = GetParent()->GetDlgItem(placeholderId_);
    if (!placeholder)
        vThrowAssert("win/owlext/winctrl/winctrl", __LINE__);
    // The placeholder's client area, border excluded, in the parent's client
    // coordinates. Taken from the windows' own places: the dialog is not
    // shown yet, and points cannot be mapped through the screen before.
    wxSize size = placeholder->GetClientSize();
    wxPoint topLeft = placeholder->GetPosition();
    for (wxWindow* w = placeholder->GetParent(); w && w != GetParent()->GetHandle() && !w->IsTopLevel();
         w = w->GetParent())
        topLeft += w->GetPosition() + w->GetClientAreaOrigin();
    const wxSize border = (placeholder->GetSize() - size) / 2;
    topLeft += wxPoint(border.x, border.y);
    SetWindowPos(nullptr, topLeft.x, topLeft.y, size.x, size.y, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}
