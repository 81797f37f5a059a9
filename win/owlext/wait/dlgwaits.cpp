/*
 * Turns the single gauge into two while a sub-task runs and back again afterwards. Begin and End
 * with part 1 enter and leave the split; the main task's value moves from gauge_ to the upper
 * gauge and back, so progress reported meanwhile is kept. Begin or End with part 0 also ends a
 * split left open.
 */
#include "win/owlext/wait/dlgwaits.h"

#include "indep/except/vxbase.h"

using namespace owl;

VWaitSplitDlg::VWaitSplitDlg(TWindow* parent, const char* caption, TResId templ, int kind, TModule* module)
    : VWaitDlg(parent, caption, templ, module), kind_(kind) {
    if (kind_ < 0 || kind_ >= 3)
        vThrowAssert("win/owlext/wait/dlgwaits", __LINE__);
}

void VWaitSplitDlg::CheckPart(TParam1 part) {
    if (part > 1)
        vThrowAssert("win/owlext/wait/dlgwaits", __LINE__);
}

void VWaitSplitDlg::SetupWindow() {
    VWaitDlg::SetupWindow();
    TRect area = GaugeArea();
    int half = area.Height() / 2;
    upper_ = new TGauge(this, "", IDC_WAIT_UPPER, area.left, area.top, area.Width(), half, true, 1);
    lower_ = new TGauge(this, "", IDC_WAIT_LOWER, area.left, area.top + half, area.Width(), half, true, 1);
    // Created hidden, since the single gauge is shown until the first split.
    for (TGauge* g : {upper_, lower_}) {
        g->Attr.Style &= ~WS_VISIBLE;
        g->Create();
        g->SetRange(0, 100);
    }
}

void VWaitSplitDlg::EnterSplit() {
    // A second Begin(1) without an End between keeps the values of both gauges.
    if (split_)
        return;
    split_ = true;
    gauge_->ShowWindow(SW_HIDE);
    upper_->SetValue(gauge_->GetValue());
    lower_->SetValue(0);
    upper_->ShowWindow(SW_SHOW);
    lower_->ShowWindow(SW_SHOW);
}

void VWaitSplitDlg::LeaveSplit() {
    // End(1) without a running split is a caller's error and throws; the part 0 paths test split_
    // before they call this.
    if (!split_)
        vThrowAssert("win/owlext/wait/dlgwaits", __LINE__);
    split_ = false;
    upper_->ShowWindow(SW_HIDE);
    lower_->ShowWindow(SW_HIDE);
    gauge_->SetValue(upper_->GetValue());
    gauge_->ShowWindow(gaugeVisible_ ? SW_SHOW : SW_HIDE);
}

TResult VWaitSplitDlg::EvBegin(TParam1 part, TParam2 text) {
    CheckPart(part);
    if (part == 1) {
        EnterSplit();
        SetPartTextOf(part, text);
        Pump();
        return Answer();
    }
    if (split_)
        LeaveSplit();
    return VWaitDlg::EvBegin(part, text);
}

TResult VWaitSplitDlg::EvEnd(TParam1 part, TParam2 text) {
    CheckPart(part);
    if (part == 1) {
        LeaveSplit();
        SetPartTextOf(part, text);
        Pump();
        return Answer();
    }
    if (split_)
        LeaveSplit();
    return VWaitDlg::EvEnd(part, text);
}

TResult VWaitSplitDlg::EvProgress(TParam1 part, TParam2 thousandths) {
    CheckPart(part);
    // Outside a split, progress for either part moves the single gauge.
    if (!split_)
        return VWaitDlg::EvProgress(part, thousandths);
    TGauge* g = part == 0 ? upper_ : lower_;
    g->SetValue(static_cast<int>(thousandths / 10));
    g->UpdateWindow();
    Pump();
    return Answer();
}
