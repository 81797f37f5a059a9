#pragma once
// The wait master: owns the wait dialog, makes it when the first step begins,
// shows the hourglass on it and keeps the program's other windows disabled
// from the outermost Begin to the matching End.

#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "win/owlext/wait/dlgwait.h"
#include "win/winext/ui/winmodal.h"

class VWaitMaster : public VWaitWindowsAbstract {
public:
    enum { kSmall = 0, kProgress = 1, kProgressWithSubTask = 2 };

    // dialog: a dialog made by the caller (owned from now on), or null.
    VWaitMaster(owl::TWindow* owner, const char* caption, int32_t range, bool withCancel, int kind,
                VWaitDlg* dialog = nullptr);
    ~VWaitMaster() override;

    bool Begin(unsigned part) override;
    bool End(unsigned part) override;
    owl::HWND GetWindowHandle() override;
    bool SetText(const char* text) override;

    virtual VWaitDlg* CreateWaitDialog();
    virtual void StartWaiting();
    virtual void StopWaiting();

    // The dialog could not be made: the operation runs without one.
    bool HasFailed() const { return failed_; }
    VWaitDlg* GetDialog() const { return dialog_.get(); }
    int GetNesting() const { return nesting_; }

protected:
    bool withCancel_;
    int kind_;
    owl::TWindow* owner_;

private:
    owl::TWindow::TCursorShape savedCursor_ = owl::TWindow::ArrowCursor;
    int nesting_ = 0;
    std::unique_ptr<VWaitDlg> dialog_;
    bool triedCreate_ = false;
    bool failed_ = false;
    std::string caption_;
    VWinListStruct disabled_;
};

// A small "Please wait..." dialog with a text from the string table, for the
// time the object lives.
class WaitNSpin {
public:
    WaitNSpin(int stringId, owl::TModule* module);
    ~WaitNSpin();
    WaitNSpin(const WaitNSpin&) = delete;
    WaitNSpin& operator=(const WaitNSpin&) = delete;

    void SetText(int stringId);
    void EndWait();
    VWaitMaster* GetMaster() const { return master_.get(); }

private:
    owl::TModule* module_;
    std::unique_ptr<VWaitMaster> master_;
    bool ended_ = false;
};
