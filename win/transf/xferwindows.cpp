/*
 * Connects a transfer job to real windows: one class asks the owner window for folder, speed and
 * port by message, the other shows the message boxes, the carrier wait and the progress dialog.
 * OpenProgress creates the dialog and disables the owner, StatusLine writes to it while it exists,
 * and CloseProgress undoes both. Between these calls a set progress_ means that the owner is
 * disabled.
 */
#include "win/transf/xferwindows.h"

#include "indep/except/vxbase.h"
#include "platform/ui/messagebox.h"
#include "win/transf/dlgcsend.h"
#include "win/transf/ownermsg.h"

using namespace owl;

namespace {
const char* const kXferSource = "win/transf/ztransf";
}

TTransferOwnerWindow::TTransferOwnerWindow(TWindow* owner) : owner_(owner) {
    if (!owner_)
        vThrowAssert(kXferSource, __LINE__);
}

bool TTransferOwnerWindow::GetFolder(std::string* folder) {
    char buffer[kCommPathChars] = "";
    // The window that answers writes the path into this buffer; a reply of 0 means there is no
    // folder.
    if (!owner_->SendMessage(WM_COMM_GETPATH, 0, reinterpret_cast<TParam2>(buffer)))
        return false;
    // Ends the text inside the array even if the answer filled it to the last character.
    buffer[kCommPathChars - 1] = '\0';
    *folder = buffer;
    return !folder->empty();
}

int TTransferOwnerWindow::GetSpeed() { return static_cast<int>(owner_->SendMessage(WM_COMM_GETSPEED)); }

int TTransferOwnerWindow::GetPort() { return static_cast<int>(owner_->SendMessage(WM_COMM_GETPORT)); }

TTransferWindows::TTransferWindows(TWindow* owner, std::string caption)
    : owner_(owner), caption_(std::move(caption)), sending_(false) {
    if (!owner_ || caption_.empty())
        vThrowAssert(kXferSource, __LINE__);
}

// The constructor delegated to makes the checks and sets up a receive, which is then turned into a
// send. An empty list still makes it a send.
TTransferWindows::TTransferWindows(TWindow* owner, std::string caption, std::vector<std::string> files)
    : TTransferWindows(owner, std::move(caption)) {
    sending_ = true;
    files_ = std::move(files);
}

// Covers a job that ends without CloseProgress: the owner would otherwise stay disabled.
TTransferWindows::~TTransferWindows() {
    if (progress_)
        owner_->EnableWindow(true);
}

void TTransferWindows::ShowMessage(int, const std::string& text) {
    MessageBox(owner_, text, caption_, MB_OK | MB_ICONWARNING);
}

int TTransferWindows::WaitForCarrier(TCommunication& channel) {
    TDialogAttenteConnection wait(owner_, channel);
    return wait.Execute();
}

zmodem::ZmodemObserver* TTransferWindows::OpenProgress() {
    try {
        if (sending_)
            progress_ = std::make_unique<TDialogCommSendFiles>(owner_, caption_, files_);
        else
            progress_ = std::make_unique<TDialogCommReceiveFiles>(owner_, caption_);
        if (!progress_->Create()) {
            progress_.reset();
            return nullptr;
        }
    } catch (const std::exception&) {
        progress_.reset();
        return nullptr;
    }
    // Done after Create has succeeded, so the paths that return null leave the owner enabled.
    owner_->EnableWindow(false);
    return progress_.get();
}

void TTransferWindows::StatusLine(const std::string& text) {
    if (progress_)
        progress_->SetStatusText(text);
}

void TTransferWindows::CloseProgress() {
    if (!progress_)
        return;
    progress_->WaitForEnd();
    // The owner is enabled before the dialog is destroyed; on Windows the activation could
    // otherwise pass to another program's window.
    owner_->EnableWindow(true);
    progress_.reset();
}
