#pragma once
// The dialogs a ZMODEM transfer shows: a centred dialog base, the modal wait
// for the receiver's carrier, and the modeless progress dialog that is also
// the engine's progress window (messages 1124 to 1127).

#include <chrono>
#include <string>

#include "indep/zmodem/status.h"
#include "platform/ui/gauge.h"
#include "win/comm/win32/comm_win.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/transf/xferfigures.h"

// Messages of the progress dialog.
inline constexpr owl::TMsgId WM_XFER_PROGRESS = owl::WM_USER + 100;  // 1124: code, const ZmodemStatus*
inline constexpr owl::TMsgId WM_XFER_CANCELQUERY = owl::WM_USER + 101;  // 1125: -> cancel requested
inline constexpr owl::TMsgId WM_XFER_STATUSTEXT = owl::WM_USER + 102;  // 1126: const char* or null -> 1
inline constexpr owl::TMsgId WM_XFER_WAITEND = owl::WM_USER + 103;  // 1127: -> finished

// A dialog that centres itself on the main window when it opens.
class TDialogCentre : public VDialog {
public:
    TDialogCentre(owl::TWindow* parent, owl::TResId templ, owl::TModule* module = nullptr);
    void SetupWindow() override;
};

// Waits for the carrier: ends with 1 when it appears, 101 on Go, 2 on Cancel.
class TDialogAttenteConnection : public TDialogCentre {
public:
    TDialogAttenteConnection(owl::TWindow* parent, TCommunication& channel);
    void SetupWindow() override;
    void CleanupWindow() override;
    void EvTimer(unsigned timerId) override;
    bool Find(owl::TEventInfo& info) override;
    void CmGo();

private:
    TCommunication& channel_;
};

// The progress of a transfer: the file in transfer, its figures and gauge,
// the list of files, the status line and, at the end, the outcome.
class TDialogCommSendReceiveFiles : public TDialogCentre, public zmodem::ZmodemObserver {
public:
    // The caption is the title of the dialog's message boxes.
    TDialogCommSendReceiveFiles(owl::TWindow* parent, std::string caption, TTransferFigures::Direction direction);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void EvClose() override;

    // The engine's side (messages 1124 and 1125).
    void Notify(int code, const zmodem::ZmodemStatus& status) override;
    bool CancelRequested() override;
    // The job's side (messages 1126 and 1127).
    void SetStatusText(const std::string& text);
    // Returns once the user has dismissed the outcome.
    bool WaitForEnd();

    const TTransferFigures& Figures() const { return figures_; }
    bool Finished() const { return finished_; }

    owl::TResult EvProgress(owl::TParam1 code, owl::TParam2 status);
    owl::TResult EvCancelQuery(owl::TParam1, owl::TParam2);
    owl::TResult EvStatusText(owl::TParam1, owl::TParam2 text);
    owl::TResult EvWaitEnd(owl::TParam1, owl::TParam2);
    void CmCancelRequest();
    void CmFinished();

protected:
    // Captions of the dialog and of its three labels.
    virtual void SetLabels() = 0;
    void ShowFileList();
    TTransferFigures figures_;

private:
    void ShowFileFigures();
    void ShowAverage();
    void ShowOutcome();
    void Pump(bool always);

    std::string caption_;
    owl::TGauge* gauge_ = nullptr;
    std::chrono::steady_clock::time_point lastPump_{};
    bool finished_ = false;
};

class TDialogCommReceiveFiles : public TDialogCommSendReceiveFiles {
public:
    TDialogCommReceiveFiles(owl::TWindow* parent, std::string caption);

protected:
    void SetLabels() override;
};
