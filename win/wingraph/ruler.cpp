/*
 * Works out where the ticks, labels and half-step marks of an axis fall, for rulers with an even
 * step and for rulers with a given list of positions. A fit measures the labels in characters and
 * sizes the font to them; for an even step, that font's label spacing then limits how many ticks
 * an automatic choice may give. Tick count, edges and pixel mapping follow in that order, each
 * built on the one before. Resize keeps the ticks and redoes only pixels and font.
 */
#include "win/wingraph/ruler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "win/wingraph/dimfont.h"

namespace {

// Absolute, in the ruler's own units, not relative to the step.
constexpr double kTolerance = 1e-7;
// Limits the whole steps in the span; CompleteTicks may still add one tick to them.
constexpr int kMaxGivenTicks = 200;

std::string RulerMessage(int reason, int kind) {
    vAssert(reason >= 0 && reason <= 3);
    vAssert(kind >= 0 && kind <= 2);
    static const char* const reasons[] = {
        "Not enough precisions requested for labels.  Unable to display the %s scale.",
        "The minimum time span allowed by the %s scale is 0.1 seconds.  Unable to display scale.",
        "The maximum time span allowed by the %s scale is 100 years.  Unable to display scale.",
        "Calculated font size is too small!  Unable to display the %s scale.",
    };
    static const char* const kinds[] = {"discrete", "constant", "time"};
    std::string text = reasons[reason];
    size_t at = text.find("%s");
    vAssert(at != std::string::npos);
    return text.replace(at, 2, kinds[kind]);
}

}  // namespace

VXRuler::VXRuler(int reason, int kind, bool vertical)
    : VXBase(RulerMessage(reason, kind)), reason(reason), vertical(vertical), kind(kind) {}

std::string sSatelliteName(int slot) { return slot > 37 ? "R" + std::to_string(slot - 37) : "G" + std::to_string(slot); }

// --- base ---

VRulerAbstract::VRulerAbstract(VMinMax range, VPixelRange pixels, VGraphFontManager* font, bool vertical,
                               int precision, int surface)
    : precision(precision), vertical(vertical), range(range), pixelBegin(pixels.begin), pixelEnd(pixels.end),
      font(VXCheckPtr(font)), surface(surface) {}

bool VRulerAbstract::GetEdgeLabel(bool, std::string&, int&) const { return false; }

bool VRulerAbstract::FitFont(owl::TSize box, bool trial) {
    return VGraphFontSizer(box, labelWidth, surface).FitBox(0, *font, trial ? 3 : 14, 2);
}

int VRulerAbstract::LabelSpacing() const {
    if (vertical)
        return 2 * font->height;
    // The estimate reads labelWidth and the font, so both have to be settled first; its 0 on
    // failure makes VRulerConstant::Fit give up.
    int width = 0;
    if (!VGraphFontSizer(owl::TSize{0, 0}, labelWidth, surface).EstimateTextWidth(*font, width))
        return 0;
    return width;
}

std::string VRulerAbstract::FixedText(double value) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 20), value);
    return text;
}

int VRulerAbstract::ValueToClient(const VRulerAbstract& ruler, double value, const owl::TRect& client) {
    double from = ruler.vertical ? client.bottom : client.left;
    double to = ruler.vertical ? client.top : client.right;
    double span = ruler.range.max - ruler.range.min;
    // An empty range puts every value at the start edge instead of dividing by zero.
    double pixel = span == 0 ? from : from + (ruler.AxisValue(value) - ruler.range.min) * (to - from) / span;
    // Clamped before the cast, so that a value far outside the range still converts to an int.
    return static_cast<int>(std::clamp(pixel, -16000.0, 16000.0));
}

// --- stepped rulers ---

bool VRulerTimeConst::Resize(VPixelRange pixels, owl::TSize box) {
    pixelBegin = pixels.begin;
    pixelEnd = pixels.end;
    MapToPixels();
    return FitFont(LimitBox(box), false);
}

owl::TSize VRulerTimeConst::LimitBox(owl::TSize box) const {
    // At least two shares, so that no tick count divides by zero and a label gets at most half the
    // axis.
    int n = std::abs(pixelBegin - pixelEnd) / std::max(2, numTicks);
    int& along = vertical ? box.cy : box.cx;
    along = std::min(along, n);
    return box;
}

void VRulerTimeConst::MapToPixelsForStep(double step) {
    double span = range.max - range.min;
    vAssert(std::abs(span) > kTolerance);
    // Negative where the pixels run backwards. For 1 to 10 by 2 over pixels 0 to 90, pixelStep is
    // 20 and the first tick, at 2, has firstPixel 10.
    pixelStep = (pixelEnd - pixelBegin) * step / span;
    firstPixel = startEdge == kEdgeOnTick ? pixelBegin : (firstTick - range.min) * (pixelEnd - pixelBegin) / span + pixelBegin;
}

int VRulerTimeConst::GetTickPosForStep(double step, int i) const {
    if (i < 1 || i > numTicks)
        return -1;
    // A tick on a range end takes that end's pixel itself, since rounding in the sum below could
    // truncate to one pixel short.
    if (i == numTicks && std::abs(firstTick + (i - 1) * step - range.max) <= kTolerance)
        return pixelEnd;
    if (i == 1 && std::abs(firstTick - range.min) <= kTolerance)
        return pixelBegin;
    return static_cast<int>((i - 1) * pixelStep + firstPixel);
}

int VRulerTimeConst::GetMarkPosForStep(double, int i) const {
    if (i < 1 || i > numMarks)
        return -1;
    // Mark 1 lies half a step before the first tick with kEdgeMark, otherwise half a step after
    // it: with firstPixel 10 and pixelStep 20, at 0 or at 20.
    int k = startEdge == kEdgeMark ? i - 1 : i;
    return static_cast<int>(firstPixel - pixelStep / 2 + k * pixelStep);
}

// Expects numTicks to hold the whole steps in the span, which can be one less than the ticks. For
// 1 to 10 by 2 it comes in as 4 with firstTick 2; the tick at 10 makes 5. The start has room for a
// mark at 1, so there are 5 marks, and the end edge is on a tick.
void VRulerTimeConst::CompleteTicks(double s) {
    double last = firstTick + (numTicks - 1) * s;
    if (range.max + kTolerance >= last + s) {
        ++numTicks;
        last += s;
    }
    startEdge = std::abs(firstTick - range.min) <= kTolerance ? kEdgeOnTick : kEdgeShort;
    endEdge = std::abs(last - range.max) <= kTolerance ? kEdgeOnTick : kEdgeShort;
    numMarks = numTicks - 1;
    if (startEdge == kEdgeShort && firstTick - s / 2 >= range.min - kTolerance) {
        startEdge = kEdgeMark;
        ++numMarks;
    }
    if (endEdge == kEdgeShort && last + s / 2 <= range.max + kTolerance) {
        endEdge = kEdgeMark;
        ++numMarks;
    }
}

// --- numeric ---

VRulerConstant::VRulerConstant(VMinMax range, owl::TSize box, VPixelRange pixels, VGraphFontManager* font,
                               bool vertical, const VRulerConstantSpec& spec, int precision)
    : VRulerTimeConst(range, pixels, font, vertical, precision, spec.surface), step(spec.step),
      mantissas(spec.mantissas.empty() ? std::vector<float>{1, 2, 3, 4, 5} : spec.mantissas) {
    vAssert(precision >= 0);
    if (spec.step != 0)
        autoStep = false;
    // Fit runs last because it reads the step, autoStep and mantissas set above.
    if (!Fit(box))
        throw VXRuler(3, 1, vertical);
}

void VRulerConstant::MeasureLabels() {
    // The range's ends stand in for the ticks, which are not chosen yet; with fixed decimals no
    // value between them needs more characters.
    labelWidth = static_cast<int>(std::max(FixedText(range.min).size(), FixedText(range.max).size()));
}

std::string VRulerConstant::GetTickLabel(int i) const {
    if (i < 1 || i > numTicks)
        return {};
    return FixedText(firstTick + (i - 1) * step);
}

bool VRulerConstant::Fit(owl::TSize box) {
    MeasureLabels();
    if (!FitFont(box, false))
        return false;
    int spacing = LabelSpacing();
    if (spacing < 2)
        return false;
    return autoStep ? FitAutomatic(spacing) : FitGiven();
}

// For each mantissa, takes the smallest power of ten that keeps the steps within maxLabels, then
// keeps the one giving most steps, the earlier on a tie. With span 10, room for 6 and mantissas 1
// to 5, mantissa 1 needs step 10 and gives 1, while 2 gives 5 and wins with step 2.
bool VRulerConstant::FitAutomatic(int spacing) {
    vAssert(spacing != 0 && !mantissas.empty());
    int maxLabels = std::abs(pixelEnd - pixelBegin) / spacing;
    if (maxLabels <= 1)
        return false;
    double span = range.max - range.min;
    numTicks = 0;
    double bestM = 0;
    int bestE = 0;
    for (float m : mantissas) {
        vAssert(std::abs(m * maxLabels) > kTolerance);
        int e = span <= 0 ? 0 : static_cast<int>(std::ceil(std::log10(span / (maxLabels * static_cast<double>(m)))));
        if (e < -precision)
            continue;  // labels with this many decimals cannot show such a step
        int n = static_cast<int>(std::floor(span / (m * std::pow(10.0, e))));
        if (n > 0 && n <= maxLabels && n > numTicks) {
            numTicks = n;
            bestM = m;
            bestE = e;
        }
    }
    if (numTicks == 0)
        return false;
    step = bestM * std::pow(10.0, bestE);
    vAssert(std::abs(step) > kTolerance);
    // The first multiple of the step at or above the minimum: from -3 by 2 it is -2.
    firstTick = std::ceil(range.min / step) * step;
    CompleteTicks(step);
    MapToPixels();
    return true;
}

bool VRulerConstant::FitGiven() {
    vAssert(step != 0);
    double n = std::floor((range.max - range.min) / step);
    // Zero passes, as a step longer than the span can still have a tick in it: 4 to 6 by 5 has one
    // at 5, which CompleteTicks adds.
    if (n < 0 || n > kMaxGivenTicks)
        return false;
    numTicks = static_cast<int>(n);
    firstTick = std::ceil(range.min / step) * step;
    CompleteTicks(step);
    MapToPixels();
    return true;
}

// --- discrete ---

VRulerDiscrete::VRulerDiscrete(VMinMax range, owl::TSize box, VPixelRange pixels, VGraphFontManager* font,
                               bool vertical, VRulerDiscreteHandle items, int precision, int surface)
    : VRulerAbstract(range, pixels, font, vertical, precision, surface), items(items) {
    // Set before Fit, whose label measuring loops over numTicks.
    numTicks = items.Get() ? static_cast<int>(items->size()) : 0;
    if (numTicks != 0)
        Fit(box);  // a font that does not fit is not an error here
}

int VRulerDiscrete::GetTickPos(int i) const {
    if (i < 1 || i > numTicks)
        return -1;
    vAssert(range.max != range.min);
    double position = (*items)[i - 1].GetPosition();
    // The offset is truncated before pixelBegin is added, so a tick rounds toward the start
    // whichever way the pixels run.
    return pixelBegin + static_cast<int>((position - range.min) * (pixelEnd - pixelBegin) / (range.max - range.min));
}

std::string VRulerDiscrete::GetTickLabel(int i) const {
    if (i < 1 || i > numTicks)
        return {};
    const VRulerDiscreteData& item = (*items)[i - 1];
    switch (item.GetFlag()) {
    case 0: return FixedText(item.GetValue());
    case 1:
        // The number keeps the ruler's decimals: 38 reads R1 at precision 0 and R1.0 at precision
        // 1.
        return item.GetValue() > 37 ? "R" + FixedText(item.GetValue() - 37) : "G" + FixedText(item.GetValue());
    default: return {};
    }
}

void VRulerDiscrete::MeasureLabels() {
    labelWidth = 0;
    for (int i = 1; i <= numTicks; ++i)
        labelWidth = std::max(labelWidth, static_cast<int>(GetTickLabel(i).size()));
}

bool VRulerDiscrete::Fit(owl::TSize box) {
    if (!items.Get())
        return true;
    // One item outside the range rejects the whole fit, before the font is touched.
    for (const VRulerDiscreteData& item : *items)
        if (item.GetPosition() < range.min || item.GetPosition() > range.max)
            return false;
    MeasureLabels();
    return Resize({pixelBegin, pixelEnd}, box);
}

bool VRulerDiscrete::Resize(VPixelRange pixels, owl::TSize box) {
    pixelBegin = pixels.begin;
    pixelEnd = pixels.end;
    int extent = std::abs(pixelEnd - pixelBegin);
    // The closest neighbours decide the room for every label: positions 0, 5 and 6 on a range 0 to
    // 10 over 200 pixels leave 20. Only items adjacent in the list are compared, so this relies on
    // their being in ascending order.
    int gap = extent;
    if (items.Get() && range.max != range.min)
        for (size_t i = 1; i < items->size(); ++i)
            gap = std::min(gap, static_cast<int>(extent * ((*items)[i].GetPosition() - (*items)[i - 1].GetPosition()) /
                                                 (range.max - range.min)));
    int& along = vertical ? box.cy : box.cx;
    along = std::min(along, gap);
    return FitFont(box, false);
}
