#pragma once
// Rulers: the arithmetic of one graph axis. Given the value range, the pixel
// range and the label font, a ruler chooses the labelled ticks, their pixels
// and texts, the half-step marks between them and the label font's size.

#include <string>
#include <vector>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/geometry.h"
#include "win/wingraph/fontmgr.h"
#include "win/wingraph/minmax.h"

// One row of a discrete ruler: the tick's position, the number its label
// shows, and kind 0 a plain number or 1 a satellite name.
class VRulerDiscreteData {
public:
    VRulerDiscreteData(double position, double value, int kind = 0)
        : position_(position), value_(value), kind_(kind) {}
    double GetPosition() const { return position_; }
    double GetValue() const { return value_; }
    void SetFlag(int kind) { kind_ = kind; }
    int GetFlag() const { return kind_; }

private:
    double position_;
    double value_;
    int kind_;
};

using VRulerDiscreteItems = std::vector<VRulerDiscreteData>;
using VRulerDiscreteHandle = VXCountedPointer<VRulerDiscreteItems>;

struct VPixelRange {
    int begin = 0;
    int end = 0;
};

// A ruler that cannot lay itself out. reason 1, 2: time span too short or too
// long; 3: labels too small. kind 0 discrete, 1 constant, 2 time.
class VXRuler : public VXBase {
public:
    VXRuler(int reason, int kind, bool vertical);
    int GetReason() const { return reason; }
    int GetKind() const { return kind; }
    bool IsVertical() const { return vertical; }

private:
    int reason;
    bool vertical;
    int kind;
};

class VRulerAbstract {
public:
    VRulerAbstract(VMinMax range, VPixelRange pixels, VGraphFontManager* font, bool vertical, int precision,
                   int surface);
    virtual ~VRulerAbstract() = default;
    VRulerAbstract(const VRulerAbstract&) = delete;
    VRulerAbstract& operator=(const VRulerAbstract&) = delete;

    virtual int GetNumTicks() const = 0;
    virtual int GetNumMarks() const = 0;
    // Pixels are -1 outside 1..count.
    virtual int GetTickPos(int i) const = 0;
    virtual std::string GetTickLabel(int i) const = 0;
    virtual std::string GetCaptionSuffix() const = 0;
    virtual int GetMarkPos(int i) const = 0;
    virtual bool GetEdgeLabel(bool atStart, std::string& text, int& pos) const;
    // Follows a new pixel range without new ticks; false when the labels are not to be drawn.
    virtual bool Resize(VPixelRange pixels, owl::TSize box) = 0;
    virtual bool Fit(owl::TSize box) = 0;
    virtual void MeasureLabels() = 0;
    virtual bool FitFont(owl::TSize box, bool trial);

    // The pixel of a value in a client rectangle: bottom to top along a vertical ruler.
    static int ValueToClient(const VRulerAbstract& ruler, double value, const owl::TRect& client);
    // A data value on the ruler's own scale, the one its range and ticks are in.
    virtual double AxisValue(double value) const { return value; }

    const VMinMax& GetRange() const { return range; }
    VPixelRange GetPixelRange() const { return {pixelBegin, pixelEnd}; }
    int GetLabelWidth() const { return labelWidth; }
    bool IsVertical() const { return vertical != 0; }

protected:
    // The least distance between two labels in pixels; 0 when it cannot be estimated.
    int LabelSpacing() const;
    std::string FixedText(double value) const;

    int precision;
    int labelWidth = 0;
    int numTicks = 0;
    int vertical;
    VMinMax range;
    int pixelBegin, pixelEnd;
    VGraphFontManager* font;
    int surface;
};

// Rulers whose ticks lie at whole multiples of a step.
class VRulerTimeConst : public VRulerAbstract {
public:
    enum : int { kEdgeShort = 0, kEdgeMark = 1, kEdgeOnTick = 2 };

    using VRulerAbstract::VRulerAbstract;
    int GetNumTicks() const override { return numTicks; }
    int GetNumMarks() const override { return numMarks; }
    bool Resize(VPixelRange pixels, owl::TSize box) override;
    int GetTickPosForStep(double step, int i) const;
    int GetMarkPosForStep(double step, int i) const;
    virtual void MapToPixels() = 0;

    double GetFirstTick() const { return firstTick; }
    int GetStartEdge() const { return startEdge; }
    int GetEndEdge() const { return endEdge; }

protected:
    void MapToPixelsForStep(double step);
    // After the step and the first tick are chosen: last tick, edges, marks.
    void CompleteTicks(double step);
    // The box with its extent along the axis limited to the room per tick.
    owl::TSize LimitBox(owl::TSize box) const;

    int numMarks = 0;
    double firstTick = 0;
    double pixelStep = 0;
    double firstPixel = 0;
    bool autoStep = true;
    int startEdge = kEdgeShort;
    int endEdge = kEdgeShort;
};

struct VRulerConstantSpec {
    double step = 0;  // 0: chosen by the ruler
    std::vector<float> mantissas;  // empty: 1, 2, 3, 4, 5
    int surface = 1;
};

class VRulerConstant : public VRulerTimeConst {
public:
    // Throws VXRuler reason 3 when the labels cannot be laid out.
    VRulerConstant(VMinMax range, owl::TSize box, VPixelRange pixels, VGraphFontManager* font, bool vertical,
                   const VRulerConstantSpec& spec, int precision);
    int GetTickPos(int i) const override { return GetTickPosForStep(step, i); }
    std::string GetTickLabel(int i) const override;
    std::string GetCaptionSuffix() const override { return {}; }
    int GetMarkPos(int i) const override { return GetMarkPosForStep(step, i); }
    bool Fit(owl::TSize box) override;
    void MeasureLabels() override;
    void MapToPixels() override { MapToPixelsForStep(step); }
    double GetStep() const { return step; }

private:
    bool FitAutomatic(int spacing);
    bool FitGiven();

    double step;
    std::vector<float> mantissas;
};

class VRulerDiscrete : public VRulerAbstract {
public:
    VRulerDiscrete(VMinMax range, owl::TSize box, VPixelRange pixels, VGraphFontManager* font, bool vertical,
                   VRulerDiscreteHandle items, int precision, int surface);
    int GetNumTicks() const override { return numTicks; }
    int GetNumMarks() const override { return 0; }
    int GetTickPos(int i) const override;
    std::string GetTickLabel(int i) const override;
    std::string GetCaptionSuffix() const override { return {}; }
    int GetMarkPos(int) const override { return 0; }
    bool Resize(VPixelRange pixels, owl::TSize box) override;
    bool Fit(owl::TSize box) override;
    void MeasureLabels() override;

private:
    VRulerDiscreteHandle items;
};

// "G" and the slot up to 37, "R" and slot - 37 above.
std::string sSatelliteName(int slot);
