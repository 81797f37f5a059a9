/*
 * Ties a wait dialog and the disabling of the other windows to nested Begin and End calls. The
 * first Begin creates the dialog and disables the windows; a further one just raises nesting_, and
 * the End that brings it to 0 enables them again. A cancelled End leaves the count alone, so the
 * destructor does what is left. If no dialog can be made, the steps still answer "go on".
 * WaitNSpin wraps one such wait for the length of a scope.
 */
#include "win/owlext/wait/waitowl.h"

#include <stdexcept>

#include <wx/utils.h>

#include "indep/except/vxbase.h"
#include "platform/os/debugout.h"
#include "platform/ui/module.h"
#include "win/owlext/wait/dlgwaits.h"
#include "win/winext/vloadsz.h"

using namespace owl;

namespace {
constexpr size_t kCaptionChars = 63;
const char* const kSource = "win/owlext/wait/waitowl";
}  // namespace

VWaitMaster::VWaitMaster(TWindow* owner, const char* caption, int32_t range, bool withCancel, int kind,
                         VWaitDlg* dialog)
    : VWaitWindowsAbstract(range), withCancel_(withCancel), kind_(kind), owner_(owner), dialog_(dialog),
      caption_(std::string(caption ? caption : "").substr(0, kCaptionChars)) {
    if (kind_ < kSmall || kind_ > kProgressWithSubTask)
        vThrowAssert(kSource, __LINE__);
}

VWaitMaster::~VWaitMaster() {
    // Still open after a cancelled or omitted End. The count is cleared first because StopWaiting
    // throws unless it is 0, and the windows are enabled while the dialog still exists.
    if (nesting_ > 0) {
        nesting_ = 0;
        StopWaiting();
    }
    dialog_.reset();
}

VWaitDlg* VWaitMaster::CreateWaitDialog() {
    TModule& module = ProgramModule();
    vAddWaitDialogResources(module);
    switch (kind_) {
    case kSmall: {
        auto* dlg = new VWaitDlg(owner_, caption_.c_str(), withCancel_ ? IDD_WAIT_SMALL_CANCEL : IDD_WAIT_SMALL,
                                 &module);
        dlg->SetGaugeVisible(false);
        return dlg;
    }
    case kProgress:
        return new VWaitDlg(owner_, caption_.c_str(), withCancel_ ? IDD_WAIT_TEXT_CANCEL : IDD_WAIT_TEXT, &module);
    default:
        return new VWaitSplitDlg(owner_, caption_.c_str(),
                                 withCancel_ ? IDD_WAIT_TWOTEXTS_CANCEL : IDD_WAIT_TWOTEXTS, kind_, &module);
    }
}

HWND VWaitMaster::GetWindowHandle() {
    if (dialog_ && dialog_->IsWindow())
        return dialog_->GetHandle();
    // One attempt per master: after a failure, and also once a created dialog's window is gone,
    // callers get null without a second try or report.
    if (triedCreate_)
        return nullptr;
    triedCreate_ = true;
    try {
        if (!dialog_)
            dialog_.reset(CreateWaitDialog());
        // A false result and a standard exception both lead to the failure report below.
        if (dialog_ && dialog_->Create())
            return dialog_->GetHandle();
    } catch (const std::exception& x) {
        os::OutputDebugString(std::string("wait dialog: ") + x.what() + "\n");
    }
    // Reported once; the operation goes on without a dialog instead of reading this as Cancel.
    failed_ = true;
    os::OutputDebugString("The wait dialog \"" + caption_ + "\" could not be made; the operation goes on without it.\n");
    return nullptr;
}

void VWaitMaster::StartWaiting() {
    if (nesting_ != 0)
        vThrowAssert(kSource, __LINE__);
    HWND h = GetWindowHandle();
    // Without a dialog the other windows stay enabled and the cursor is left as it was.
    if (!h)
        return;
    savedCursor_ = dialog_->SetCursorShape(TWindow::WaitCursor);
    boDisableThreadWindows(h, &disabled_);
}

void VWaitMaster::StopWaiting() {
    if (nesting_ != 0)
        vThrowAssert(kSource, __LINE__);
    if (dialog_ && dialog_->IsWindow())
        dialog_->SetCursorShape(savedCursor_);
    vEnableWindowList(&disabled_);
}

bool VWaitMaster::Begin(unsigned part) {
    // StartWaiting comes before the count is raised, as it accepts only 0. The count rises even
    // when the step answers false.
    if (nesting_ == 0)
        StartWaiting();
    ++nesting_;
    return VWaitWindowsAbstract::Begin(part);
}

bool VWaitMaster::End(unsigned part) {
    if (!VWaitWindowsAbstract::End(part))
        return false;
    if (nesting_ <= 0)
        vThrowAssert(kSource, __LINE__);
    if (--nesting_ == 0)
        StopWaiting();
    return true;
}

bool VWaitMaster::SetText(const char* text) {
    caption_ = std::string(text ? text : "").substr(0, kCaptionChars);
    return VWaitWindowsAbstract::SetText(caption_.c_str());
}

namespace {
std::string LoadCaption(int stringId, TModule* module) {
    TModule& from = module ? *module : ProgramModule();
    std::string text;
    if (from.LoadString(static_cast<unsigned>(stringId), text))
        return text.substr(0, kCaptionChars);
    // Missing: the string loader's fallback text.
    char buffer[kCaptionChars + 1];
    // The buffer has room for the 63 characters and the closing zero.
    iLoadSz(buffer, sizeof buffer, static_cast<unsigned>(stringId), from.GetInstance());
    return buffer;
}
}  // namespace

WaitNSpin::WaitNSpin(int stringId, TModule* module) : module_(module) {
    std::string text = LoadCaption(stringId, module_);
    // Range 0 keeps the progress at 0, and the small kind hides the gauge anyway.
    master_ = std::make_unique<VWaitMaster>(nullptr, text.c_str(), 0, false, VWaitMaster::kSmall);
    master_->Begin(0);
    if (VWaitDlg* dlg = master_->GetDialog(); dlg && dlg->IsWindow())
        dlg->SetCapture();
    // The hourglass everywhere, the cursor before it coming back at the end.
    wxBeginBusyCursor();
}

WaitNSpin::~WaitNSpin() {
    wxEndBusyCursor();
    if (VWaitDlg* dlg = master_->GetDialog(); dlg && dlg->IsWindow())
        dlg->ReleaseCapture();
    EndWait();
}

void WaitNSpin::SetText(int stringId) { master_->SetText(LoadCaption(stringId, module_).c_str()); }

void WaitNSpin::EndWait() {
    // The destructor also calls this after an explicit EndWait, and a second End(0) would throw
    // with the count at 0.
    if (ended_)
        return;
    ended_ = true;
    master_->End(0);
}
