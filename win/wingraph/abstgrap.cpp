#include "win/wingraph/abstgrap.h"

#include "indep/except/vxbase.h"
#include "win/wingraph/dimfont.h"

VGraphAreaAbstract::VGraphAreaAbstract(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border)
    : VGraphDecoration(parent, dcManager, border) {}

owl::TDC& VGraphAreaAbstract::CurrentDC() const { return *VXCheckPtr(currentDC); }

void VGraphAreaAbstract::Paint(owl::TDC& dc, bool, const owl::TRect&) {
    if (paintNesting > 0)
        return;  // a paint started from within the owner's drawing
    ++paintNesting;
    currentDC = &dc;
    try {
        dcManager->GetPalette(dc);
        PaintBackground(dc);
        GetHost().PaintData(*this, dc);
    } catch (...) {
        currentDC = nullptr;
        --paintNesting;
        throw;
    }
    currentDC = nullptr;
    --paintNesting;
}

void VGraphAreaAbstract::DrawSegments(const TDPointArray& starts, const TDPointArray& ends, uint8_t series,
                                      double gap) {
    owl::TDC& dc = CurrentDC();
    vAssert(starts.size() == ends.size());
    dcManager->Select(dc, series);
    try {
        for (size_t i = 0; i < starts.size(); ++i)
            DrawSegment(starts[i].x, starts[i].y, ends[i].x, ends[i].y, gap);
    } catch (...) {
        dcManager->Deselect(dc);
        throw;
    }
    dcManager->Deselect(dc);
}

void VGraphAreaAbstract::DrawPolyline(const TDPointArray& points, uint8_t series) {
    owl::TDC& dc = CurrentDC();
    const std::vector<owl::TPoint> pixels = PolylinePixels(points);
    if (pixels.size() < 2) return;
    dcManager->Select(dc, series);
    dc.Polyline(pixels.data(), static_cast<int>(pixels.size()));
    dcManager->Deselect(dc);
}

void VGraphAreaAbstract::DrawCenteredText(const std::string& text, int screen) {
    owl::TDC& dc = CurrentDC();
    owl::TRect window = GetWindowRect();
    VGraphFontManager f;
    bool fitted = VGraphFontSizer(window.Size(), static_cast<int>(text.size()), screen).FitText(0, text, f, 50, 2);
    if (fitted)
        dc.SelectObject(f.MakeFont());
    int inset = border ? 1 : 0;
    owl::TRect r{-inset, -inset, window.Width() - inset, window.Height() - inset};
    dc.DrawText(text, r, owl::DT_SINGLELINE | owl::DT_VCENTER | owl::DT_CENTER);
    if (fitted)
        dc.RestoreFont();
}
