/*
 * Follows one running download by taking a snapshot of the engine each time a timer fires; the
 * engine never calls the window. SetupWindow arms the first wait, EvTimer turns each tick into one
 * Poll, and Poll either closes the window or arms the next tick. Cancel only passes a request to
 * the engine, so the window closes on a later Poll.
 */
#include "lissomar/dialogs/progressdlg.h"

#include "lissomar/dialogs/resources.h"
#include "platform/com/bstr.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventhandler.h"

namespace lissomar {

namespace {
// A download that ends within the first 2000 ms is noticed only at that first poll; later changes
// show within about 200 ms.
constexpr unsigned kFirstPollMs = 2000, kNextPollMs = 200;
}

CDialogDLProgress::CDialogDLProgress(owl::TWindow* parent, DownloadEngine& engine)
    : owl::TDialog(parent, IDD_PROGRESS, &LissomarModule()), engine_(engine),
      bar_(new owl::TGauge(this, "", IDC_PROGRESS, owl::DialogUnitsToPixelsX(7), owl::DialogUnitsToPixelsY(32),
                           owl::DialogUnitsToPixelsX(304), owl::DialogUnitsToPixelsY(14))),
      status_(new owl::TStatic(this, IDC_PROGRESS_STATUS)) {}

void CDialogDLProgress::SetupWindow() {
    owl::TDialog::SetupWindow();
    bar_->SetRange(0, 100);
    SetTimer(kPollTimer, kFirstPollMs);
}

void CDialogDLProgress::EvTimer(unsigned timerId) {
    if (timerId != kPollTimer)
        return owl::TDialog::EvTimer(timerId);
    // Stopped before polling, so a Poll that closes the window leaves no timer running.
    KillTimer(kPollTimer);
    Poll();
}

void CDialogDLProgress::Poll() {
    const DownloadState s = engine_.Snapshot();
    bar_->SetValue(s.percent);
    // In other states the template's waiting text stays in place.
    if (s.state == kTransferring || s.state == kCancelling || s.Ended())
        status_->SetText(com::WideToUtf8(s.status));
    // A finish with an error closes like a cancel, so IDOK means finished without one.
    if (s.state == kCancelled || (s.state == kFinished && s.error != kNoError)) {
        Destroy(owl::IDCANCEL);
        return;
    }
    if (s.state == kFinished) {
        Destroy(owl::IDOK);
        return;
    }
    SetTimer(kPollTimer, kNextPollMs);
}

void CDialogDLProgress::OnBnClickedCancel() { engine_.RequestCancel(); }

bool CDialogDLProgress::Find(owl::TEventInfo& info) {
    static const owl::TResponseTable table{
        owl::OnCommand(IDC_PROGRESS_CANCEL, &CDialogDLProgress::OnBnClickedCancel),
    };
    return table.Find(*this, info) || owl::TDialog::Find(info);
}

}  // namespace lissomar
