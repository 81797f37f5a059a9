#include "win/owlext/centrdlg/centrdlg.h"

#include "indep/except/vxbase.h"
#include "platform/ui/application.h"
#include "platform/ui/onscreen.h"

using namespace owl;

VCentreDialog::VCentreDialog(TWindow* window) : window_(window) {
    if (!window_)
        vThrowAssert("win/owlext/centrdlg/centrdlg", __LINE__);
}

void VCentreDialog::Centre() {
    TApplication* app = window_->GetApplication();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    // A main window not on the screen yet (at start) has no place to centre on.
    if (main && (!main->IsWindow() || !IsOnScreen(*main->GetHandle())))
        main = nullptr;
    TRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    TRect own = window_->GetWindowRect();
    TRect ref = main ? main->GetWindowRect() : screen;
    // A main window smaller than the dialog is one the window manager has
    // not given its size yet (at start): the screen is the better middle.
    if (ref.Width() < own.Width() || ref.Height() < own.Height())
        ref = screen;
    int cy = 2 * GetSystemMetrics(SM_CYCAPTION);
    int w = own.Width(), h = own.Height();
    int x = ref.left + (ref.Width() - w) / 2;
    int y = ref.top + cy + (ref.Height() - h - cy) / 2;

    // A dialog of its own on the screen is placed in screen coordinates even
    // when the main window owns it; only a window inside the main one is not.
    bool childOfMain = main && !window_->GetHandle()->IsTopLevel() && main->IsChild(window_->GetHandle());
    auto toClient = [&](TPoint p) { return childOfMain ? main->ScreenToClient(p) : p; };
    TPoint at = toClient({x, y});
    if (!window_->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER))
        return;

    TRect limit = childOfMain ? main->GetWindowRect() : screen;
    if (x < limit.left)
        x = limit.left;
    else if (x + w > limit.right)
        x -= x + w - limit.right;
    if (y < limit.top)
        y = limit.top;
    else if (y + h > limit.bottom)
        y -= y + h - limit.bottom;
    // A window larger than the limit keeps its left and top edges inside.
    if (x < limit.left)
        x = limit.left;
    if (y < limit.top)
        y = limit.top;
    at = toClient({x, y});
    window_->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
