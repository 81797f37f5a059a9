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
    // The placeholder's client area, border excluded, in the parent's client coordinates.
    wxSize size = placeholder->GetClientSize();
    wxPoint topLeft = GetParent()->GetHandle()->ScreenToClient(placeholder->ClientToScreen(wxPoint(0, 0)));
    SetWindowPos(nullptr, topLeft.x, topLeft.y, size.x, size.y, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}
