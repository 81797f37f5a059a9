/*
 * Turns data coordinates into device pixels and draws bars, line plots and an azimuth-elevation
 * sky plot. The scale-based areas map through two scales that must both be set before drawing,
 * which their drawing methods check first. The sky plot needs no scales: its background paint sets
 * the ring spacing on which later positions depend, so it has to run before lines and labels. That
 * paint also rewinds the list of kept directions, which the lines then take in call order.
 */
#include "win/wingraph/graparea.h"

#include <algorithm>
#include <cmath>

#include "indep/except/vxbase.h"
#include "platform/ui/dcdraw.h"
#include "win/wingraph/decscale.h"
#include "win/wingraph/dimfont.h"

void VGraphAreaCoord::SetHScale(VGraphDecorationHScale* scale) {
    hScale = VXCheckPtr(scale);
    // What was kept was mapped through the previous scale, so it must not be shown again.
    ForgetKeptPaint();
}
void VGraphAreaCoord::SetVScale(VGraphDecorationVScale* scale) {
    vScale = VXCheckPtr(scale);
    ForgetKeptPaint();
}

void VGraphAreaCoord::CheckScales() const { vAssert(hScale && vScale); }

// Packs both change counts so that a change of either alters the result: 2 and 3 give 0x200000003.
// A scale not yet set counts as 0.
std::uint64_t VGraphAreaCoord::MappingState() const {
    const std::uint64_t h = hScale ? hScale->GetMappingChanges() : 0;
    const std::uint64_t v = vScale ? vScale->GetMappingChanges() : 0;
    return h << 32 | v;
}

owl::TPoint VGraphAreaCoord::Map(double x, double y) const {
    int py = vScale->ValueToPixel(y, this);
    int px = hScale->ValueToPixel(x, this);
    return {px, py};
}

void VGraphAreaBarChart::DrawBar(int left, int top, int right, int bottom) {
    owl::TDC& dc = CurrentDC();
    if (left == right && top == bottom)
        return;
    // The second corner may lie above or left of the first, so the edges are sorted: (10, 80) and
    // (30, 20) give 10, 20, 30, 80.
    if (left != right && top != bottom) {
        dc.Rectangle({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
        return;
    }
    dc.MoveTo(left, top);
    dc.LineTo(right, bottom);
}

void VGraphAreaBarChart::DrawSegment(double x1, double y1, double x2, double y2, double) {
    CheckScales();
    owl::TPoint second = Map(x2, y2), first = Map(x1, y1);
    DrawBar(first.x, first.y, second.x, second.y);
}

void VGraphAreaLinePlot::DrawLabel(int x, int y, const std::string& text) {
    CheckScales();
    owl::TPoint p = Map(x, y);
    WriteText(p.x, p.y, text);
}

owl::TRect VGraphAreaLinePlot::LabelBox(int x, int y, const std::string& text) {
    CheckScales();
    return {Map(x, y), CurrentDC().GetTextExtent(text)};
}

void VGraphAreaLinePlot::DrawSegment(double x1, double y1, double x2, double y2, double gap) {
    CheckScales();
    owl::TDC& dc = CurrentDC();
    owl::TPoint a = Map(x1, y1);
    // The pen moves even when the leg is then left out. With gap 5, x from 10 to 14 is joined, 10
    // to 15 is not.
    dc.MoveTo(a.x, a.y);
    if (gap != -1.0 && std::abs(x1 - x2) >= gap)
        return;
    owl::TPoint b = Map(x2, y2);
    dc.LineTo(b.x, b.y);
}

std::vector<owl::TPoint> VGraphAreaLinePlot::PolylinePixels(const TDPointArray& points) {
    CheckScales();
    std::vector<owl::TPoint> pixels;
    for (const TDPoint& p : points) pixels.push_back(Map(p.x, p.y));
    return pixels;
}

// --- polar ---

namespace {

// Writes the text as TextOutAligned does and answers the pixels it covers.
owl::TRect polarGridText(owl::TDC& dc, int x, int y, const std::string& text, unsigned align) {
    owl::TextOutAligned(dc, x, y, text, align);
    const owl::TSize ext = dc.GetTextExtent(text);
    // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first;
    // otherwise centred text would be taken for right-aligned.
    const int left = (align & owl::TA_CENTER) == owl::TA_CENTER ? x - ext.cx / 2
                     : (align & owl::TA_RIGHT)                  ? x - ext.cx
                                                                : x;
    const int top = (align & owl::TA_BOTTOM) ? y - ext.cy : y;
    return {left, top, left + ext.cx, top + ext.cy};
}

}  // namespace

VGraphAreaPolarPlot::VGraphAreaPolarPlot(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border,
                                         int onScreen)
    : VGraphAreaAbstract(parent, dcManager, border), onScreen(onScreen) {}

owl::TPoint VGraphAreaPolarPlot::PolarToPoint(double azimuth, double elevation) const {
    const double theta = azimuth * M_PI / 180;
    return SkyPixel(std::sin(theta), std::cos(theta), elevation);
}

// The zenith falls on the centre and the horizon on the sixth ring; elevations outside 0 to 90 are
// clamped. Pixel y grows downwards, so the cosine's part is subtracted to put north up. In a 300
// by 300 window with ringSpacing 20, azimuth 90 and elevation 45 give r = 60 and the point (209,
// 148).
owl::TPoint VGraphAreaPolarPlot::SkyPixel(double sine, double cosine, double elevation) const {
    double e = std::clamp(elevation, 0.0, 90.0);
    double r = (90 - e) * (6 * ringSpacing) / 90;
    int x = static_cast<int>(sine * r);
    int y = static_cast<int>(cosine * r);
    owl::TSize w = GetWindowRect().Size();
    return {x + w.cx / 2 - 1, w.cy - (w.cy / 2 + 2 + y)};
}

// The entry's azimuth is compared before use, so a changed order costs new trigonometry but gives
// no wrong pixel. A new entry holds NaN, which equals nothing, so its first use fills it.
owl::TPoint VGraphAreaPolarPlot::LinePixel(double azimuth, double elevation) {
    if (nextDirection == directions.size()) directions.emplace_back();
    Direction& d = directions[nextDirection++];
    if (!(d.azimuth == azimuth)) {
        const double theta = azimuth * M_PI / 180;
        d = {azimuth, std::sin(theta), std::cos(theta)};
    }
    return SkyPixel(d.sine, d.cosine, elevation);
}

void VGraphAreaPolarPlot::DrawLabel(int x, int y, const std::string& text) { DrawLabelAt(PolarToPoint(x, y), text); }

owl::TRect VGraphAreaPolarPlot::LabelBox(int x, int y, const std::string& text) {
    return {PolarToPoint(x, y), CurrentDC().GetTextExtent(text)};
}

void VGraphAreaPolarPlot::DrawLabelAt(const owl::TPoint& at, const std::string& text) {
    owl::TDC& dc = CurrentDC();
    int old = dc.SetBkMode(owl::TRANSPARENT);
    WriteText(at.x, at.y, text);
    dc.SetBkMode(old);
}

// One correction by 360 suffices for azimuths within one turn: 350 to 10 gives d = -340, which
// becomes a1 = -10 and d = 20, so n = 4 and points fall at -5, 0, 5 and 10. A leg of 12 degrees
// gets 2 steps of 6, one under 5 degrees only its end.
void VGraphAreaPolarPlot::AppendLeg(std::vector<owl::TPoint>& pixels, double a1, double e1, double a2,
                                    double e2) {
    double d = a2 - a1;
    if (d > 180) {
        a2 -= 360;
        d -= 360;
    } else if (d < -180) {
        a1 -= 360;
        d += 360;
    }
    double de = e2 - e1;
    int n = std::abs(static_cast<int>(d)) / 5;
    if (n > 0) {
        double step = 1.0 / n, t = step;
        for (int i = 0; i < n; ++i, t += step) pixels.push_back(LinePixel(a1 + d * t, e1 + de * t));
    }
    // The last step reaches the end only up to rounding, so the exact end is added too.
    pixels.push_back(LinePixel(a2, e2));
}

void VGraphAreaPolarPlot::DrawSegment(double a1, double e1, double a2, double e2, double) {
    owl::TDC& dc = CurrentDC();
    std::vector<owl::TPoint> pixels{PolarToPoint(a1, e1)};
    AppendLeg(pixels, a1, e1, a2, e2);
    dc.MoveTo(pixels.front().x, pixels.front().y);
    for (size_t i = 1; i < pixels.size(); ++i) dc.LineTo(pixels[i].x, pixels[i].y);
}

std::vector<owl::TPoint> VGraphAreaPolarPlot::PolylinePixels(const TDPointArray& points) {
    std::vector<owl::TPoint> pixels;
    if (points.empty()) return pixels;
    pixels.reserve(points.size());
    pixels.push_back(LinePixel(points.front().x, points.front().y));
    for (size_t i = 1; i < points.size(); ++i)
        AppendLeg(pixels, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    return pixels;
}

void VGraphAreaPolarPlot::PaintBackground(owl::TDC& dc) {
    nextDirection = 0;
    owl::TSize c = GetClientSize();
    size = c;
    centre = {c.cx / 2, c.cy / 2};
    ringSpacing = std::min(c.cx, c.cy) / 15;
    backgroundTexts.clear();
    VSetRestoreTextColors colors(dc, *dcManager);
    // With a filling brush each larger ring would paint over the axes and the rings before it.
    dc.SelectObject(owl::TBrush::Null());
    // Screen and printer paint through the same origin, the area's own, so the
    // grid needs no print offset.
    owl::TPoint origin;
    DrawAxes(dc, origin);
    DrawRings(dc, origin);
    dc.RestoreBrush();
}

void VGraphAreaPolarPlot::DrawAxes(owl::TDC& dc, owl::TPoint o) {
    int w = size.cx, h = size.cy;
    dc.MoveTo(o.x, centre.y + o.y);
    dc.LineTo(w + o.x, centre.y + o.y);
    dc.MoveTo(centre.x + o.x, o.y);
    dc.LineTo(centre.x + o.x, h + o.y);
    VGraphFontManager f;
    // When no size from 2 to 12 points fits, the axes stay without labels and no font needs
    // restoring.
    if (!VGraphFontSizer(w, ringSpacing, 3, onScreen).FitBox(0, f, 12, 2))
        return;
    dc.SelectObject(f.MakeFont());
    struct {
        const char* text;
        unsigned align;
        owl::TPoint at;
    } const labels[] = {
        {"0", owl::TA_LEFT | owl::TA_TOP, {centre.x + o.x + 2, o.y}},
        {"270", owl::TA_LEFT | owl::TA_BOTTOM, {o.x + 1, centre.y + o.y}},
        {"180", owl::TA_LEFT | owl::TA_BOTTOM, {centre.x + o.x + 1, h + o.y}},
        {"90", owl::TA_RIGHT | owl::TA_BOTTOM, {w + o.x - 1, centre.y + o.y}},
    };
    for (const auto& l : labels)
        backgroundTexts.push_back(polarGridText(dc, l.at.x, l.at.y, l.text, l.align));
    dc.RestoreFont();
}

void VGraphAreaPolarPlot::DrawRings(owl::TDC& dc, owl::TPoint o) {
    VGraphFontManager f;
    // Labels get 0.8 of the spacing, 16 pixels for 20, so each fits between its ring and the next.
    // Rings are drawn even when no font fits.
    bool fitted = VGraphFontSizer(size.cx, static_cast<int>(0.8 * ringSpacing), 3, onScreen).FitBox(0, f, 12, 2);
    if (fitted)
        dc.SelectObject(f.MakeFont());
    for (int i = 1; i <= 6; ++i) {
        int r = i * ringSpacing;
        dc.Ellipse({centre.x + o.x - r + 1, centre.y + o.y - r + 1, centre.x + o.x + r, centre.y + o.y + r});
        // The text stands on the top of its ring, left of the vertical axis: ring 1 reads 75, ring
        // 6 reads 0.
        if (fitted)
            backgroundTexts.push_back(polarGridText(dc, centre.x + o.x, centre.y + o.y - i * ringSpacing,
                                                    std::to_string(90 - 15 * i), owl::TA_RIGHT | owl::TA_BOTTOM));
    }
    if (fitted)
        dc.RestoreFont();
}
