/*
 * Stacks decorations above and below a client window with a wx sizer. Insert records each
 * decoration and Layout rebuilds the sizer from that list, so both insertion and showing or hiding
 * end in Layout. The list holds plain pointers, which layout and command lookup follow, so a
 * decoration must stay alive while it is listed.
 */
#include "platform/ui/decoratedframe.h"

#include <wx/wx.h>

#include "platform/ui/commandenabler.h"

namespace owl {

// The flag is ignored. TFrameWindow is a virtual base, so a class derived from this one must
// construct it itself; the arguments here then go unused.
TDecoratedFrame::TDecoratedFrame(TWindow* parent, const std::string& title, TWindow* clientWnd, bool,
                                 TModule* module)
    : TFrameWindow(parent, title, clientWnd, false, module) {}

void TDecoratedFrame::Insert(TWindow& decoration, TLocation location) {
    if (decoration.GetParent() != this)
        decoration.SetParent(this);
    Decorations.push_back({&decoration, location});
    // Before the frame has a handle the decoration is only recorded, and Layout returns at once.
    if (GetHandle() && !decoration.GetHandle())
        decoration.Create();
    Layout();
}

void TDecoratedFrame::SetupWindow() { TFrameWindow::SetupWindow(); }

TWindow* TDecoratedFrame::SetClientWindow(TWindow* clientWnd) { return TFrameWindow::SetClientWindow(clientWnd); }

void TDecoratedFrame::Layout() {
    HWND h = GetHandle();
    if (!h)
        return;
    h->SetSizer(nullptr);  // frees the windows from the previous layout
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto add = [&](TLocation where) {
        // Decorations on one side stack in insertion order at their own height (proportion 0); the
        // client's proportion 1 takes the rest.
        for (const TDecoration& d : Decorations)
            if (d.Location == where && d.Window->GetHandle())
                sizer->Add(d.Window->GetHandle(), 0, wxEXPAND);
    };
    add(Top);
    if (ClientWnd && ClientWnd->GetHandle())
        sizer->Add(ClientWnd->GetHandle(), 1, wxEXPAND);
    add(Bottom);
    h->SetSizer(sizer);
    h->Layout();
}

TWindow* TDecoratedFrame::DecorationWithId(int id) const {
    // Id 0 matches nothing, and among duplicate ids the first inserted wins.
    for (const TDecoration& d : Decorations)
        if (d.Window->GetId() == id && id != 0)
            return d.Window;
    return nullptr;
}

TResult TDecoratedFrame::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    // BN_CLICKED is 0 too, so the null control is what keeps a child button with the same id from
    // toggling a decoration.
    if (notifyCode == 0 && !control) {
        if (TWindow* bar = DecorationWithId(static_cast<int>(id))) {
            bar->ShowWindow(bar->IsWindowVisible() ? SW_HIDE : SW_SHOW);
            // A sizer gives hidden windows no room, so the client gains or yields the strip only
            // after a new layout.
            Layout();
            return 0;
        }
    }
    return TFrameWindow::EvCommand(id, control, notifyCode);
}

bool TDecoratedFrame::EvCommandEnable(TCommandEnabler& ce) {
    if (TWindow* bar = DecorationWithId(static_cast<int>(ce.GetId()))) {
        // Enabled even while the bar is hidden, or the command could not bring it back.
        ce.Enable(true);
        ce.SetCheck(bar->IsWindowVisible() ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        return true;
    }
    return TFrameWindow::EvCommandEnable(ce);
}

bool TDecoratedFrame::IdleAction(long idleCount) { return TFrameWindow::IdleAction(idleCount); }

}  // namespace owl
