/*
 * Draws two self-painted controls on bare wxWidgets windows: a gauge that fills in proportion to a
 * value, and a globe that turns on a timer. In both, the setters only change fields and
 * invalidate, and Paint later works out the whole picture from those fields. The gauge's bar and
 * label both divide by Max - Min, so they rely on SetRange keeping that above zero. The globe
 * needs Open with a non-zero id, then a window, before Play starts the timer whose ticks advance
 * Frame.
 */
#include "platform/ui/gauge.h"

#include <cmath>

#include <wx/wx.h>

#include "platform/ui/dc.h"

namespace owl {

TGauge::TGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool isHorizontal,
               int margin, TModule* module)
    : TControl(parent, id, title ? title : "", x, y, w, h, module), Margin(margin), Horizontal(isHorizontal) {}

HWND TGauge::CreateHandle(HWND parentHandle) {
    // The fill scales with the client area, so a resize must repaint all of it, not just the newly
    // exposed strip.
    auto* w = new wxWindow(parentHandle, Attr.Id, Position(), Extent(), wxFULL_REPAINT_ON_RESIZE | wxBORDER_SIMPLE);
    w->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return w;
}

void TGauge::SetRange(int min, int max) {
    Min = min;
    // Keeps Max at least one above Min so that the divisions in GetLabel and Paint have a non-zero
    // divisor: a range of 5 to 5 becomes 5 to 6.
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
    // With a percentage of 25, "%d%%" becomes "25%". A lone % at the end, or one before another
    // character, is copied as it stands.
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
    // A negative inflation shrinks the rectangle, leaving Margin pixels of white on each side of
    // the bar.
    TRect inner = r.InflatedBy(-Margin, -Margin);
    // The filled share, from 0 to 1 while Value lies in the range. With an inner width of 100 and
    // a value of 25 in 0 to 100, the bar is 25 pixels wide; a vertical gauge grows upwards from
    // the bottom.
    double part = static_cast<double>(Value - Min) / (Max - Min);
    TRect done = inner;
    if (Horizontal)
        done.right = inner.left + static_cast<int>(std::lround(inner.Width() * part));
    else
        done.top = inner.bottom - static_cast<int>(std::lround(inner.Height() * part));
    dc.FillRect(done, TBrush(TColor(0, 0, 160)));
    std::string label = GetLabel();
    if (!label.empty()) {
        // Without this the text would be drawn on a box of background colour that hides the bar.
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

bool TAnimateCtrl::Play(unsigned, unsigned, unsigned repeat) {
    if (!Clip || !GetHandle())
        return false;
    Playing = true;
    // The number of turns; -1 for ever.
    TurnsLeft = repeat == static_cast<unsigned>(-1) ? -1 : static_cast<int>(repeat);
    return SetTimer(1, 100);
}

void TAnimateCtrl::Stop() {
    if (!Playing)
        return;
    Playing = false;
    KillTimer(1);
}

void TAnimateCtrl::EvTimer(unsigned) {
    Frame = (Frame + 1) % kFrames;
    // A turn ends when Frame wraps to 0, that is every 12 ticks. The test for a positive count
    // keeps the endless -1 from being counted down.
    if (Frame == 0 && TurnsLeft > 0 && --TurnsLeft == 0)
        Stop();
    Invalidate(false);
}

void TAnimateCtrl::Paint(TDC& dc, bool, const TRect&) {
    TRect r = GetClientRect();
    wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.FillRect(r, TBrush(TColor(face.Red(), face.Green(), face.Blue())));
    if (!Clip)
        return;
    // A globe turning about its axis: the disc, the equator, and meridians
    // 30 degrees apart moved on by the frame (not a busy indicator).
    const int cx = r.Width() / 2, cy = r.Height() / 2;
    const int radius = std::min(cx, cy) - 4;
    dc.SelectObject(TPen(TColor(0, 64, 128)));
    dc.SelectObject(TBrush(TColor(160, 200, 235)));
    // The extra 1 makes up for right and bottom edges lying just outside a rectangle, so the disc
    // is symmetric about its centre.
    dc.Ellipse(TRect(cx - radius, cy - radius, cx + radius + 1, cy + radius + 1));
    dc.MoveTo(cx - radius, cy);
    dc.LineTo(cx + radius + 1, cy);
    constexpr double kPi = 3.14159265358979;
    for (int m = 0; m <= 6; ++m) {
        // Each frame adds 2.5 degrees, so 12 frames add 30, exactly the spacing of the meridians,
        // and the wrap to frame 0 shows no jump.
        const double lon = (m * 30 - 90 + Frame * 30.0 / kFrames) * kPi / 180;
        // The meridian's greatest distance from the axis: at 30 degrees it is half the radius, at
        // 0 the curve is a straight line.
        const int half = static_cast<int>(std::lround(radius * std::fabs(std::sin(lon))));
        if (std::cos(lon) < 0)
            continue;  // on the far side
        // A meridian seen from the equator: an ellipse's near half, drawn as a polyline.
        TPoint points[17];
        const int sign = std::sin(lon) < 0 ? -1 : 1;
        for (int i = 0; i <= 16; ++i) {
            // Runs from -90 to 90 degrees in 16 steps of 11.25; as y grows downwards, the first
            // point is the top pole.
            const double a = -kPi / 2 + i * kPi / 16;
            points[i] = TPoint{cx + sign * static_cast<int>(std::lround(half * std::cos(a))),
                               cy + static_cast<int>(std::lround(radius * std::sin(a)))};
        }
        dc.Polyline(points, 17);
    }
    // Puts back the pen and brush that were replaced above.
    dc.RestoreObjects();
}

}  // namespace owl
