#pragma once
// The ruler of a time axis: a step from a table of time steps, ticks at whole
// multiples of it since the GPS epoch, labels and caption in the user's time
// system (GPS week and seconds, UTC, or local time), and labels for axis ends
// that fall between ticks. In UTC and local time the ticks are whole
// multiples on the clock shown (leap seconds and offset removed). Lays itself out again when the time settings change.

#include <functional>
#include <vector>

#include "indep/convert/dtserv.h"
#include "indep/convert/gpstemps.h"
#include "win/wingraph/ruler.h"

struct VRulerTimeSpec {
    VDateTimeServer* server = nullptr;
    // Asks the scale to lay its tree out again (posted, not called in place).
    std::function<void()> owner;
    double step = 0;
    std::vector<double> stepTable;  // empty: the built-in 24 steps
    int surface = 1;
    bool edgeLabels = false;
};

class VRulerTime : public VRulerTimeConst, public VStateChangeClientAbstract {
public:
    // Throws VXRuler kind 2: reason 1 below 0.1 s, 2 above 100 years, 3 when the labels do not fit.
    VRulerTime(const GPSINTERVAL& span, owl::TSize box, VPixelRange pixels, VGraphFontManager* font, bool vertical,
               const VRulerTimeSpec& spec);

    int GetTickPos(int i) const override { return GetTickPosForStep(step, i); }
    int GetMarkPos(int i) const override { return GetMarkPosForStep(step, i); }
    std::string GetTickLabel(int i) const override;
    std::string GetCaptionSuffix() const override;
    bool GetEdgeLabel(bool atStart, std::string& text, int& pos) const override;
    bool Fit(owl::TSize box) override;
    void MeasureLabels() override;
    void MapToPixels() override { MapToPixelsForStep(step); }
    // Lays out again with the kept box and tells the owner.
    void Refit();
    void OnStateChange(int) override { Refit(); }

    double GetStep() const { return step; }
    int GetUnit() const { return unit; }
    // The GPS seconds of tick i.
    double GetTickSeconds(int i) const { return firstTick + (i - 1) * step + shift; }
    // Data are GPS seconds; the axis runs on the clock shown.
    double AxisValue(double gpsSeconds) const override { return gpsSeconds - shift; }

    // The text of one value in one unit, in the server's time format.
    std::string ValueText(double value, int unit) const;
    static double UnitSeconds(int unit);

private:
    struct EdgeLabel {
        double value = 0;
        int unit = -1;
    };
    void SetUnitForStep(int index);
    bool MaxLabelsForStep(int index, int& maxLabels);
    void FindEdgeLabels();
    std::string DatePart(const GPSTEMPS& begin, const GPSTEMPS& end) const;
    // GPS seconds minus the shown clock's seconds: 0 in GPS time; the leap
    // seconds (and the local offset) otherwise, so ticks fall on round clock times.
    double ClockShift() const;
    void SetRangeFromSpan();

    double step = 0;
    double shift = 0;
    int unit = 0;
    VRulerTimeSpec spec;
    GPSTEMPS begin, end;
    owl::TSize box;
    EdgeLabel startLabel, endLabel;
};
