#pragma once
// The wait dialog with a sub-task: Begin with part 1 splits the gauge into an
// upper gauge (the main task) and a lower one (the sub-task) until End with part 1.

#include "win/owlext/wait/dlgwait.h"

class VWaitSplitDlg : public VWaitDlg {
public:
    VWaitSplitDlg(owl::TWindow* parent, const char* caption, owl::TResId templ, int kind,
                  owl::TModule* module = nullptr);

    void SetupWindow() override;
    owl::TResult EvBegin(owl::TParam1 part, owl::TParam2 text) override;
    owl::TResult EvEnd(owl::TParam1 part, owl::TParam2 text) override;
    owl::TResult EvProgress(owl::TParam1 part, owl::TParam2 thousandths) override;

    bool IsSplit() const { return split_; }
    owl::TGauge* GetUpperGauge() const { return upper_; }
    owl::TGauge* GetLowerGauge() const { return lower_; }

private:
    void EnterSplit();
    void LeaveSplit();
    static void CheckPart(owl::TParam1 part);

    bool split_ = false;
    int kind_;
    owl::TGauge* upper_ = nullptr;
    owl::TGauge* lower_ = nullptr;
};
