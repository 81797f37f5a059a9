/*
 * Turns the stored description of an axis into a ruler of the matching kind. Each CreateRuler
 * combines the parameters' own values with the pixels, label box and font of the request, and
 * hands the new ruler to the caller. Rulers take a vertical flag where the request has a
 * horizontal one, hence the negation in each call.
 */
#include "win/wingraph/scalepar.h"

#include "indep/convert/dtserv.h"
#include "win/wingraph/rultime.h"

VScaleParameters::VScaleParameters(VGraphDecoration* owner, VMinMax range, const std::string& caption,
                                   bool minorTicks, bool rangeEnds, int kind, int decimals, int onScreen)
    : owner(VXCheckPtr(owner)), range(range), caption(caption), minorTicks(minorTicks), rangeEnds(rangeEnds),
      kind(kind), decimals(decimals), onScreen(onScreen) {
    vAssert(decimals >= 0);
}

// Asking for positions is a programming error except on the discrete kind, which overrides this.
// The assertion must not return, since there is no value to give back.
VRulerDiscreteHandle VScaleParameters::GetDiscreteData() const { vThrowAssert(__FILE__, __LINE__); }

VConstScaleParameters::VConstScaleParameters(VGraphDecoration* owner, VMinMax range, double step,
                                             const std::string& caption, bool minorTicks, bool rangeEnds,
                                             int decimals, int onScreen)
    : VScaleParameters(owner, range, caption, minorTicks, rangeEnds, kConstant, decimals, onScreen), step(step) {}

// The ruler gets the values as they are now; a later SetStep shows only in the next ruler made.
std::unique_ptr<VRulerAbstract> VConstScaleParameters::CreateRuler(const VRulerRequest& r) {
    VRulerConstantSpec spec;
    spec.step = GetStep();
    spec.surface = onScreen;
    return std::make_unique<VRulerConstant>(range, r.labelBox, r.pixels, r.font, !r.horizontal, spec, decimals);
}

VDiscScaleParameters::VDiscScaleParameters(VGraphDecoration* owner, VMinMax range, const VRulerDiscreteHandle& data,
                                           const std::string& caption, bool minorTicks, bool rangeEnds, int decimals,
                                           int onScreen)
    : VScaleParameters(owner, range, caption, minorTicks, rangeEnds, kDiscrete, decimals, onScreen), data(data) {}

std::unique_ptr<VRulerAbstract> VDiscScaleParameters::CreateRuler(const VRulerRequest& r) {
    return std::make_unique<VRulerDiscrete>(range, r.labelBox, r.pixels, r.font, !r.horizontal, GetDiscreteData(),
                                            decimals, onScreen);
}

// The base range receives the same interval in GPS seconds, without the leap second and offset
// shift that the ruler applies for itself.
VTimeScaleParameters::VTimeScaleParameters(VGraphDecoration* owner, const GPSINTERVAL& interval, double step,
                                           const std::string& caption, bool minorTicks, bool rangeEnds,
                                           int decimals, int onScreen)
    : VScaleParameters(owner,
                       VMinMax(static_cast<double>(interval.begin.GetSeconds()),
                               static_cast<double>(interval.end.GetSeconds())),
                       caption, minorTicks, rangeEnds, kTime, decimals, onScreen),
      step(step), interval(interval) {}

std::unique_ptr<VRulerAbstract> VTimeScaleParameters::CreateRuler(const VRulerRequest& r) {
    VRulerTimeSpec spec;
    spec.server = &VDateTimeServer::Instance();
    // The time ruler calls this after a change of the time settings and asserts that it is set, so
    // a request for a time axis has to carry a relayout function.
    spec.owner = r.relayout;
    spec.surface = onScreen;
    spec.step = GetStep();
    // Only the time kind passes rangeEnds into its ruler, where it turns on labels for ends that
    // fall between ticks.
    spec.edgeLabels = rangeEnds;
    return std::make_unique<VRulerTime>(GetInterval(), r.labelBox, r.pixels, r.font, !r.horizontal, spec);
}
