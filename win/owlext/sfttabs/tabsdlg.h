#pragma once
// Tabbed dialogs: the dialog hosts tab controls and shows, hides and refuses
// pages as the tabs change; a page is a child dialog whose window is made the
// first time its tab is shown and hidden, not destroyed, when it is left. A
// page whose data is invalid cannot be left.

#include "win/owlext/centrdlg/vdialog.h"
#include "win/owlext/sfttabs/sfttabs.h"

class TSftTabsDialog;

// What a dialog and a page that hold tab controls share.
class TSftTabsHost {
public:
    virtual ~TSftTabsHost() = default;

    bool ShowTabPage(TSftTabs* tabs);
    // Always true; a refusal keeps the tab current (CancelChange).
    bool LeaveTabPage(TSftTabs* tabs);

protected:
    explicit TSftTabsHost(owl::TWindow& self) : self_(self) {}
    // The activation of the current tab's page, without registering.
    bool ActivateCore(int initial, TSftTabs* tabs, TSftTabsDialog* outer);
    // Tab notifications; true when the command was one.
    bool HandleTabNotification(unsigned id, owl::HWND control, unsigned code);

private:
    owl::TWindow& self_;
};

class TSftTabsDialog : public VDialog, public TSftTabsHost {
public:
    TSftTabsDialog(owl::TWindow* parent, owl::TResId resId, owl::TModule* module = nullptr);
    ~TSftTabsDialog() override;

    // Registers the dialog, makes tab initial current and shows its page.
    bool ActivateTabs(int initial, TSftTabs* tabs);

    int GetSharedValue() const { return sharedValue_; }
    void SetSharedValue(int value) { sharedValue_ = value; }
    virtual void SharedValueChanged(int) {}

    bool IsRegistered() const { return registered_; }
    bool IsActivating() const { return activating_; }
    void SetActivating(bool on) { activating_ = on; }

    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    void CleanupWindow() override;

private:
    int sharedValue_ = 0;
    bool activating_ = false;
    bool registered_ = false;
};

class TSftTabsPage : public VDialog, public TSftTabsHost {
public:
    TSftTabsPage(owl::TWindow* parent, owl::TResId resId, owl::TModule* module = nullptr);

    // Shows the page in the tab control's page area, making its window the first time.
    virtual bool ActivatePage(owl::TWindow* window, TSftTabs* tabs);
    // The outermost registered tabbed dialog around the page; null before it is registered.
    TSftTabsDialog* GetTabsDialog() const;
    // For tab controls nested in the page.
    bool ActivateTabs(int initial, TSftTabs* tabs);

    int GetSharedValue() const;
    void SetSharedValue(int value);
    void SharedValueChanged(int value);
    virtual bool DestroyWhenLeft() { return false; }

    // OK, Cancel and closing act on the tabbed dialog.
    void CloseWindow(int retVal = owl::IDCANCEL) override;
    void CmOk() override;
    void CmCancel() override;

    void SetupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    TSftTabs* GetTabs() const { return tabs_; }
    // How many times the page's window was made.
    int WindowsMade() const { return windowsMade_; }

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    TSftTabs* tabs_ = nullptr;
    int windowsMade_ = 0;
};
