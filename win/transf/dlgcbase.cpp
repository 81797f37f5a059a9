/*
 * Shows a transfer to the user: a centred dialog base, a timed wait for a carrier, and a progress
 * dialog driven by the engine. Engine events reach Notify directly or through WM_XFER_PROGRESS; it
 * feeds them to figures_ and refreshes the controls from there. A cancel is only noted in
 * figures_, and the engine picks it up through CancelRequested. Pump serves waiting messages from
 * inside the engine's calls, so the window keeps reacting. WaitForEnd pumps until finished_ is
 * set, after the outcome box or by IDOK.
 */
#include "win/transf/dlgcbase.h"

#include <wx/listbox.h>
#include <wx/window.h>

#include <chrono>
#include <thread>

#include "indep/except/vxbase.h"
#include "indep/strutil/strutil.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/transf/xferres.h"
#include "win/transf/xfertexts.h"
#include "win/winext/limaffic.h"

using namespace owl;

namespace {

const char* const kSource = "win/transf/dlgcbase";
constexpr unsigned kCarrierTimer = 1;
constexpr unsigned kCarrierPeriodMs = 250;
constexpr int kFileNameChars = 20;
// The engine asks at every transfer of bytes; the window is served this often.
constexpr auto kPumpPeriod = std::chrono::milliseconds(40);

// Runs for each dialog built without a module, before the base constructor looks at the template,
// so adding the resources must stand being repeated.
TModule* TransferModule() {
    TModule& module = ProgramModule();
    vAddTransferDialogResources(module);
    return &module;
}

double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A list box seen by the text-fitting helpers.
class TListMeasure final : public VTextMeasure, public VListBoxTarget {
public:
    explicit TListMeasure(wxListBox* list) : list_(list) {}
    bool HasDeviceContext() const override { return list_ != nullptr; }
    int ClientWidth() const override { return list_->GetClientSize().x; }
    int AverageCharWidth() const override { return list_->GetCharWidth(); }
    // The count is in bytes of UTF-8, not in characters.
    int TextWidth(const char* text, int count) const override {
        return list_->GetTextExtent(wxString::FromUTF8(text, static_cast<size_t>(count))).x;
    }
    bool AddString(const char* text) override { return list_->Append(wxString::FromUTF8(text)) >= 0; }

private:
    wxListBox* list_;
};

}  // namespace

TDialogCentre::TDialogCentre(TWindow* parent, TResId templ, TModule* module)
    : VDialog(parent, templ, module ? module : TransferModule()) {}

void TDialogCentre::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
}

// --- the wait for a carrier ------------------------------------------------

TDialogAttenteConnection::TDialogAttenteConnection(TWindow* parent, TCommunication& channel)
    : TDialogCentre(parent, IDD_COMM_CONNECT), channel_(channel) {}

void TDialogAttenteConnection::SetupWindow() {
    TDialogCentre::SetupWindow();
    // The carrier is polled, so one that is already up is noticed at the first tick, 250 ms after
    // opening.
    SetTimer(kCarrierTimer, kCarrierPeriodMs);
}

void TDialogAttenteConnection::CleanupWindow() {
    KillTimer(kCarrierTimer);
    TDialogCentre::CleanupWindow();
}

void TDialogAttenteConnection::EvTimer(unsigned timerId) {
    // A channel that is not open is not asked for its carrier; the wait just goes on.
    if (timerId == kCarrierTimer && channel_.IsOpen() && channel_.IsCarrier())
        CloseWindow(IDOK);
}

bool TDialogAttenteConnection::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_CONNECT_GO, &TDialogAttenteConnection::CmGo),
    };
    return table.Find(*this, info) || TDialogCentre::Find(info);
}

// Ending with the button's own id lets the caller tell Go from a carrier, which ends with IDOK.
void TDialogAttenteConnection::CmGo() { CloseWindow(IDC_CONNECT_GO); }

// --- the progress dialog ---------------------------------------------------

TDialogCommSendReceiveFiles::TDialogCommSendReceiveFiles(TWindow* parent, std::string caption,
                                                         TTransferFigures::Direction direction)
    : TDialogCentre(parent, IDD_COMM_PROGRESS), figures_(direction), caption_(std::move(caption)) {}

void TDialogCommSendReceiveFiles::SetupWindow() {
    TDialogCentre::SetupWindow();
    HWND frame = GetDlgItem(IDC_XFER_GAUGEFRAME);
    if (!frame)
        vThrowAssert(kSource, __LINE__);
    // The gauge leaves a margin of 5% of the frame's width at each side and 15% of its height
    // above and below. A frame of 200 by 40 at (10, 50) gives a gauge of 180 by 28 at (20, 56).
    wxRect r = frame->GetRect();
    gauge_ = new TGauge(this, "%d%%", IDC_XFER_GAUGE, r.x + r.width / 20, r.y + 3 * r.height / 20, 9 * r.width / 10,
                        7 * r.height / 10, true, 1);
    gauge_->Create();
    gauge_->SetRange(0, 100);
    gauge_->ShowWindow(SW_SHOW);
    figures_.TransferBegins(Now());
    // SetLabels is pure virtual here, so it has to wait until the derived object is complete; the
    // constructor could not call it.
    SetLabels();
    ShowFileList();
}

bool TDialogCommSendReceiveFiles::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnMessage(WM_XFER_PROGRESS, &TDialogCommSendReceiveFiles::EvProgress),
        OnMessage(WM_XFER_CANCELQUERY, &TDialogCommSendReceiveFiles::EvCancelQuery),
        OnMessage(WM_XFER_STATUSTEXT, &TDialogCommSendReceiveFiles::EvStatusText),
        OnMessage(WM_XFER_WAITEND, &TDialogCommSendReceiveFiles::EvWaitEnd),
        OnCommand(IDCANCEL, &TDialogCommSendReceiveFiles::CmCancelRequest),
        OnCommand(IDOK, &TDialogCommSendReceiveFiles::CmFinished),
    };
    return table.Find(*this, info) || TDialogCentre::Find(info);
}

// The close box asks for a cancel like the Cancel button; the job closes the dialog.
void TDialogCommSendReceiveFiles::EvClose() { CmCancelRequest(); }

// The dialog stays open: the engine still has to see the request and wind up the transfer.
void TDialogCommSendReceiveFiles::CmCancelRequest() { figures_.RequestCancel(); }

void TDialogCommSendReceiveFiles::CmFinished() { finished_ = true; }

TResult TDialogCommSendReceiveFiles::EvProgress(TParam1 code, TParam2 status) {
    // The message carries a bare pointer, so the sender must keep the status alive until Notify
    // returns.
    if (!status)
        vThrowAssert(kSource, __LINE__);
    Notify(static_cast<int>(code), *reinterpret_cast<const zmodem::ZmodemStatus*>(status));
    return 1;
}

TResult TDialogCommSendReceiveFiles::EvCancelQuery(TParam1, TParam2) { return CancelRequested() ? 1 : 0; }

TResult TDialogCommSendReceiveFiles::EvStatusText(TParam1, TParam2 text) {
    SetStatusText(text ? reinterpret_cast<const char*>(text) : "");
    return 1;
}

TResult TDialogCommSendReceiveFiles::EvWaitEnd(TParam1, TParam2) { return WaitForEnd() ? 1 : 0; }

// Without always, calls less than 40 ms after the last pump return at once: after a pump at 100
// ms, a call at 130 ms is skipped and one at 140 ms pumps.
void TDialogCommSendReceiveFiles::Pump(bool always) {
    auto now = std::chrono::steady_clock::now();
    if (!always && now - lastPump_ < kPumpPeriod)
        return;
    // Noted before pumping, so that a handler run by the pump which gets back here with always
    // false is held to the same period.
    lastPump_ = now;
    PumpWaitingMessages();
}

bool TDialogCommSendReceiveFiles::CancelRequested() {
    // Pumping first lets a Cancel click still in the queue count for this very answer.
    Pump(false);
    return figures_.CancelRequested();
}

void TDialogCommSendReceiveFiles::SetStatusText(const std::string& text) { SetDlgItemText(IDC_XFER_STATUS, text); }

// Has no time limit; finished_ may already be set on entry, and then nothing is pumped.
bool TDialogCommSendReceiveFiles::WaitForEnd() {
    while (!finished_) {
        Pump(true);
        // Pump may have run the handler that sets finished_, and then the pause would only delay
        // the return.
        if (!finished_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return finished_;
}

void TDialogCommSendReceiveFiles::Notify(int code, const zmodem::ZmodemStatus& status) {
    using namespace zmodem;
    switch (code) {
    case kCodeCreated:
        figures_.TransferBegins(Now());
        break;
    case kCodeFileBegins: {
        // Must come before the texts, because CurrentSizeText reads the file that is set here.
        figures_.FileBegins(status);
        char name[kFileNameChars + 8];
        lpszShortenPath(status.name.c_str(), kFileNameChars, name, sizeof name);
        SetDlgItemText(IDC_XFER_FILENAME, name);
        SetDlgItemText(IDC_XFER_FILESIZE, figures_.CurrentSizeText());
        // Clears what the previous file left in the fields, as no progress has come for the new
        // one yet.
        SetDlgItemText(IDC_XFER_FILERATE, "0.0");
        SetDlgItemText(IDC_XFER_FILEBYTES, "0");
        gauge_->SetValue(0);
        break;
    }
    case kCodeProgress:
        SetStatusText(lpszTransferText(TransferStateTextId(code, status.state)));
        // Events outside a file change the status line only; the figures need a current file to
        // count for.
        if (status.inFile && figures_.Current()) {
            figures_.Progress(status);
            ShowFileFigures();
            ShowAverage();
        }
        break;
    case kCodeFileEnded:
        figures_.FileCompleted();
        ShowFileList();
        break;
    case kCodeAttention:
        SetStatusText(lpszTransferText(TransferStateTextId(code, status.state)));
        figures_.FileEnded(status.state);
        break;
    case kCodeFreed:
        // Blocks the engine's call until the user has dismissed the outcome box.
        ShowOutcome();
        break;
    default:
        vThrowAssert(kSource, __LINE__);
    }
}

void TDialogCommSendReceiveFiles::ShowFileFigures() {
    // When there is no rate to give, the field keeps its last text.
    if (auto rate = figures_.FileRate(Now()))
        SetDlgItemText(IDC_XFER_FILERATE, *rate);
    SetDlgItemText(IDC_XFER_FILEBYTES, std::to_string(figures_.FileBytes()));
    gauge_->SetValue(figures_.GaugePercent());
    // Repaints at once, as the Pump below may be skipped by its period.
    gauge_->UpdateWindow();
    Pump(false);
}

void TDialogCommSendReceiveFiles::ShowAverage() {
    if (auto rate = figures_.AverageRate(Now()))
        SetDlgItemText(IDC_XFER_AVERAGE, *rate);
}

void TDialogCommSendReceiveFiles::ShowFileList() {
    auto* list = dynamic_cast<wxListBox*>(GetDlgItem(IDC_XFER_LIST));
    if (!list)
        vThrowAssert(kSource, __LINE__);
    // The list is rebuilt from figures_ each time, so files that have left it vanish and no entry
    // is doubled.
    list->Clear();
    TListMeasure measure(list);
    int maxChars = 0, maxPixels = 0;
    vGetFitLimits(measure, &maxChars, &maxPixels);
    for (const TInfoFileTransfer& file : figures_.Files())
        vAddFittedPath(measure, measure, file.name.c_str(), maxChars, maxPixels);
    SetDlgItemText(IDC_XFER_TOTAL, std::to_string(figures_.ListedTotal()));
}

void TDialogCommSendReceiveFiles::ShowOutcome() {
    if (HWND cancel = GetDlgItem(IDCANCEL))
        cancel->Hide();
    MessageBox(this, lpszTransferText(figures_.OutcomeTextId()), caption_, MB_OK | MB_ICONINFORMATION);
    // Set only after the modal box has returned, which keeps WaitForEnd from letting the job go on
    // while the user is still reading.
    finished_ = true;
}

TDialogCommReceiveFiles::TDialogCommReceiveFiles(TWindow* parent, std::string caption)
    : TDialogCommSendReceiveFiles(parent, std::move(caption), TTransferFigures::Direction::Receive) {}

void TDialogCommReceiveFiles::SetLabels() {
    SetCaption(lpszTransferText(kTextReceivingCaption));
    SetDlgItemText(IDC_XFER_LISTFRAME, lpszTransferText(kTextReceivedFiles));
    SetDlgItemText(IDC_XFER_BYTESLABEL, lpszTransferText(kTextBytesReceived));
    SetDlgItemText(IDC_XFER_TOTALLABEL, lpszTransferText(kTextTotalReceived));
}
