/*
 * Runs the four transfer dialogs on a prompt: Start sets the title and the callbacks, Step does
 * the transfer, and Finish gets 1 for done, 0 for failure or 2 for a cancel. The protocol's
 * reports come back through FileStat and FileProgress, which receive the dialog as an integer
 * context. Both send dialogs and the feature-code receive connect within their step, while the
 * Z-Bin receive expects a link that is already up. The Z-Bin send leaves its link open; the other
 * three close theirs when they complete.
 */
#include "nerabell/zbin/zbindialogs.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"
#include "platform/os/stagedfile.h"

namespace nerabell::zbin {

namespace {

// Numbers for LoadText. ReceiveFirstStackFile also stores kTextNoFiles as the protocol's error, so
// ErrorText can give it back as the reason.
enum : uint32_t {
    kTextCommsError = 2051,
    kTextFileError = 3005,
    kTextComplete = 3013,
    kTextBSendTitle = 3060,
    kTextConnecting = 3061,
    kTextConnectError = 3062,
    kTextBRecvTitle = 3063,
    kTextDisconnecting = 3064,
    kTextError = 3073,
    kTextNoFiles = 3079,
    kTextCancelled = 3112,
    kTextFSendTitle = 4176,
    kTextFRecvTitle = 4177,
};

// Item numbers on the prompt. The status line is overwritten at each stage; the detail line takes
// the protocol's own reason when a Z-Bin receive fails.
constexpr int32_t kLineBlank = 108;
constexpr int32_t kLineStatus = 111;
constexpr int32_t kLineDetail = 112;

}  // namespace

// The context must be the address of a living CommBaseDlg, or 0 for no dialog; a null name shows
// the label alone.
void FileStat(uint32_t label, const char* name, uintptr_t context) {
    if (context == 0)
        return;
    const std::string text = LoadText(label) + " " + (name ? name : "");
    reinterpret_cast<CommBaseDlg*>(context)->Item(kLineStatus).SetText(text.c_str());
}

void FileProgress(int32_t percent, uintptr_t context) {
    if (context == 0)
        return;
    reinterpret_cast<CommBaseDlg*>(context)->SetProgress(percent);
}

ZBinDlg::ZBinDlg(IPrompt* prompt, CommBase* protocol, uint32_t titleId, uint32_t statLabel)
    : CommBaseDlg(prompt), protocol_(protocol), titleId_(titleId), statLabel_(statLabel) {}

void ZBinDlg::Start() {
    CommBaseDlg::Start();
    Item(kLineBlank).Clear(0);
    StartProgress(0, 100);
    SetTitle(LoadText(titleId_).c_str());
    // Converted to the base first: the callbacks cast the number back to CommBaseDlg*, and a
    // derived pointer need not have the same address.
    const auto context = reinterpret_cast<uintptr_t>(static_cast<CommBaseDlg*>(this));
    protocol_->SetStatusCallback(
        [label = statLabel_, context](const char* name, int32_t) { FileStat(label, name, context); });
    protocol_->SetProgressCallback([context](int32_t percent) { FileProgress(percent, context); });
    KeepRunning();
}

// The callbacks hold this dialog's address, and the protocol object can outlive the dialog and
// serve another one, so they are removed here.
void ZBinDlg::End(int32_t result) {
    CommBaseDlg::End(result);
    protocol_->SetStatusCallback({});
    protocol_->SetProgressCallback({});
}

// Ends the dialog, so a step has to return right after it.
void ZBinDlg::Fail(const std::string& status) {
    ReportError(status.c_str(), LoadText(kTextError).c_str());
    Finish(0);
}

// On false the dialog is already finished with its reason shown, and the caller just returns.
bool ZBinDlg::Connect() {
    Item(kLineStatus).SetText(LoadText(kTextConnecting).c_str());
    const bool made = protocol_->PrepareLink() != 0;
    // A cancel can itself make PrepareLink fail, so the flag is tested before a connection error
    // is reported. The check below also catches a cancel that came while the link was made.
    if (!made && !CancelSet()) {
        Fail(LoadText(kTextConnectError));
        return false;
    }
    if (CancelSet()) {
        ReportError(LoadText(kTextCancelled).c_str(), LoadText(kTextError).c_str());
        Finish(2);
        return false;
    }
    return true;
}

// Does nothing without a link, so steps can call it after a failure as well as after success.
void ZBinDlg::Disconnect() {
    if (!protocol_->LinkReady())
        return;
    Item(kLineStatus).SetText(LoadText(kTextDisconnecting).c_str());
    protocol_->EndOperation();
}

void ZBinDlg::Complete() {
    Item(kLineStatus).SetText(LoadText(kTextComplete).c_str());
    Finish(1);
}

// Uses the selection up: a second dialog gets an empty list unless files are selected again.
std::vector<LocalFileRecord> ZBinDlg::TakeSelectedFiles() {
    std::vector<LocalFileRecord> files;
    while (NextSelectedFile()) {
        LocalFileRecord record;
        const std::string& path = CurrentPath();
        // string::copy adds no NUL, so a long path is cut to leave the array's last byte
        // unwritten.
        path.copy(record.path, std::min(path.size(), sizeof record.path - 1));
        files.push_back(record);
    }
    // Linked only once the vector is complete, because push_back may move the records. Moving the
    // vector keeps the pointers good; copying it or adding to it would not. Writing i + 1 < size
    // also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < files.size(); ++i)
        files[i].next = &files[i + 1];
    return files;
}

void ZBinDlg::Send(std::vector<LocalFileRecord>& files, bool disconnect) {
    if (!Connect())
        return;
    // An empty selection is passed as null, not as a pointer to no record.
    const bool sent = protocol_->SendFiles(files.empty() ? nullptr : files.data());
    if (disconnect)
        Disconnect();
    if (!sent)
        return Fail(protocol_->ErrorText());
    Complete();
}

BCommSendingDlg::BCommSendingDlg(IPrompt* prompt, CommBase* protocol)
    : BCommBaseDlg(prompt, protocol, kTextBSendTitle, kTextSending) {}

void BCommSendingDlg::Start() {
    BCommBaseDlg::Start();
    files_ = TakeSelectedFiles();
}

// Leaves the link up after the send, so a Z-Bin receive can follow on the same protocol object.
void BCommSendingDlg::Step() { Send(files_, false); }

FCommSendingDlg::FCommSendingDlg(IPrompt* prompt, CommBase* protocol)
    : FCommBaseDlg(prompt, protocol, kTextFSendTitle, kTextSending) {}

void FCommSendingDlg::Start() {
    FCommBaseDlg::Start();
    files_ = TakeSelectedFiles();
}

// Closes the link whether or not the files were sent, as FCommRecvDlg::Step does.
void FCommSendingDlg::Step() { Send(files_, true); }

BCommRecvDlg::BCommRecvDlg(IPrompt* prompt, CommBase* protocol, DeviceFileEntry* first, int32_t)
    : BCommBaseDlg(prompt, protocol, kTextBRecvTitle, kTextReceiving), current_(first) {}

void BCommRecvDlg::Start() {
    BCommBaseDlg::Start();
    if (current_)
        FileStat(kTextReceiving, current_->name, reinterpret_cast<uintptr_t>(static_cast<CommBaseDlg*>(this)));
}

// Receives one file per call and returns while entries remain, so each file gets a step of its
// own. A null list goes straight to the disconnect and counts as complete.
void BCommRecvDlg::Step() {
    if (current_) {
        if (!protocol_->ReceiveFile(current_)) {
            Item(kLineDetail).SetText(protocol_->ErrorText().c_str());
            return Fail(LoadText(kTextCommsError));
        }
        current_ = current_->next;
        if (current_)
            return;
    }
    Disconnect();
    Complete();
}

// The same object is kept twice: the base class uses it as CommBase, while comms_ gives access to
// the Entries and StoreError used below.
FCommRecvDlg::FCommRecvDlg(IPrompt* prompt, FComms* protocol, DeviceFileEntry* listed, std::string destination,
                           int32_t)
    : FCommBaseDlg(prompt, protocol, kTextFRecvTitle, kTextReceiving),
      comms_(protocol),
      listed_(listed),
      destination_(std::move(destination)) {}

void FCommRecvDlg::Start() {
    FCommBaseDlg::Start();
    if (listed_)
        FileStat(kTextReceiving, listed_->name, reinterpret_cast<uintptr_t>(static_cast<CommBaseDlg*>(this)));
}

bool FCommRecvDlg::ReceiveFirstStackFile(const std::string& path) {
    DeviceFileEntry* list = nullptr;
    comms_->GetDirectory(&list);
    DeviceFileEntry* stack = list;
    // An entry's tag is its index in Entries(), where the type is kept; at() throws on a bad index
    // instead of reading past the end.
    while (stack && comms_->Entries().at(static_cast<size_t>(stack->tag)).type != kTypeFcs)
        stack = stack->next;
    bool done = false;
    if (!stack) {
        comms_->StoreError(static_cast<int32_t>(kTextNoFiles));
    } else {
        // Redirects the download to the given path, which Step makes the temporary one.
        SetEntryText(stack->localPath, path.c_str());
        done = comms_->ReceiveFile(stack) != 0;
    }
    // stack points into this list, so the list is freed only after the receive, and on both
    // branches.
    FreeDeviceFileList(list);
    return done;
}

// The order is connect, stage, receive, disconnect, commit. Staging after Connect means that a
// failed connection creates no temporary file.
void FCommRecvDlg::Step() {
    if (!Connect())
        return;
    // Nothing under the destination's name until the file is whole.
    os::StagedFile staged(destination_);
    if (!staged.Ready()) {
        Disconnect();
        return Fail(LoadText(kTextFileError) + " " + staged.Error() + ".");
    }
    bool done = false;
    if (listed_) {
        SetEntryText(listed_->localPath, staged.TempPath().c_str());
        done = comms_->ReceiveFile(listed_) != 0;
    } else {
        // The model's one file stands for the collector's stack file.
        done = ReceiveFirstStackFile(staged.TempPath());
    }
    // Comes before the result is judged, so the link is closed on failure too.
    Disconnect();
    if (!done)
        return Fail(comms_->ErrorText());
    // Putting the file in place can still fail after a good transfer, so completion is shown only
    // after the commit.
    if (!staged.Commit())
        return Fail(LoadText(kTextFileError) + " " + staged.Error() + ".");
    Complete();
}

}  // namespace nerabell::zbin
