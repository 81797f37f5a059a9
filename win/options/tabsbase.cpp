/*
 * Runs the OK path of a tabbed settings dialog and the announcement of changed options. CmOk asks
 * CanClose first, then saves through SaveAllPages, and closes the dialog even when a page failed
 * and the failure was reported. NotifyOptionsChanged passes a section and value to the main window
 * and then to its client, and a process-wide override can stand in for the application's main
 * window.
 */
#include "win/options/tabsbase.h"

#include "platform/os/winuser.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "win/options/opttexts.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

// Returned by reference so that the setter and the reader share one slot. The pointer is not
// owned: whoever sets it must set null again before that window is deleted.
TWindow*& MainWindowOverride() {
    static TWindow* window = nullptr;
    return window;
}

}  // namespace

VSftTabsDlg::VSftTabsDlg(TWindow* parent, TResId dialogResId, int tabsResId, TModule* module)
    : TSftTabsDialog(parent, dialogResId, module), tabs_(new TSftTabs(this, tabsResId)) {}

bool VSftTabsDlg::Find(TEventInfo& info) {
    static const TResponseTable table{OnCommand(IDOK, &VSftTabsDlg::CmOk)};
    return table.Find(*this, info) || TSftTabsDialog::Find(info);
}

bool VSftTabsDlg::SaveAllPages() {
    const int count = tabs_->GetCount();
    if (count < 0)
        return false;
    // Pages of other classes fail the cast and are skipped. Pages saved before a failing one stay
    // saved; nothing is rolled back.
    for (int i = 0; i < count; ++i)
        if (auto* page = dynamic_cast<VSftTabsDPage*>(tabs_->GetTabPage(i)); page && !page->SaveIfModified(false))
            return false;
    return true;
}

void VSftTabsDlg::ReportSaveFailure() {
    const std::string caption = TApplication::Current() ? TApplication::Current()->GetName() : GetModule()->GetName();
    iMessageBox(Parent ? Parent->GetHandle() : nullptr, sOptionsText(kTextCommitFailed).c_str(), caption.c_str(),
                os::MB_OK | os::MB_ICONERROR, nullptr);
}

void VSftTabsDlg::CmOk() {
    if (!CanClose())
        return;
    if (!SaveAllPages())
        ReportSaveFailure();
    Destroy(IDOK);
}

VSftTabsDPage::VSftTabsDPage(TWindow* parent, TResId dialogResId, TModule* module)
    : TSftTabsPage(parent, dialogResId, module) {}

VOptionsSftTabsDlg::VOptionsSftTabsDlg(TWindow* parent, TResId dialogResId, const std::string& iniFileName,
                                       int tabsResId, TModule* module)
    : VSftTabsDlg(parent, dialogResId, tabsResId, module), iniFileName_(iniFileName) {}

VOptionsSftTabsDPage::VOptionsSftTabsDPage(TWindow* parent, TResId dialogResId, const std::string& iniFileName,
                                           TModule* module)
    : VSftTabsDPage(parent, dialogResId, module), iniFileName_(iniFileName) {}

void VOptionsSftTabsDPage::SetMainWindowOverride(TWindow* window) { MainWindowOverride() = window; }

TResult VOptionsSftTabsDPage::NotifyOptionsChanged(const char* section, int value) {
    TWindow* main = MainWindowOverride();
    if (!main && TApplication::Current())
        main = TApplication::Current()->GetMainWindow();
    if (!main)
        return 0;
    // The record lives on the stack for the length of both calls, so a receiver must copy what it
    // wants to keep.
    VOptionsChangedInfo info{section, value};
    const auto param = reinterpret_cast<TParam2>(&info);
    main->HandleMessage(WM_OPTIONSCHANGED, 0, param);
    auto* frame = dynamic_cast<TFrameWindow*>(main);
    // Looked up only after the main window has handled the message, since that handling may
    // replace the client.
    TWindow* client = frame ? frame->GetClientWindow() : nullptr;
    return client ? client->HandleMessage(WM_OPTIONSCHANGED, 0, param) : 0;
}
