/*
 * Presents MDI children as tabs of a notebook. The frame holds a client whose window is the
 * notebook, and each child's window is a page in it. The selected page decides the active child,
 * which in turn decides where commands go and which menu is merged into the frame's. Creating,
 * selecting or destroying a child can therefore have the frame rebuild its menu bar.
 */
#include "platform/ui/mdi.h"

#include <wx/notebook.h>
#include <wx/wx.h>

#include "platform/ui/wxhost.h"

namespace owl {

TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, {}, module) {
    Attr.Style = WS_VISIBLE | WS_CHILD;
}

HWND TMDIClient::CreateHandle(HWND parentHandle) {
    auto* book = new wxNotebook(parentHandle, Attr.Id ? Attr.Id : wxID_ANY);
    // The active child's menu joins the frame's.
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this, book](wxBookCtrlEvent& e) {
        // Lets the notebook carry out its own handling of the page change.
        e.Skip();
        // Ignores events that arrive while this object does not hold the notebook as its handle.
        if (GetHandle() != book)
            return;
        if (auto* frame = dynamic_cast<TFrameWindow*>(GetParent()))
            frame->UpdateMenuBar();
    });
    return book;
}

bool TMDIClient::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(CM_CLOSECHILDREN, &TMDIClient::CmCloseChildren),
    };
    // The client's own commands come first; others go to the base class.
    return table.Find(*this, info) || TWindow::Find(info);
}

void TMDIClient::CmCloseChildren() { CloseChildren(); }

// Returns a separate list of the children that have a window, so callers may destroy children
// while walking it.
std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const {
    std::vector<TMDIChild*> list;
    for (TWindow* w : GetChildren())
        if (auto* c = dynamic_cast<TMDIChild*>(w); c && c->GetHandle())
            list.push_back(c);
    return list;
}

TMDIChild* TMDIClient::GetActiveMDIChild() const {
    auto* nb = dynamic_cast<wxNotebook*>(GetHandle());
    // A notebook without pages has no selection, hence no active child.
    if (!nb || nb->GetSelection() == wxNOT_FOUND)
        return nullptr;
    return dynamic_cast<TMDIChild*>(GetWindowPtr(nb->GetPage(static_cast<size_t>(nb->GetSelection()))));
}

void TMDIClient::Activate(TMDIChild& child) {
    auto* nb = dynamic_cast<wxNotebook*>(GetHandle());
    if (!nb || !child.GetHandle())
        return;
    int index = nb->FindPage(child.GetHandle());
    if (index != wxNOT_FOUND)
        nb->SetSelection(static_cast<size_t>(index));
}

bool TMDIClient::CloseChildren() {
    // All children are asked before any is destroyed: if the third of three refuses, the first two
    // stay open as well.
    for (TMDIChild* c : GetMDIChildren())
        if (!c->CanClose())
            return false;
    for (TMDIChild* c : GetMDIChildren())
        c->Destroy();
    return true;
}

bool TMDIClient::CanClose() {
    for (TMDIChild* c : GetMDIChildren())
        if (!c->CanClose())
            return false;
    return true;
}

TMDIChild::TMDIChild(TMDIClient& parent, const std::string& title, TWindow* clientWnd, bool shrinkToClient,
                     TModule* module)
    : TFrameWindow(&parent, title, clientWnd, shrinkToClient, module) {
    Attr.Style = WS_VISIBLE | WS_CHILD;
    SetFlag(wfDeleteOnClose);
}

TMDIClient* TMDIChild::GetMDIClient() const { return dynamic_cast<TMDIClient*>(GetParent()); }

void TMDIChild::UpdateMenuBar() {
    TMDIClient* client = GetMDIClient();
    if (auto* frame = client ? dynamic_cast<TFrameWindow*>(client->GetParent()) : nullptr)
        frame->UpdateMenuBar();
}

void TMDIChild::SetupWindow() {
    TFrameWindow::SetupWindow();
    // The tab was selected in CreateHandle, before this object had its handle, so the menu is
    // brought up to date here.
    if (MenuDescr)
        UpdateMenuBar();
}

HWND TMDIChild::CreateHandle(HWND parentHandle) {
    auto* nb = dynamic_cast<wxNotebook*>(parentHandle);
    // Only a notebook can take the page, so creation fails under another kind of parent.
    if (!nb)
        return nullptr;
    auto* page = new wxPanel(nb, wxID_ANY);
    // The last argument selects the new tab, which makes the new child the active one.
    nb->AddPage(page, ToWx(Title), true);
    return page;
}

void TMDIChild::Destroy(int retVal) {
    // Kept in a local because DetachHandle runs before the page is deleted.
    HWND h = GetHandle();
    auto* nb = h ? dynamic_cast<wxNotebook*>(h->GetParent()) : nullptr;
    if (!nb) {
        TFrameWindow::Destroy(retVal);
        return;
    }
    // A tab goes through its notebook, which deletes the page window.
    for (TWindow* child : GetChildren())
        if (child->GetHandle())
            child->CleanupWindow();
    // The children have been cleaned up first, and all of this happens while the page window still
    // exists.
    CleanupWindow();
    int index = nb->FindPage(h);
    // The object lets go of the window before the notebook deletes it, so it is not left holding a
    // dead handle.
    DetachHandle();
    if (index != wxNOT_FOUND)
        nb->DeletePage(static_cast<size_t>(index));
    // The page is gone by now, so the rebuilt menu bar no longer includes this child's menu. A
    // child without a menu added nothing, and the step is skipped.
    if (TMDIClient* client = GetMDIClient(); client && MenuDescr)
        if (auto* frame = dynamic_cast<TFrameWindow*>(client->GetParent()))
            frame->UpdateMenuBar();
    // Comes last, as the steps above still use the object.
    if (IsFlagSet(wfDeleteOnClose))
        DeleteLater();
}

TMDIFrame::TMDIFrame(const std::string& title, TResId menuResId, TMDIClient& clientWnd, TModule* module)
    : TFrameWindow(nullptr, title, &clientWnd, false, module) {
    if (menuResId.Id)
        AssignMenu(menuResId);
}

TMDIClient* TMDIFrame::GetMDIClient() const { return dynamic_cast<TMDIClient*>(ClientWnd); }

TWindow* TMDIFrame::GetCommandTarget() {
    TMDIClient* client = GetMDIClient();
    // Commands go to the active child's client window if it has one, otherwise to the child
    // itself, and to the frame's usual target when no child is active.
    if (TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr)
        return child->GetClientWindow() ? child->GetClientWindow() : child;
    return TFrameWindow::GetCommandTarget();
}

TMenuDescr TMDIFrame::MenuBarDescr() const {
    // Works on a local description, so the merge starts afresh from the frame's own menu each time
    // and menus of earlier children do not pile up.
    TMenuDescr merged = TFrameWindow::MenuBarDescr();
    TMDIClient* client = GetMDIClient();
    TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr;
    if (child && child->GetMenuDescr())
        merged.Merge(*child->GetMenuDescr());
    return merged;
}

// TFrameWindow is a shared virtual base, which C++ has the most derived class initialise; the
// arguments the two middle classes pass to it are ignored here. The menu is still assigned by the
// body of TMDIFrame's constructor.
TDecoratedMDIFrame::TDecoratedMDIFrame(const std::string& title, TResId menuResId, TMDIClient& clientWnd,
                                       bool trackMenuSelection, TModule* module)
    : TFrameWindow(nullptr, title, &clientWnd, false, module),
      TDecoratedFrame(nullptr, title, &clientWnd, trackMenuSelection, module),
      TMDIFrame(title, menuResId, clientWnd, module) {}

}  // namespace owl
