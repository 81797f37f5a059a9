#pragma once
// The wait dialog: a text, a gauge with its percentage, an optional Cancel
// button and an animation. It answers the wait interface's messages, and after
// each step lets the program process its waiting messages, which is where the
// Cancel button is seen.

#include "platform/ui/gauge.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/owlext/wait/waitres.h"
#include "win/owlext/wait/waitwabs.h"

class VWaitDlg : public VDialog {
public:
    VWaitDlg(owl::TWindow* parent, const char* caption, owl::TResId templ, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void EvClose() override;

    bool IsCancelled() const { return cancelled_; }
    void SetGaugeVisible(bool visible);
    bool IsGaugeVisible() const { return gaugeVisible_; }
    owl::TGauge* GetGauge() const { return gauge_; }
    owl::TAnimateCtrl* GetAnimation() const { return animation_; }

    virtual owl::TResult EvSetPartText(owl::TParam1 part, owl::TParam2 text);
    virtual owl::TResult EvBegin(owl::TParam1 part, owl::TParam2 text);
    virtual owl::TResult EvEnd(owl::TParam1 part, owl::TParam2 text);
    virtual owl::TResult EvProgress(owl::TParam1 part, owl::TParam2 thousandths);
    owl::TResult EvSetCancelled(owl::TParam1 cancelled, owl::TParam2);
    void CmCancelled();

protected:
    // The answer to a step: 1 to go on, 0 when cancelled.
    owl::TResult Answer() const { return cancelled_ ? 0 : 1; }
    void SetPartTextOf(owl::TParam1 part, owl::TParam2 text);
    void PlaceAnimation();
    void Pump();
    // The gauge's place: inside control 102, in the dialog's client coordinates.
    owl::TRect GaugeArea() const;

    bool cancelled_ = false;
    owl::TGauge* gauge_ = nullptr;
    owl::TAnimateCtrl* animation_;
    bool gaugeVisible_ = true;
    std::string caption_;
};
