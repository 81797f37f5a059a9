/*
 * Gives two dialog bases a registration step before creation and lets VDialog route help and
 * owner-drawn measuring. Create and Execute call Register while registered_ is false, then hand
 * over to TDialog. Commands and messages reach VDialog's handlers through Find, which tries the
 * class's own table before TDialog's. The two help flags are shared by all VDialog objects, not
 * kept per dialog.
 */
#include "win/owlext/centrdlg/vdialog.h"

#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "win/owlext/centrdlg/vxbool.h"

using namespace owl;

namespace {
// A help request travels from a dialog to the main window and may come back
// into a dialog; these two flags stop it from circling.
bool helpForwarding = false;
bool helpDispatching = false;
}  // namespace

VDialog::VDialog(TWindow* parent, TResId templ, TModule* module) : TDialog(parent, templ, module) {}

bool VDialog::DialogFunction(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_SETTEXT)
        return false;
    return TDialog::DialogFunction(msg, p1, p2);
}

bool VDialog::Create() {
    if (!registered_)
        Register();
    return TDialog::Create();
}

int VDialog::Execute() {
    if (!registered_)
        Register();
    return TDialog::Execute();
}

bool VDialog::Register() {
    // A failed registration leaves the flag false, so the next Create or Execute tries again.
    registered_ = TDialog::Register();
    return registered_;
}

bool VDialog::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDHELP, &VDialog::CmHelp),
        OnMessage(WM_MEASUREITEM, &VDialog::EvMeasureItem),
    };
    return table.Find(*this, info) || TDialog::Find(info);
}

void VDialog::CmHelp() {
    TApplication* app = GetApplication();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main)
        return;
    // The first request goes to the main window as a message. If handling it leads back into
    // CmHelp, on this or another VDialog, helpForwarding is still true and control reaches the
    // dispatch chain below; a third entry meets helpDispatching and stops.
    if (!helpForwarding) {
        VXBool forwarding(helpForwarding);
        main->HandleMessage(WM_COMMAND, IDHELP, 0);
        return;
    }
    if (helpDispatching)
        return;
    VXBool dispatching(helpDispatching);
    TResult r = 0;
    // The chain ends at the first taker: main window, then the frame's client window, then the
    // application.
    if (main->Dispatch(WM_COMMAND, IDHELP, 0, IDHELP, 0, r))
        return;
    auto* frame = dynamic_cast<TFrameWindow*>(main);
    TWindow* client = frame ? frame->GetClientWindow() : nullptr;
    if (client && client->Dispatch(WM_COMMAND, IDHELP, 0, IDHELP, 0, r))
        return;
    app->Dispatch(WM_COMMAND, IDHELP, 0, IDHELP, 0, r);
}

TResult VDialog::EvMeasureItem(TParam1 controlId, TParam2 item) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(item);
    // A menu item has no control to ask, so its request ends here with 0.
    if (!measure || measure->CtlType == ODT_MENU)
        return 0;
    TWindow* control = ChildWithId(static_cast<int>(measure->CtlID));
    if (!control)
        return 0;
    return control->HandleMessage(WM_MEASUREITEM, controlId, item);
}

TDLLDialog::TDLLDialog(TWindow* parent, TResId templ, TModule* module) : TDialog(parent, templ, module) {}

bool TDLLDialog::DialogFunction(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_SETTEXT)
        return false;
    return TDialog::DialogFunction(msg, p1, p2);
}

bool TDLLDialog::Create() {
    if (!registered_)
        Register();
    return TDialog::Create();
}

int TDLLDialog::Execute() {
    if (!registered_)
        Register();
    return TDialog::Execute();
}

bool TDLLDialog::Register() {
    registered_ = TDialog::Register();
    return registered_;
}
