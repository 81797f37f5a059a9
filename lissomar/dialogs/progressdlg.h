#pragma once
// The modal progress window of one download: polls the engine's state,
// passes Cancel (and Escape) on as the cancel request, and closes once the
// engine has ended: OK after a success, Cancel otherwise.

#include "lissomar/core/download.h"
#include "platform/ui/dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/gauge.h"

namespace lissomar {

class CDialogDLProgress : public owl::TDialog {
public:
    CDialogDLProgress(owl::TWindow* parent, DownloadEngine& engine);

    static constexpr unsigned kPollTimer = 1;

protected:
    void SetupWindow() override;
    void EvTimer(unsigned timerId) override;
    // Escape and the close box ask for the cancel too; the window stays
    // until the engine says it has stopped.
    void CmCancel() override { OnBnClickedCancel(); }
    void EvClose() override { OnBnClickedCancel(); }
    bool Find(owl::TEventInfo& info) override;

private:
    void OnBnClickedCancel();
    void Poll();

    DownloadEngine& engine_;
    owl::TGauge* bar_;
    owl::TStatic* status_;
};

}  // namespace lissomar
