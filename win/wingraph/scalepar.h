/*
 * Holds the settings of an axis behind one interface, so that a scale can ask for a ruler without
 * knowing the kind of values. The accessors for step, interval and discrete data exist on the base
 * for every kind; where a kind has no such value, the setter does nothing. Settings are read when
 * CreateRuler runs, so changing them leaves existing rulers alone.
 */
#pragma once
// What one axis shows: range, caption, marks, and the kind of values (plain
// numbers at a step, labelled positions, or GPS time). Each kind makes its ruler.

#include <functional>
#include <memory>
#include <string>

#include "indep/convert/gpstemps.h"
#include "win/wingraph/minmax.h"
#include "win/wingraph/ruler.h"

class VGraphDecoration;

// What a scale gives the parameters to make a ruler with.
struct VRulerRequest {
    VPixelRange pixels;
    owl::TSize labelBox;
    bool horizontal = true;
    // Kept by a time ruler for its whole life, so whatever it captures must stay valid as long as
    // that ruler.
    std::function<void()> relayout;  // posts a relayout of the scale
    // Not owned. The time ruler writes the font height through this pointer again at each new
    // layout, so the manager must outlive the ruler.
    VGraphFontManager* font = nullptr;
};

class VScaleParameters {
public:
    // Each derived constructor passes its own value, which keeps kind in step with the actual
    // class.
    enum : int { kDiscrete = 0, kConstant = 1, kTime = 2 };
    VScaleParameters(VGraphDecoration* owner, VMinMax range, const std::string& caption, bool minorTicks,
                     bool rangeEnds, int kind, int decimals, int onScreen);
    virtual ~VScaleParameters() = default;

    virtual double GetStep() const = 0;
    virtual void SetStep(double step) = 0;
    virtual std::unique_ptr<VRulerAbstract> CreateRuler(const VRulerRequest& request) = 0;
    // Unlike GetInterval, which returns an empty interval by default, this asserts on kinds
    // without discrete data; check kind before calling.
    virtual VRulerDiscreteHandle GetDiscreteData() const;
    virtual void SetDiscreteData(const VRulerDiscreteHandle&) {}
    virtual GPSINTERVAL GetInterval() const { return {}; }
    virtual void SetInterval(const GPSINTERVAL&) {}

    // Must not be null, which the constructor checks; the destructor does not delete it.
    VGraphDecoration* owner;
    VMinMax range;
    std::string caption;
    bool minorTicks;
    bool rangeEnds;
    int kind;
    // Never negative at construction. The constant and discrete rulers receive it; the time ruler
    // takes its decimals from the step's unit.
    int decimals;
    // Handed to the rulers as their surface value.
    int onScreen;
};

class VConstScaleParameters : public VScaleParameters {
public:
    VConstScaleParameters(VGraphDecoration* owner, VMinMax range, double step, const std::string& caption,
                          bool minorTicks, bool rangeEnds, int decimals, int onScreen);
    double GetStep() const override { return step; }
    void SetStep(double s) override { step = s; }
    std::unique_ptr<VRulerAbstract> CreateRuler(const VRulerRequest& request) override;

private:
    double step;
};

class VDiscScaleParameters : public VScaleParameters {
public:
    VDiscScaleParameters(VGraphDecoration* owner, VMinMax range, const VRulerDiscreteHandle& data,
                         const std::string& caption, bool minorTicks, bool rangeEnds, int decimals, int onScreen);
    // Positions come from the data, so there is no step: 0 is returned and SetStep is ignored.
    double GetStep() const override { return 0; }
    void SetStep(double) override {}
    std::unique_ptr<VRulerAbstract> CreateRuler(const VRulerRequest& request) override;
    VRulerDiscreteHandle GetDiscreteData() const override { return data; }
    void SetDiscreteData(const VRulerDiscreteHandle& d) override { data = d; }

private:
    VRulerDiscreteHandle data;
};

class VTimeScaleParameters : public VScaleParameters {
public:
    VTimeScaleParameters(VGraphDecoration* owner, const GPSINTERVAL& interval, double step,
                         const std::string& caption, bool minorTicks, bool rangeEnds, int decimals, int onScreen);
    double GetStep() const override { return step; }
    void SetStep(double s) override { step = s; }
    std::unique_ptr<VRulerAbstract> CreateRuler(const VRulerRequest& request) override;
    GPSINTERVAL GetInterval() const override { return interval; }
    // CreateRuler reads this interval and not range, which was filled from the interval at
    // construction and is a separate value.
    void SetInterval(const GPSINTERVAL& i) override { interval = i; }

private:
    double step;
    GPSINTERVAL interval;
};
