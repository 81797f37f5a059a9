/*
 * Lays out and paints the axis beside a graph area: a ruler chooses the ticks and label texts, and
 * the code here turns them into lines and text at pixel positions. Layout has to come before
 * painting, because it measures the axis, builds the ruler on first use and fits it to the present
 * size; painting then reads the ruler, the axis extent and the label flag left behind. New values
 * rebuild the ruler and start a relayout. The base class runs these steps for both directions, and
 * the horizontal and vertical classes supply the geometry, with `side` choosing the edge that the
 * ticks touch.
 */
#include "win/wingraph/decscale.h"

#include <algorithm>

#include "indep/except/vxbase.h"
#include "win/wingraph/muldiv.h"

VGraphDecorationScale::VGraphDecorationScale(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                             const VGraphFontPtr& labelFont, const VGraphFontPtr& captionFont,
                                             std::unique_ptr<VScaleParameters> params, bool border)
    : VGraphDecorationFont(parent, dcManager, labelFont, captionFont, border), params(std::move(params)) {
    // The constructor's argument has the same name and is already moved from, so the member must
    // be reached through `this->`.
    VXCheckPtr(this->params.get());
}

VGraphDecorationScale::~VGraphDecorationScale() = default;

// The order matters: the axis extent feeds the ruler, and the ruler supplies the caption's suffix.
// layoutSize is kept because UpdateRuler also runs outside a layout, from ApplyNewValues.
void VGraphDecorationScale::Layout() {
    layoutSize = GetClientSize();
    ComputeAxisExtent();
    UpdateRuler(false);
    vAssert(ruler != nullptr);
    if (caption)
        caption->SetText(params->caption + ruler->GetCaptionSuffix());
}

// Without `rebuild` an existing ruler is only resized. The label box passed to Resize comes from
// the real size, whereas RebuildRuler uses the reference size; Resize's answer decides whether
// labels are drawn.
void VGraphDecorationScale::UpdateRuler(bool rebuild) {
    ++mappingChanges;
    if (!ruler || rebuild)
        RebuildRuler();
    if (ruler)
        showLabels = ruler->Resize(axisExtent, GetLabelBox(layoutSize));
}

// The ruler works on the label font through a pointer. The font is marked pending during the build
// and put back whether CreateRuler returns or throws, so heights tried for the reference box do
// not reach other holders of the font.
void VGraphDecorationScale::BuildRuler(owl::TSize labelBox, bool vertical) {
    VGraphFontManager saved = *font;
    font->height = kFontHeightPending;
    VRulerRequest request;
    request.pixels = axisExtent;
    request.labelBox = labelBox;
    request.horizontal = !vertical;
    // Queues the relayout instead of running it inside the ruler's own code. The callback holds a
    // plain `this`, so it must not be called once the scale is gone.
    request.relayout = [this] { GetHost().PostRelayout(*this); };
    request.font = font.Get();
    try {
        ruler = params->CreateRuler(request);
    } catch (...) {
        *font = saved;
        throw;
    }
    *font = saved;
}

// The size this scale would have if the host filled half the screen each way. In an 800 by 600
// host on a 1920 by 1080 screen, a 400 by 60 scale gives 400 * 960 / 800 = 480 by 60 * 540 / 600 =
// 54. The floors keep the divisors above zero and the result at 16 or more.
owl::TSize VGraphDecorationScale::GetReferenceSize() const {
    const VGraphHost& host = GetHost();
    int halfW = host.GetScreenSize().cx / 2, halfH = host.GetScreenSize().cy / 2;
    owl::TSize own = GetClientSize();
    own.cx = std::max(1, own.cx);
    own.cy = std::max(1, own.cy);
    owl::TSize h = host.GetClientSize();
    return {std::max(16, iMulDiv(own.cx, halfW, std::max(1, h.cx))), std::max(16, iMulDiv(own.cy, halfH, std::max(1, h.cy)))};
}

// Goes through host coordinates, since the area and the scale may have different parents. With the
// area at x 50 and the scale at x 40, the area's x 0 becomes 10.
owl::TPoint VGraphDecorationScale::AreaPointToScale(owl::TPoint p) const {
    owl::TPoint a = params->owner->HostOffset(), s = HostOffset();
    return {p.x + a.x - s.x, p.y + a.y - s.y};
}

void VGraphDecorationScale::PaintDecoration(owl::TDC& dc, bool, const owl::TRect&) {
    // True until the first layout, and also after a rebuild that threw.
    if (!ruler)
        return;
    VSetRestoreTextColors colors(dc, *dcManager);
    dc.SelectObject(owl::TPen(dcManager->GetForegroundColor(), 1, owl::PS_SOLID));
    if (params->rangeEnds)
        DrawEndMarks(dc);
    DrawTicksAndLabels(dc);
    if (params->minorTicks)
        DrawMarks(dc);
    dc.RestorePen();
}

int VGraphDecorationScale::ValueToPixel(double value, const VGraphDecoration* area) const {
    VXCheckPtr(area);
    if (!ruler)
        return -1;
    return VRulerAbstract::ValueToClient(*ruler, value, area->GetClientRect());
}

void VGraphDecorationScale::ApplyNewValues() {
    // Counted even when the method returns early, so that a holder of old pixel answers notices.
    // UpdateRuler counts again further down: compare the counter for a difference, not for a
    // number of changes.
    ++mappingChanges;
    if (GetClientSize().cx == 0 || !IsCreated())
        return;  // the values apply at the next layout
    Invalidate(true);
    if (params->owner->IsCreated())
        params->owner->Invalidate(true);
    // Rebuilt with the extent and size of the last layout; the relayout that follows measures both
    // again.
    UpdateRuler(true);
    RelayoutTree(true);
}

void VGraphDecorationScale::SetRange(VMinMax range) {
    params->range = range;
    ApplyNewValues();
}

void VGraphDecorationScale::SetInterval(const GPSINTERVAL& span) {
    params->SetInterval(span);
    ApplyNewValues();
}

// Both values are stored before the one apply, so no ruler is built from the new range with the
// old items.
void VGraphDecorationScale::SetRangeAndData(VMinMax range, const VRulerDiscreteHandle& items) {
    params->range = range;
    params->SetDiscreteData(items);
    ApplyNewValues();
}

namespace {

void DrawLabelText(owl::TDC& dc, const std::string& text, owl::TRect r) {
    dc.DrawText(text, r, owl::DT_NOPREFIX | owl::DT_NOCLIP | owl::DT_CENTER);
}

// Measures with the font now selected in the DC and draws nothing. On failure `size` is left alone
// and the callers skip the label.
bool MeasureLabel(owl::TDC& dc, const std::string& text, owl::TSize& size) {
    owl::TRect r{0, 0, 0, 0};
    if (dc.DrawText(text, r, owl::DT_CALCRECT | owl::DT_NOPREFIX | owl::DT_CENTER) <= 0)
        return false;
    size = r.Size();
    return true;
}

// A scale's caption is made transparent, without border, centred.
template <class Caption>
VGraphDecorationCaption* MakeCaption(VGraphDecorationScale& scale, VGraphDecorationCaption* old,
                                     const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& captionFont) {
    // The scale's children own the old caption, so it is hidden here and not deleted.
    if (old)
        old->Show(false);
    auto made = std::make_unique<Caption>(&scale, dcManager, captionFont, scale.GetParams().caption, owl::TA_CENTER,
                                          scale.GetParams().onScreen, false);
    // An axis caption shares its font with the graph's legend, and is no larger
    // than a legend row whether or not the graph has a legend.
    made->SetMaxPoints(kLegendMaxPoints);
    made->SetTransparent();
    auto* raw = scale.Adopt(std::move(made));
    raw->Create();
    return raw;
}

}  // namespace

// --- horizontal ---

VGraphDecorationHScale::VGraphDecorationHScale(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                               const VGraphFontPtr& labelFont, const VGraphFontPtr& captionFont,
                                               std::unique_ptr<VScaleParameters> params, bool border, int side)
    : VGraphDecorationScale(parent, dcManager, labelFont, captionFont, std::move(params), border), side(side) {}

void VGraphDecorationHScale::SetupWindow() {
    caption = MakeCaption<VGraphDecorationHCaption>(*this, caption, dcManager, captionFont);
    // EvSize does nothing while there is no caption, so the new one has to be placed by this call.
    EvSize(GetClientSize());
}

// The caption gets the half away from the ticks: at a height of 40, rows 20 to 40 when `side` is
// set, otherwise 0 to 20.
void VGraphDecorationHScale::EvSize(owl::TSize size) {
    if (!caption)
        return;
    owl::TRect r{0, 0, size.cx, size.cy};
    int half = iMulDiv(r.bottom, 50, 100);
    if (side)
        r.top = half;
    else
        r.bottom = half;
    caption->MoveWindow(r);
}

// At a height of 50, 8 percent is 4 pixels: {0, 4} when `side` is set, otherwise {46, 50}.
VPixelRange VGraphDecorationHScale::GetTickBand(int percent) const {
    owl::TSize c = GetClientSize();
    int len = iMulDiv(c.cy, percent, 100);
    return side ? VPixelRange{0, len} : VPixelRange{c.cy - len, c.cy};
}

// With a border the axis ends lie one pixel outside the area's client, without one on its first
// and last pixel. A client from 0 to 300 gives {-1, 300} or {0, 299}.
void VGraphDecorationHScale::ComputeAxisExtent() {
    const VGraphDecoration* area = VXCheckPtr(params->owner);
    owl::TRect c = area->GetClientRect();
    owl::TPoint right = AreaPointToScale({c.right, c.bottom}), left = AreaPointToScale({c.left, c.bottom});
    axisExtent = area->HasBorder() ? VPixelRange{left.x - 1, right.x} : VPixelRange{left.x, right.x - 1};
}

// The 58 percent left out are the caption's half and the 8 percent tick band. `reference` affects
// only the height, as the width is the measured axis length; labels are kept no taller than the
// caption font.
owl::TSize VGraphDecorationHScale::GetLabelBox(owl::TSize reference) const {
    int h = reference.cy - iMulDiv(reference.cy, 58, 100);
    return {axisExtent.end - axisExtent.begin, std::min(h, captionFont->height)};
}

void VGraphDecorationHScale::RebuildRuler() {
    // Dropped first, so a build that throws leaves no ruler: painting then draws nothing and
    // ValueToPixel gives -1.
    ruler.reset();
    BuildRuler(GetLabelBox(GetReferenceSize()), false);
}

void VGraphDecorationHScale::DrawEndMarks(owl::TDC& dc) {
    VPixelRange band = GetTickBand(8);
    for (int x : {axisExtent.begin, axisExtent.end}) {
        dc.MoveTo(x, band.begin);
        dc.LineTo(x, band.end);
    }
}

void VGraphDecorationHScale::DrawMarks(owl::TDC& dc) {
    VPixelRange band = GetTickBand(3);
    for (int i = 1; i <= ruler->GetNumMarks(); ++i) {
        int p = ruler->GetMarkPos(i);
        // A position of -1 stands for a mark that is not drawn.
        if (p == -1)
            continue;
        dc.MoveTo(p, band.begin);
        dc.LineTo(p, band.end);
    }
}

void VGraphDecorationHScale::DrawLabel(owl::TDC& dc, const std::string& text, const owl::TRect& r) {
    DrawLabelText(dc, text, r);
    drawnLabels.push_back(text);
}

void VGraphDecorationHScale::DrawTicksAndLabels(owl::TDC& dc) {
    vAssert(ruler != nullptr);
    dc.SelectObject(font->MakeFont());
    VPixelRange band = GetTickBand(8);
    int n = ruler->GetNumTicks();
    int leftLimit = 0, rightLimit = GetClientSize().cx;
    drawnLabels.clear();
    bool startShown = false, endShown = false;
    // Pass -1 is the start edge and pass 0 the end edge; the ticks follow from 1. The edge labels
    // go first because they set the limits that the first and last tick labels must respect.
    for (int i = -1; i <= n; ++i) {
        std::string text;
        int x = -1;
        if (i <= 0) {
            bool atStart = i == -1;
            if (!ruler->GetEdgeLabel(atStart, text, x))
                continue;
            (atStart ? startShown : endShown) = true;
        } else {
            x = ruler->GetTickPos(i);
        }
        if (x != -1) {
            dc.MoveTo(x, band.begin);
            dc.LineTo(x, band.end);
        }
        if (!showLabels)
            continue;
        if (i > 0)
            text = ruler->GetTickLabel(i);
        owl::TSize size;
        if (!MeasureLabel(dc, text, size))
            continue;
        int top = side ? band.end : band.begin - size.cy;
        owl::TRect r{x - size.cx / 2, top, x - size.cx / 2 + size.cx, top + size.cy};
        if (i == -1 || (i == 1 && !startShown)) {
            // The leftmost label is pushed inside the client. Centred on x 5 with a width of 40 it
            // would start at -15, so it moves to 0..40 and leftLimit becomes 42.
            if (r.left < leftLimit)
                r = {leftLimit, r.top, leftLimit + size.cx, r.bottom};
            DrawLabel(dc, text, r);
            leftLimit = r.right + 2;
        } else if (i == 0 || (n == 1 && !endShown)) {
            if (r.right > rightLimit)
                r = {rightLimit - size.cx, r.top, rightLimit, r.bottom};
            DrawLabel(dc, text, r);
            rightLimit = r.left - 2;
        } else if (i == 1 && startShown) {
            // Gives way to the start label but keeps its tick line. With leftLimit 42, a label 30
            // wide is dropped at x 50 (left 35) and drawn at x 60 (left 45).
            if (r.left >= leftLimit)
                DrawLabel(dc, text, r);
        } else if (i == n && endShown) {
            if (r.right <= rightLimit)
                DrawLabel(dc, text, r);
        } else {
            DrawLabel(dc, text, r);
        }
    }
    dc.RestoreFont();
}

// --- vertical ---

VGraphDecorationVScale::VGraphDecorationVScale(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                               const VGraphFontPtr& labelFont, const VGraphFontPtr& captionFont,
                                               std::unique_ptr<VScaleParameters> params, bool border, int side)
    : VGraphDecorationScale(parent, dcManager, labelFont, captionFont, std::move(params), border), side(side) {}

void VGraphDecorationVScale::SetupWindow() {
    caption = MakeCaption<VGraphDecorationVCaption>(*this, caption, dcManager, captionFont);
    EvSize(GetClientSize());
}

void VGraphDecorationVScale::EvSize(owl::TSize size) {
    if (!caption)
        return;
    owl::TRect r{0, 0, size.cx, size.cy};
    int half = iMulDiv(r.right, 50, 100);
    // Side 1 puts the caption in the left half and the ticks at the right edge; other values
    // mirror this.
    if (side == 1)
        r.right = half;
    else
        r.left = half;
    caption->MoveWindow(r);
}

VPixelRange VGraphDecorationVScale::GetTickBand(int percent) const {
    owl::TSize c = GetClientSize();
    int len = iMulDiv(c.cx, percent, 100);
    return side == 1 ? VPixelRange{c.cx - len, c.cx} : VPixelRange{0, len};
}

// Runs from bottom to top, so `begin` is the larger number. A client from y 10 to 210 gives {210,
// 9} with a border and {209, 10} without.
void VGraphDecorationVScale::ComputeAxisExtent() {
    const VGraphDecoration* area = VXCheckPtr(params->owner);
    owl::TRect c = area->GetClientRect();
    owl::TPoint top = AreaPointToScale({c.right, c.top}), bottom = AreaPointToScale({c.right, c.bottom});
    axisExtent = area->HasBorder() ? VPixelRange{bottom.y, top.y - 1} : VPixelRange{bottom.y - 1, top.y};
}

owl::TSize VGraphDecorationVScale::GetLabelBox(owl::TSize reference) const {
    const VGraphHost& host = GetHost();
    int w = reference.cx - iMulDiv(reference.cx, 58, 100);
    // Widened by the screen's aspect ratio and cut to whole pixels: 42 on a 1920 by 1080 screen
    // becomes 74. The screen height must not be zero.
    w = static_cast<int>(w * (static_cast<double>(host.GetScreenSize().cx) / host.GetScreenSize().cy));
    return {w, std::min(axisExtent.begin - axisExtent.end, captionFont->height)};
}

void VGraphDecorationVScale::RebuildRuler() {
    ruler.reset();
    BuildRuler(GetLabelBox(GetReferenceSize()), true);
}

void VGraphDecorationVScale::DrawEndMarks(owl::TDC& dc) {
    VPixelRange band = GetTickBand(8);
    for (int y : {axisExtent.begin, axisExtent.end}) {
        dc.MoveTo(band.begin, y);
        dc.LineTo(band.end, y);
    }
}

void VGraphDecorationVScale::DrawMarks(owl::TDC& dc) {
    VPixelRange band = GetTickBand(3);
    for (int i = 1; i <= ruler->GetNumMarks(); ++i) {
        int p = ruler->GetMarkPos(i);
        if (p == -1)
            continue;
        dc.MoveTo(band.begin, p);
        dc.LineTo(band.end, p);
    }
}

void VGraphDecorationVScale::DrawTicksAndLabels(owl::TDC& dc) {
    vAssert(ruler != nullptr);
    dc.SelectObject(font->MakeFont());
    VPixelRange band = GetTickBand(8);
    for (int i = 1; i <= ruler->GetNumTicks(); ++i) {
        int y = ruler->GetTickPos(i);
        if (y != -1) {
            dc.MoveTo(band.begin, y);
            dc.LineTo(band.end, y);
        }
        if (!showLabels)
            continue;
        std::string text = ruler->GetTickLabel(i);
        owl::TSize size;
        if (!MeasureLabel(dc, text, size))
            continue;
        // One pixel is kept free between tick and text. For side 1 with the band at 46..50, a text
        // 20 wide covers 25..45.
        int left = side == 1 ? band.begin - size.cx - 1 : band.end + 1;
        int top = y - size.cy / 2;
        DrawLabelText(dc, text, {left, top, left + size.cx, top + size.cy});
    }
    dc.RestoreFont();
}
