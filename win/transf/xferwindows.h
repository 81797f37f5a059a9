#pragma once
// The windows of a ZMODEM transfer job: its message boxes, the wait for a
// carrier and the progress dialog, and the owner window asked by message
// for the port, the speed and the folder.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "win/transf/dlgcbase.h"
#include "win/transf/ztransf.h"

class TTransferOwnerWindow : public TTransferOwner {
public:
    // The owner must not be null.
    explicit TTransferOwnerWindow(owl::TWindow* owner);
    bool GetFolder(std::string* folder) override;
    int GetSpeed() override;
    int GetPort() override;

private:
    owl::TWindow* owner_;
};

class TTransferWindows : public TTransferUi {
public:
    // A receive. The owner is disabled while the progress dialog is up.
    TTransferWindows(owl::TWindow* owner, std::string caption);
    // A send of these files.
    TTransferWindows(owl::TWindow* owner, std::string caption, std::vector<std::string> files);
    ~TTransferWindows() override;

    void ShowMessage(int id, const std::string& text) override;
    int WaitForCarrier(TCommunication& channel) override;
    zmodem::ZmodemObserver* OpenProgress() override;
    void StatusLine(const std::string& text) override;
    void CloseProgress() override;

    // The progress dialog while it is up, for tests.
    TDialogCommSendReceiveFiles* Progress() const { return progress_.get(); }

private:
    owl::TWindow* owner_;
    std::string caption_;
    bool sending_;
    std::vector<std::string> files_;
    std::unique_ptr<TDialogCommSendReceiveFiles> progress_;
};
