#include "platform/ui/gauge.h"

#include <cmath>

#include <wx/wx.h>

#include "platform/ui/dc.h"

namespace owl {

TGauge::TGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool isHorizontal,
               int margin, TModule* module)
    : TControl(parent, id, title ? title : "", x, y, w, h, module), Margin(margin), Horizontal(isHorizontal) {}

HWND TGauge::CreateHandle(HWND parentHandle) {
    auto* w = new wxWindow(parentHandle, Attr.Id, Position(), Extent(), wxFULL_REPAINT_ON_RESIZE | wxBORDER_SIMPLE);
    w->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return w;
}

void TGauge::SetRange(int min, int max) {
    Min = min;
    Max = max > min ? max : min + 1;
    Invalidate();
}

void TGauge::SetValue(int value) {
    Value = value < Min ? Min : value > Max ? Max : value;
    Invalidate();
}

std::string TGauge::GetLabel() const {
    if (Title.empty())
        return {};
    // The label's %d is the percentage and %% a percent sign; nothing else is expanded.
    int percent = (Value - Min) * 100 / (Max - Min);
    std::string out;
    for (size_t i = 0; i < Title.size(); ++i) {
        if (Title[i] == '%' && i + 1 < Title.size() && Title[i + 1] == 'd') {
            out += std::to_string(percent);
            ++i;
        } else if (Title[i] == '%' && i + 1 < Title.size() && Title[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += Title[i];
        }
    }
    return out;
}

void TGauge::Paint(TDC& dc, bool, const TRect&) {
    TRect r = GetClientRect();
    dc.FillRect(r, TBrush(TColor::White));
    TRect inner = r.InflatedBy(-Margin, -Margin);
    double part = static_cast<double>(Value - Min) / (Max - Min);
    TRect done = inner;
    if (Horizontal)
        done.right = inner.left + static_cast<int>(std::lround(inner.Width() * part));
    else
        done.top = inner.bottom - static_cast<int>(std::lround(inner.Height() * part));
    dc.FillRect(done, TBrush(TColor(0, 0, 160)));
    std::string label = GetLabel();
    if (!label.empty()) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(TColor(128, 128, 128));
        dc.DrawText(label, inner, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

TAnimateCtrl::TAnimateCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, {}, x, y, w, h, module) {}

HWND TAnimateCtrl::CreateHandle(HWND parentHandle) {
    auto* w = new wxWindow(parentHandle, Attr.Id, Position(), Extent(), wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
    w->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return w;
}

bool TAnimateCtrl::Open(int resourceId) {
    Clip = resourceId;
    Frame = 0;
    Invalidate();
    return true;
}

bool TAnimateCtrl::Play(unsigned, unsigned, unsigned) {
    if (!Clip || !GetHandle())
        return false;
    Playing = true;
    return SetTimer(1, 100);
}

void TAnimateCtrl::Stop() {
    if (!Playing)
        return;
    Playing = false;
    KillTimer(1);
}

void TAnimateCtrl::EvTimer(unsigned) {
    Frame = (Frame + 1) % 12;
    Invalidate(false);
}

void TAnimateCtrl::Paint(TDC& dc, bool, const TRect&) {
    TRect r = GetClientRect();
    wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.FillRect(r, TBrush(TColor(face.Red(), face.Green(), face.Blue())));
    if (!Clip)
        return;
    // Twelve dots on a circle, the current one dark.
    int cx = r.Width() / 2, cy = r.Height() / 2;
    int radius = std::min(cx, cy) - 6;
    for (int i = 0; i < 12; ++i) {
        double a = i * 3.14159265358979 / 6;
        int x = cx + static_cast<int>(radius * std::cos(a));
        int y = cy + static_cast<int>(radius * std::sin(a));
        int shade = i == Frame ? 40 : 190;
        dc.SelectObject(TBrush(TColor(shade, shade, shade)));
        dc.SelectObject(TPen(TColor(shade, shade, shade)));
        dc.Ellipse(TRect(x - 3, y - 3, x + 3, y + 3));
    }
    dc.RestoreObjects();
}

}  // namespace owl
