/*
 * Lets a long operation show its state and be cancelled without returning to the message loop.
 * Each step arrives as a message: its handler updates text, gauge or animation, pumps the waiting
 * messages and then answers from cancelled_, which a click handled during the pump may just have
 * set. The gauge exists only once SetupWindow has run, so the handlers test gauge_ before they use
 * it.
 */
#include "win/owlext/wait/dlgwait.h"

#include "indep/except/vxbase.h"
#include "platform/ui/application.h"
#include "win/owlext/centrdlg/centrdlg.h"

using namespace owl;

namespace {
constexpr int kAnimationWidth = 80;
constexpr int kAnimationHeight = 75;
constexpr int kAnimationClip = 3790;
}  // namespace

VWaitDlg::VWaitDlg(TWindow* parent, const char* caption, TResId templ, TModule* module)
    : VDialog(parent, templ, module), caption_(caption ? caption : "") {
    animation_ = new TAnimateCtrl(this, IDC_WAIT_ANIMATION, 280, 5, kAnimationWidth, kAnimationHeight);
}

TRect VWaitDlg::GaugeArea() const {
    HWND frame = GetDlgItem(IDC_WAIT_GAUGE);
    if (!frame)
        vThrowAssert("win/owlext/wait/dlgwait", __LINE__);
    wxRect r = frame->GetRect();
    return TRect(r.x, r.y, r.x + r.width, r.y + r.height);
}

void VWaitDlg::SetupWindow() {
    VDialog::SetupWindow();
    if (!caption_.empty())
        SetCaption(caption_);
    TRect area = GaugeArea();
    int w = area.Width(), h = area.Height();
    // The gauge is inset by a twentieth of the width and three twentieths of the height on either
    // side: a frame of 200 by 20 at 0,0 gives a gauge at 10,3 of 180 by 14.
    gauge_ = new TGauge(this, "%d%%", IDC_WAIT_GAUGE, area.left + w / 20, area.top + 3 * h / 20, 9 * w / 10,
                        7 * h / 10, true, 1);
    gauge_->Create();
    gauge_->SetRange(0, 100);
    SetGaugeVisible(gaugeVisible_);
    VCentreDialog(this).Centre();
}

// May be called before the window exists: then just the flag changes, PlaceAnimation returns at
// once, and SetupWindow applies the flag later.
void VWaitDlg::SetGaugeVisible(bool visible) {
    gaugeVisible_ = visible;
    if (gauge_ && gauge_->IsWindow())
        gauge_->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    PlaceAnimation();
}

void VWaitDlg::PlaceAnimation() {
    if (!animation_->IsWindow())
        return;
    TRect client = GetClientRect();
    int x, y;
    if (gauge_ && gauge_->IsWindow() && gaugeVisible_) {
        TRect g(gauge_->Attr.X, gauge_->Attr.Y, gauge_->Attr.X + gauge_->Attr.W, gauge_->Attr.Y + gauge_->Attr.H);
        // Centres in the room right of the gauge: with the gauge ending at 200 and a client width
        // of 400, x is 200 + 120 / 2 = 260. At a width of 250 it would be 185, over the gauge, so
        // it becomes 1185.
        x = g.right + (client.right - g.right - kAnimationWidth) / 2;
        y = (client.Height() - kAnimationHeight) / 2;
        // Too narrow beside the gauge: out of sight.
        if (x < g.right)
            x += 1000;
    } else {
        x = (client.Width() - kAnimationWidth) / 2;
        y = (client.Height() - kAnimationHeight) / 2;
    }
    animation_->MoveWindow(x, y, kAnimationWidth, kAnimationHeight, true);
}

bool VWaitDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnMessage(WM_WAIT_SETTEXT, &VWaitDlg::EvSetPartText),
        OnMessage(WM_WAIT_BEGIN, &VWaitDlg::EvBegin),
        OnMessage(WM_WAIT_END, &VWaitDlg::EvEnd),
        OnMessage(WM_WAIT_PROGRESS, &VWaitDlg::EvProgress),
        OnMessage(WM_WAIT_CANCEL, &VWaitDlg::EvSetCancelled),
        OnCommand(IDCANCEL, &VWaitDlg::CmCancelled),
        OnCommand(IDOK, &VWaitDlg::CmCancelled),
    };
    // This table is asked before VDialog, so Cancel and OK just set the flag here.
    return table.Find(*this, info) || VDialog::Find(info);
}

// The close box does nothing: only Cancel stops the operation, and the dialog stays.
void VWaitDlg::EvClose() {}

void VWaitDlg::CmCancelled() { cancelled_ = true; }

void VWaitDlg::Pump() { owl::PumpWaitingMessages(); }

void VWaitDlg::SetPartTextOf(TParam1 part, TParam2 text) {
    // A null text, as Begin and End send, keeps the line's present text, and a template without
    // that line ignores the call.
    if (text && GetDlgItem(IDC_WAIT_TEXT0 + static_cast<int>(part)))
        SetDlgItemText(IDC_WAIT_TEXT0 + static_cast<int>(part), reinterpret_cast<const char*>(text));
}

TResult VWaitDlg::EvSetPartText(TParam1 part, TParam2 text) {
    SetPartTextOf(part, text);
    Pump();
    return Answer();
}

TResult VWaitDlg::EvBegin(TParam1 part, TParam2 text) {
    if (gauge_)
        gauge_->SetValue(0);
    SetPartTextOf(part, text);
    animation_->Open(kAnimationClip);
    animation_->Play(0, static_cast<unsigned>(-1), static_cast<unsigned>(-1));
    Pump();
    return Answer();
}

TResult VWaitDlg::EvEnd(TParam1 part, TParam2 text) {
    if (gauge_)
        gauge_->SetValue(100);
    SetPartTextOf(part, text);
    animation_->Stop();
    Pump();
    return Answer();
}

TResult VWaitDlg::EvProgress(TParam1, TParam2 thousandths) {
    if (gauge_) {
        gauge_->SetValue(static_cast<int>(thousandths / 10));
        gauge_->UpdateWindow();
    }
    Pump();
    return Answer();
}

TResult VWaitDlg::EvSetCancelled(TParam1 cancelled, TParam2) {
    bool previous = cancelled_;
    cancelled_ = cancelled != 0;
    return previous ? 1 : 0;
}
