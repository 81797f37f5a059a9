/*
 * Drives a native wxFrame from the library's window and message model. A menu set before creation
 * is built into the frame by CreateHandle, and one set later goes through UpdateMenuBar.
 * SetupWindow then binds the menu events, which lead to EvCommand when an item is picked.
 * EvCommand and EvCommandEnable walk the same CommandChain, so the windows asked whether a command
 * is available are the ones that would run it. Changes of client or size end in Layout, which does
 * nothing until there is a handle.
 */
#include "platform/ui/frame.h"

#include <wx/wx.h>

#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/menu.h"
#include "platform/ui/onscreen.h"
#include "platform/ui/wxhost.h"

namespace owl {

// The client is held as a plain pointer and this class's destructor does not delete it. Its parent
// is set here because CommandChain climbs by GetParent and must arrive at this frame.
TFrameWindow::TFrameWindow(TWindow* parent, const std::string& title, TWindow* clientWnd,
                           bool shrinkToClient, TModule* module)
    : TWindow(parent, title, module), ClientWnd(clientWnd), ShrinkToClient(shrinkToClient) {
    Attr.Style = WS_VISIBLE;
    if (ClientWnd)
        ClientWnd->SetParent(this);
}

TFrameWindow::~TFrameWindow() = default;

// The parent handle is ignored, so the native frame has no wx parent. A width or height of zero or
// less falls back on its own: W = 800 with H = 0 gives 800 by 480.
HWND TFrameWindow::CreateHandle(HWND) {
    wxSize size(Attr.W > 0 ? Attr.W : 640, Attr.H > 0 ? Attr.H : 480);
    auto* frame = new wxFrame(nullptr, wxID_ANY, ToWx(Title), wxPoint(Attr.X, Attr.Y), size);
    frame->SetFont(DefaultFont());
    if (MenuDescr)
        frame->SetMenuBar(BuildMenuBar(MenuBarDescr().GetMenu()));
    GiveFirstLayout(*frame);
    return frame;
}

// Shrinking needs the client's real size, so it waits until the base set-up has run and is skipped
// if the client still has no handle. Layout comes last and fits the client to the final client
// area.
void TFrameWindow::SetupWindow() {
    BindMenuEvents();
    TWindow::SetupWindow();
    if (ClientWnd && ClientWnd->GetHandle() && ShrinkToClient) {
        TRect r = ClientWnd->GetWindowRect();
        GetHandle()->SetClientSize(r.Width(), r.Height());
    }
    Layout();
}

// Both handlers remember the handle they were bound to. Events from a native window that is no
// longer this frame's handle are passed on instead of acting on the frame's present state.
void TFrameWindow::BindMenuEvents() {
    HWND h = GetHandle();
    h->Bind(wxEVT_MENU, [this, h](wxCommandEvent& e) {
        if (GetHandle() != h) {
            e.Skip();
            return;
        }
        EvCommand(static_cast<unsigned>(e.GetId()), nullptr, 0);
    });
    h->Bind(wxEVT_MENU_OPEN, [this, h](wxMenuEvent& e) {
        // Skipped first, on every path, so that other handlers of the menu opening still run.
        e.Skip();
        if (GetHandle() != h || !e.GetMenu())
            return;
        UpdateMenuItems(*e.GetMenu(), *this);
    });
}

// The module is asked first, so an unknown id leaves the present menu and MenuId untouched.
bool TFrameWindow::AssignMenu(TResId menuId) {
    if (!GetModule()->FindMenu(menuId))
        return false;
    MenuId = menuId;
    SetMenuDescr(TMenuDescr(menuId, GetModule()));
    return true;
}

void TFrameWindow::SetMenuDescr(const TMenuDescr& menuDescr) {
    MenuDescr = std::make_unique<TMenuDescr>(menuDescr);
    UpdateMenuBar();
}

// Before creation there is no wxFrame, so this returns and CreateHandle builds the bar from the
// stored descriptor.
void TFrameWindow::UpdateMenuBar() {
    auto* frame = dynamic_cast<wxFrame*>(GetHandle());
    if (!frame || !MenuDescr)
        return;
    wxMenuBar* bar = BuildMenuBar(MenuBarDescr().GetMenu());
    // Check items made now need not change while their menu opens.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        UpdateMenuItems(*bar->GetMenu(i), *this);
    frame->SetMenuBar(bar);
}

TMenuDescr TFrameWindow::MenuBarDescr() const { return *MenuDescr; }

// The old client is hidden, not destroyed, and goes back to the caller. Passing the present client
// again does not hide it, and null leaves the frame empty. A new client is created here only if
// the frame already has a handle.
TWindow* TFrameWindow::SetClientWindow(TWindow* clientWnd) {
    TWindow* old = ClientWnd;
    ClientWnd = clientWnd;
    if (ClientWnd) {
        ClientWnd->SetParent(this);
        if (GetHandle() && !ClientWnd->GetHandle())
            ClientWnd->Create();
    }
    if (old && old != ClientWnd && old->GetHandle())
        old->ShowWindow(SW_HIDE);
    Layout();
    return old;
}

TWindow* TFrameWindow::GetCommandTarget() { return ClientWnd ? ClientWnd : this; }

// With a client directly below the frame the chain is client, frame. Without one it is just the
// frame.
std::vector<TWindow*> TFrameWindow::CommandChain() {
    std::vector<TWindow*> chain;
    for (TWindow* w = GetCommandTarget(); w; w = w->GetParent()) {
        chain.push_back(w);
        if (w == this)
            return chain;
    }
    // The target is not below this frame: only the frame itself.
    return {this};
}

TResult TFrameWindow::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    TResult r = 0;
    // A notification code or a control handle marks a message from a control, which the base class
    // handles. Only plain commands travel the chain.
    if (notifyCode != 0 || control)
        return TWindow::EvCommand(id, control, notifyCode);
    for (TWindow* w : CommandChain())
        if (w->Dispatch(WM_COMMAND, id, 0, MakeParam1(id, 0), 0, r))
            return r;
    if (TApplication* app = GetApplication())
        app->Dispatch(WM_COMMAND, id, 0, MakeParam1(id, 0), 0, r);
    return r;
}

// The first window whose handler takes the request decides and ends the search, then the
// application is asked. The result is true on every path, because the fallback at the end also
// sets a state.
bool TFrameWindow::EvCommandEnable(TCommandEnabler& ce) {
    TResult r = 0;
    auto chain = CommandChain();
    for (TWindow* w : chain)
        if (w->Dispatch(WM_COMMAND_ENABLE, ce.GetId(), 0, 0, reinterpret_cast<TParam2>(&ce), r))
            return true;
    TApplication* app = GetApplication();
    if (app && app->Dispatch(WM_COMMAND_ENABLE, ce.GetId(), 0, 0, reinterpret_cast<TParam2>(&ce), r))
        return true;
    // Nobody decides: available when someone handles the command.
    bool handled = app && app->HasHandler(WM_COMMAND, ce.GetId());
    for (TWindow* w : chain)
        handled = handled || w->HasHandler(WM_COMMAND, ce.GetId());
    ce.Enable(handled);
    return true;
}

// The application can refuse only through its main window. Closing another frame asks just that
// frame.
bool TFrameWindow::CanClose() {
    TApplication* app = GetApplication();
    if (app && app->GetMainWindow() == this && !app->CanClose())
        return false;
    return TWindow::CanClose();
}

void TFrameWindow::Destroy(int retVal) {
    // Read before the base call, since destroying the window may clear the handle this test needs.
    // A frame without a handle does not end the message loop.
    bool wasMain = GetHandle() && GetApplication() && GetApplication()->GetMainWindow() == this;
    TWindow::Destroy(retVal);
    if (wasMain)
        GetApplication()->BreakMessageLoop(retVal);
}

void TFrameWindow::EvSize(unsigned sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    Layout();
}

void TFrameWindow::Layout() {
    HWND h = GetHandle();
    if (!h)
        return;
    // wx allows a window in one sizer at a time, so the old sizer must go before the client is
    // added to a new one.
    h->SetSizer(nullptr);  // frees the client from the previous layout
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (ClientWnd && ClientWnd->GetHandle())
        sizer->Add(ClientWnd->GetHandle(), 1, wxEXPAND);
    h->SetSizer(sizer);
    h->Layout();
}

}  // namespace owl
