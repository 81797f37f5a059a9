/*
 * Lays out a time axis by trying table steps from fine to coarse and keeping the last one that
 * leaves more than two intervals and room for more than one label. The kept instants are GPS
 * times, while range, firstTick and the edge labels hold seconds on the clock shown; shift is the
 * difference and is added back before a value becomes text. Fit relies on range being current, so
 * the constructor and Refit both call SetRangeFromSpan first. The unit index derived from the step
 * then drives label width, label format, edge labels and caption together.
 */
#include "win/wingraph/rultime.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "indep/convert/leapsec.h"
#include "indep/convert/timecnvt.h"

namespace {

// Absorbs rounding in comparisons of steps in seconds; it is far below the smallest unit, 0.01 s.
constexpr double kTimeTolerance = 1e-7;
constexpr double kMinSpan = 0.1;
constexpr double kMaxSpan = 3155760000.0;
constexpr double kEdgeFactor = 0.00025;
// Index 0 to 9 is the unit number used throughout. 2629800 s is 30.4375 days and 31557600 s is
// 365.25 days, so ticks at these steps are evenly spaced and do not follow calendar months or
// years.
constexpr double kUnits[10] = {0.01, 0.1, 1, 60, 3600, 86400, 604800, 2629800, 31557600, 315576000};

// Ascending order matters: Fit stops at the first step that reaches the span or leaves two
// intervals or fewer.
const std::vector<double>& BuiltInSteps() {
    static const std::vector<double> steps = {0.01,  0.05,  0.1,   0.5,   1,     5,     10,      15,
                                              30,    60,    300,   600,   900,   1800,  3600,    7200,
                                              10800, 21600, 43200, 86400, 604800, 2629800, 31557600, 315576000};
    return steps;
}

GPSTEMPS FromSeconds(double seconds) {
    GPSTEMPS t;
    t.SetSeconds(seconds);
    return t;
}

GREGORIANDATE DateOf(const GPSTEMPS& t) {
    GREGORIANDATE d;
    vGPSToGregorian(t, &d);
    return d;
}

// Text beyond 63 characters is cut off by snprintf, so formats passed here must stay short.
std::string Printf(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

double VRulerTime::UnitSeconds(int unit) { return kUnits[unit]; }

// The base class starts with the raw GPS range, which SetRangeFromSpan replaces once the server is
// known to exist. Both span limits are tested before Fit, and a reversed span fails the lower one.
VRulerTime::VRulerTime(const GPSINTERVAL& span, owl::TSize box, VPixelRange pixels, VGraphFontManager* font,
                       bool vertical, const VRulerTimeSpec& givenSpec)
    : VRulerTimeConst(VMinMax(static_cast<double>(span.begin.GetSeconds()), static_cast<double>(span.end.GetSeconds())),
                      pixels, font, vertical, 0, givenSpec.surface),
      VStateChangeClientAbstract(VXCheckPtr(givenSpec.server)), spec(givenSpec), begin(span.begin), end(span.end),
      box(box) {
    SetRangeFromSpan();
    if (spec.stepTable.empty())
        spec.stepTable = BuiltInSteps();
    double width = range.max - range.min;
    // The span is compared in hundredths, the resolution of the instants, so 0.1 s passes.
    if (std::llround(width * 100) < std::llround(kMinSpan * 100))
        throw VXRuler(1, 2, vertical);
    if (width > kMaxSpan)
        throw VXRuler(2, 2, vertical);
    if (!Fit(box))
        throw VXRuler(3, 2, vertical);
}

double VRulerTime::ClockShift() const {
    int format = spec.server->GetTimeFormat();
    if (format == VDateTimeServer::kFormatGPS)
        return 0;
    // The offset is in hundredths of a second. With 18 leap seconds and an offset of +1 h
    // (360000), the shift is 18 - 3600 = -3582. One value, taken at the begin, serves the whole
    // axis.
    return iLeapSecondsAtGPS(begin) - spec.server->GetLocalOffset() / 100.0;
}

void VRulerTime::SetRangeFromSpan() {
    shift = ClockShift();
    range = VMinMax(static_cast<double>(begin.GetSeconds()) - shift, static_cast<double>(end.GetSeconds()) - shift);
}

// Picks the largest unit not above the step, so 1800 s gives unit 3 (60 s) and 0.05 s stays at
// unit 0.
void VRulerTime::SetUnitForStep(int index) {
    double s = spec.stepTable[index];
    unit = 0;
    for (int k = 9; k >= 1; --k)
        if (kUnits[k] - kTimeTolerance <= s) {
            unit = k;
            break;
        }
}

void VRulerTime::MeasureLabels() {
    int format = spec.server->GetTimeFormat();
    if (format != VDateTimeServer::kFormatGPS) {
        // Character counts of what ValueText writes: 11 for hh:mm:ss.cc, 5 for hh:mm or mm/dd, 10
        // for yyyy/mm/dd. Change the two together.
        static const int widths[10] = {11, 10, 8, 5, 5, 5, 5, 5, 10, 10};
        vAssert(unit >= 0 && unit <= 9);
        labelWidth = widths[unit];
        return;
    }
    if (unit >= 6) {
        labelWidth = static_cast<int>(std::to_string(static_cast<unsigned>(end.GetWeek())).size());
        return;
    }
    // The widest number is the last one on the axis. If the span crosses into another week,
    // seconds run up to the week's end before restarting, so the full week is measured instead.
    double t = begin.GetWeek() == end.GetWeek() ? end.GetTimeOfWeek() : kTicksPerWeek;
    if (unit == 0)
        labelWidth = static_cast<int>(Printf("%.02f", t / 100).size());
    else if (unit == 1)
        labelWidth = static_cast<int>(Printf("%.01f", t / 100).size());
    else
        labelWidth = static_cast<int>(std::to_string(static_cast<long>(t / 100)).size());
}

// Leaves unit and labelWidth set for the step tried, so Fit has to set them again for the step it
// finally takes.
bool VRulerTime::MaxLabelsForStep(int index, int& maxLabels) {
    SetUnitForStep(index);
    MeasureLabels();
    if (!FitFont(box, true))
        return false;
    int spacing = LabelSpacing();
    if (spacing <= 0)
        return false;
    maxLabels = std::abs(pixelEnd - pixelBegin) / spacing;
    return true;
}

bool VRulerTime::Fit(owl::TSize givenBox) {
    box = givenBox;
    double span = range.max - range.min;
    int best = 0, bestMax = 0, bestIndex = 0;
    const int count = static_cast<int>(spec.stepTable.size());
    for (int i = 0; i < count && spec.stepTable[i] < span; ++i) {
        int maxLabels = 0;
        if (!MaxLabelsForStep(i, maxLabels) || maxLabels <= 1)
            continue;  // labels that do not fit skip the step without ending the search
        vAssert(std::abs(spec.stepTable[i]) > kTimeTolerance);
        double n = std::floor(span / spec.stepTable[i]);
        // Coarser steps would give even fewer intervals, so the search ends with the previous
        // candidate. For a 3600 s span, 900 s gives 4 and 1800 s gives 2, which leaves 900 s.
        if (n <= 2)
            break;
        if (n > INT_MAX)
            continue;  // more ticks than can be counted: a larger step follows
        best = static_cast<int>(n);
        bestMax = maxLabels;
        bestIndex = i;
    }
    bool ok = best != 0;
    if (ok) {
        double tableStep = spec.stepTable[bestIndex];
        if (bestMax >= best) {
            numTicks = best;
            step = tableStep;
        } else {
            vAssert(bestMax != 0);
            // Too many ticks for the labels, so the step is widened to a multiple of the table
            // step. With span 3600, table step 900 and room for 3 labels, k is 1200, the step
            // becomes 1800 and numTicks 2.
            double k = std::ceil(span / bestMax);
            step = std::ceil(k / tableStep) * tableStep;
            vAssert(step != 0);
            numTicks = static_cast<int>(std::floor(span / step));
        }
        font->height = kFontHeightPending;
        // The search may have gone on past bestIndex, so unit and width are restored before the
        // final font fit.
        SetUnitForStep(bestIndex);
        MeasureLabels();
        ok = FitFont(LimitBox(box), false);
        if (ok) {
            vAssert(std::abs(step) > kTimeTolerance);
            // First multiple of the step at or after the start: 1000 with step 900 gives 1800.
            firstTick = std::ceil(range.min / step) * step;
            CompleteTicks(step);
            MapToPixels();
        }
    }
    FindEdgeLabels();
    return ok;
}

void VRulerTime::FindEdgeLabels() {
    if (!spec.edgeLabels)
        return;
    int format = spec.server->GetTimeFormat();
    // An edge this close to a tick or a round value counts as being on it; for 60 s units that is
    // 0.015 s.
    double threshold = std::abs(kUnits[unit] * kEdgeFactor);
    // Finest unit an edge label may use. It keeps week numbers from mixing with seconds of the
    // week, and day or longer ticks from mixing with clock times, except at a step of exactly one
    // day.
    int lowest = 0;
    if (format == VDateTimeServer::kFormatGPS)
        lowest = unit >= 6 ? 6 : 0;
    else if (unit > 5 || (unit == 5 && std::abs(86400 - step) > kTimeTolerance))
        lowest = 5;
    auto find = [&](double edge, double tick, EdgeLabel& label) {
        label.unit = -1;
        if (std::abs(tick - edge) <= threshold)
            return;
        // Goes from the tick unit to finer ones until the edge is a round value. Edge 1830 with 60
        // s units rounds to 1860 and is rejected, then matches at 1 s, so the label shows seconds.
        for (int j = unit; j >= lowest; --j) {
            double m = std::floor((edge + kUnits[j] / 2) / kUnits[j]) * kUnits[j];
            if (std::abs(edge - m) < threshold) {
                label.value = m;
                // Ticks with years need a full date at the edge too; unit 5 to 7 would print only
                // month and day.
                label.unit = format != VDateTimeServer::kFormatGPS && unit >= 8 ? 8 : j;
                return;
            }
        }
    };
    find(range.min, firstTick, startLabel);
    find(range.max, firstTick + (numTicks - 1) * step, endLabel);
}

void VRulerTime::Refit() {
    SetRangeFromSpan();
    Fit(box);
    // Without an owner callback the ruler must not be registered for state changes that reach
    // here.
    vAssert(static_cast<bool>(spec.owner));
    spec.owner();
}

std::string VRulerTime::ValueText(double value, int u) const {
    GPSTEMPS t = FromSeconds(value + shift);
    int format = spec.server->GetTimeFormat();
    if (format == VDateTimeServer::kFormatGPS) {
        vAssert(u >= 0 && u <= 9);
        if (u == 0)
            return Printf("%.02f", t.GetTimeOfWeek() / 100.0);
        if (u == 1)
            return Printf("%.01f", t.GetTimeOfWeek() / 100.0);
        if (u <= 5)
            return std::to_string(static_cast<unsigned>(t.GetTimeOfWeek() / 100));
        return std::to_string(static_cast<unsigned>(t.GetWeek()));
    }
    vAssert(format == VDateTimeServer::kFormatUTC || format == VDateTimeServer::kFormatLocal);
    vAssert(u >= 0 && u <= 9);
    // Adding the offset here and removing leap seconds below undoes the shift: 3600 on the clock
    // becomes GPS 18 with shift -3582, then 3618, then 3600 again.
    t += spec.server->GetLocalOffset();
    JULIANDATE j;
    vGPSToJulian(t, &j);  // removes the leap seconds in force
    char text[32];
    if (u <= 2)
        return lpszJulianTimeText(j, text, sizeof text, 2 - u);
    if (u <= 4)
        return std::string(lpszJulianTimeText(j, text, sizeof text, 0)).substr(0, 5);
    GREGORIANDATE d;
    long timeOfDay;
    vJulianToGregorian(j, &d, &timeOfDay);
    if (u <= 7)
        return Printf("%02d/%02d", d.month, d.day);
    return Printf("%04d/%02d/%02d", d.year, d.month, d.day);
}

std::string VRulerTime::GetTickLabel(int i) const {
    if (i < 1 || i > numTicks)
        return {};
    return ValueText(firstTick + (i - 1) * step, unit);
}

bool VRulerTime::GetEdgeLabel(bool atStart, std::string& text, int& pos) const {
    const EdgeLabel& label = atStart ? startLabel : endLabel;
    if (label.unit == -1)
        return false;
    text = ValueText(label.value, label.unit);
    pos = atStart ? pixelBegin : pixelEnd;
    return true;
}

// Supplies what the tick labels omit: nothing once they show years, the years for month/day
// labels, otherwise the date, as in " : 2024/03/05-06".
std::string VRulerTime::DatePart(const GPSTEMPS& from, const GPSTEMPS& to) const {
    if (unit >= 8)
        return {};
    GREGORIANDATE d1 = DateOf(from);
    GREGORIANDATE d2 = DateOf(to - 1);  // an end on a boundary counts to the day before
    std::string text = " : ";
    if (unit >= 5) {
        text += std::to_string(d1.year);
        if (d2.year != d1.year)
            text += "-" + std::to_string(d2.year);
        return text;
    }
    text += Printf("%d/%02d/%02d", d1.year, d1.month, d1.day);
    if (d2.day != d1.day)
        text += Printf("-%02d", d2.day);
    return text;
}

std::string VRulerTime::GetCaptionSuffix() const {
    switch (spec.server->GetTimeFormat()) {
    case VDateTimeServer::kFormatGPS: {
        std::string text = "GPS Week";
        if (unit <= 5) {
            text += " : " + std::to_string(begin.GetWeek());
            // An end exactly on a week boundary belongs to the week before; Normalize carries the
            // step back into the week number.
            GPSTEMPS last = end - 1;
            last.Normalize();
            if (last.GetWeek() != begin.GetWeek())
                text += " - " + std::to_string(last.GetWeek());
        }
        return text;
    }
    case VDateTimeServer::kFormatUTC: return "UTC Time" + DatePart(begin, end);
    default: {
        int offset = spec.server->GetLocalOffset();
        // 6000 hundredths make a minute. The sign is chosen apart from the digits: -1260000 gives
        // 210 minutes and "(-03:30)".
        int minutes = std::abs(offset) / 6000;
        std::string text = Printf(offset < 0 ? "Local Time(-%02d:%02d)" : "Local Time(+%02d:%02d)", minutes / 60,
                                  minutes % 60);
        if (unit >= 8)
            return text + " : ";
        return text + DatePart(begin + offset, end + offset);
    }
    }
}
