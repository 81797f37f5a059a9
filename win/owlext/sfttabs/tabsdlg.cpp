/*
 * Shows and hides pages as the tabs of a dialog change. A notification reaches EvCommand of the
 * dialog or page holding the tab control and goes on to the shared TSftTabsHost code, which checks
 * and hides the page being left, then makes or shows the one that became current. Since pages may
 * hold tab controls too, they find the governing dialog by walking up their parents, and use it
 * for the shared value and for closing. That search finds a dialog only between its ActivateTabs
 * and its CleanupWindow.
 */
#include "win/owlext/sfttabs/tabsdlg.h"

#include <wx/wx.h>

#include "platform/ui/refocus.h"

namespace {

// The outermost registered tabbed dialog from window up through its parents.
TSftTabsDialog* OutermostTabsDialog(owl::TWindow* window) {
    // The walk goes on after a match, so the last one found, the outermost, wins. Dialogs that are
    // not registered are passed over.
    TSftTabsDialog* found = nullptr;
    for (owl::TWindow* w = window; w; w = w->GetParent())
        if (auto* d = dynamic_cast<TSftTabsDialog*>(w); d && d->IsRegistered())
            found = d;
    return found;
}

// A window counts as inside itself. A null window, which FindFocus may return, is inside nothing.
bool Inside(owl::HWND window, owl::HWND area) {
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == area)
            return true;
    return false;
}

}  // namespace

// --- shared steps ---

bool TSftTabsHost::ActivateCore(int initial, TSftTabs* tabs, TSftTabsDialog* outer) {
    if (!tabs || !tabs->IsWindow())
        return false;
    // Must come first: GetTabPage(-1) below and the page's CreateHandle both work on the current
    // tab. SetCurSel sends no notification, so the page is activated by hand here.
    tabs->SetCurSel(initial);
    // While the flag is set, a page whose window is being made takes the focus in SetupWindow.
    // Pages made later, on a tab change, leave the focus where it is.
    if (outer)
        outer->SetActivating(true);
    TSftTabsPage* page = tabs->GetTabPage(-1);
    const bool ok = !page || page->ActivatePage(&self_, tabs);
    if (outer)
        outer->SetActivating(false);
    return ok;
}

bool TSftTabsHost::ShowTabPage(TSftTabs* tabs) {
    TSftTabsPage* page = tabs ? tabs->GetTabPage(-1) : nullptr;
    return !page || page->ActivatePage(&self_, tabs);
}

bool TSftTabsHost::LeaveTabPage(TSftTabs* tabs) {
    TSftTabsPage* page = tabs ? tabs->GetTabPage(-1) : nullptr;
    // A page without a window has never been shown or is already destroyed, so there is nothing to
    // check or hide.
    if (!page || !page->IsWindow())
        return true;
    // A field that lost the focus while invalid is waiting to take it back.
    owl::TWindow* refocus = owl::PendingRefocus();
    // Either condition refuses the change. The waiting field is tested first, so CanClose is not
    // run while an entry in this window is already known to be invalid.
    if ((refocus && Inside(refocus->GetHandle(), self_.GetHandle())) || !page->CanClose()) {
        tabs->CancelChange();
        return true;
    }
    // Moves the focus out before the page is hidden or destroyed, so it does not stay in a window
    // that goes away.
    if (Inside(wxWindow::FindFocus(), page->GetHandle()))
        tabs->SetFocus();
    // When such a page is shown again, ActivatePage finds no window and makes a new one.
    if (page->DestroyWhenLeft()) {
        page->Destroy(owl::IDOK);
        return true;
    }
    page->ShowWindow(owl::SW_HIDE);
    page->EnableWindow(false);
    return true;
}

bool TSftTabsHost::HandleTabNotification(unsigned id, owl::HWND control, unsigned code) {
    // Commands without a sending control, such as those of a menu, cannot come from a tab control.
    if (!id || !control)
        return false;
    auto* tabs = dynamic_cast<TSftTabs*>(owl::TWindow::GetWindowPtr(control));
    if (!tabs)
        return false;
    if (code == TSftTabs::ntLeaving)
        LeaveTabPage(tabs);
    else if (code == TSftTabs::ntBecameCurrent)
        ShowTabPage(tabs);
    else
        return false;
    return true;
}

// --- dialog ---

TSftTabsDialog::TSftTabsDialog(owl::TWindow* parent, owl::TResId resId, owl::TModule* module)
    : VDialog(parent, resId, module), TSftTabsHost(static_cast<owl::TWindow&>(*this)) {}

TSftTabsDialog::~TSftTabsDialog() = default;

bool TSftTabsDialog::ActivateTabs(int initial, TSftTabs* tabs) {
    // Set before the activation, because the first page looks for its registered dialog while its
    // window is being made.
    registered_ = true;
    return ActivateCore(initial, tabs, this);
}

owl::TResult TSftTabsDialog::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) {
    // The result is ignored: the base class sees the command too, after the pages have been
    // switched.
    HandleTabNotification(id, control, notifyCode);
    return VDialog::EvCommand(id, control, notifyCode);
}

void TSftTabsDialog::CleanupWindow() {
    VDialog::CleanupWindow();
    // Cleared last, so pages that look for the dialog during the base cleanup can still find it.
    registered_ = false;
}

// --- page ---

TSftTabsPage::TSftTabsPage(owl::TWindow* parent, owl::TResId resId, owl::TModule* module)
    : VDialog(parent, resId, module), TSftTabsHost(static_cast<owl::TWindow&>(*this)) {
    Attr.Style = owl::WS_CHILD | owl::WS_VISIBLE;
    // Made when its tab is first shown, not with its parent.
    SetFlag(wfNoAutoCreate);
}

TSftTabsDialog* TSftTabsPage::GetTabsDialog() const { return OutermostTabsDialog(const_cast<TSftTabsPage*>(this)); }

owl::HWND TSftTabsPage::CreateHandle(owl::HWND) {
    const owl::TDialogRes* res = GetResource();
    // The parent handle passed in is ignored, as the window belongs in the area of the current
    // tab. Without tabs_, which ActivatePage sets, there is no area and creation fails.
    owl::HWND area = tabs_ ? tabs_->GetPageArea(-1) : nullptr;
    if (!res || !area)
        return nullptr;
    auto* panel = new wxPanel(area, wxID_ANY, wxPoint(0, 0),
                              wxSize(owl::DialogUnitsToPixelsX(res->Cx), owl::DialogUnitsToPixelsY(res->Cy)),
                              wxTAB_TRAVERSAL);
    CreateControls(panel, *res);
    ++windowsMade_;
    return panel;
}

bool TSftTabsPage::ActivatePage(owl::TWindow* window, TSftTabs* tabs) {
    TSftTabsDialog* dialog = OutermostTabsDialog(window);
    // Has to be stored before Create, which reaches CreateHandle and reads it there.
    tabs_ = tabs;
    if (dialog && !dialog->IsActivating())
        tabs->UpdateWindow();
    if (!IsWindow()) {
        // A page shown again after its window went is made in the current tab's area.
        return Create();
    }
    // Undoes both steps LeaveTabPage took when it hid the page; the window and its entries are the
    // same as before.
    EnableWindow(true);
    ShowWindow(owl::SW_SHOW);
    return true;
}

void TSftTabsPage::SetupWindow() {
    VDialog::SetupWindow();
    // Only a page made while its dialog activates its tabs takes the focus.
    TSftTabsDialog* dialog = GetTabsDialog();
    if (dialog && dialog->IsActivating())
        GetHandle()->SetFocus();
}

bool TSftTabsPage::ActivateTabs(int initial, TSftTabs* tabs) { return ActivateCore(initial, tabs, GetTabsDialog()); }

int TSftTabsPage::GetSharedValue() const {
    TSftTabsDialog* d = GetTabsDialog();
    return d ? d->GetSharedValue() : 0;
}

void TSftTabsPage::SetSharedValue(int value) {
    if (TSftTabsDialog* d = GetTabsDialog())
        d->SetSharedValue(value);
}

void TSftTabsPage::SharedValueChanged(int value) {
    if (TSftTabsDialog* d = GetTabsDialog())
        d->SharedValueChanged(value);
}

void TSftTabsPage::CloseWindow(int retVal) {
    if (TSftTabsDialog* d = GetTabsDialog())
        d->CloseWindow(retVal);
}

void TSftTabsPage::CmOk() {
    // Sent as a command message, so the dialog treats it as it would its own OK button.
    if (TSftTabsDialog* d = GetTabsDialog())
        d->HandleMessage(owl::WM_COMMAND, owl::IDOK, 0);
}

void TSftTabsPage::CmCancel() {
    if (TSftTabsDialog* d = GetTabsDialog())
        d->HandleMessage(owl::WM_COMMAND, owl::IDCANCEL, 0);
}

owl::TResult TSftTabsPage::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) {
    HandleTabNotification(id, control, notifyCode);
    return VDialog::EvCommand(id, control, notifyCode);
}
