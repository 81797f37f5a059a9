/*
 * Draws the five DOP curves as polylines and lets commands switch each one on or off. The switches
 * are one array shared by all DOP views, on the screen or in print, while each view keeps its own
 * curve points. Curves() reads the points when they are stale, for hidden curves too, and DrawData
 * picks the shown ones at paint time. The legend follows the switches in UpdateKind, so it has to
 * run after a switch changes.
 */
#include "win/apps/trelvun/epoch/plots/graphdopview.h"

#include <algorithm>
#include <array>

#include "platform/ui/commandenabler.h"
#include "win/apps/trelvun/epoch/dopepoch.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"

namespace {

std::array<bool, 5> curveShown{true, true, true, true, true};

// The handler keeps only the curve's index; the view comes in with each call, which lets one table
// serve all DOP views.
owl::TResponseEntry curveSwitch(int curve) {
    return {owl::WM_COMMAND, kCurveCommands[curve], 0, false,
            [curve](owl::TEventHandler& h, owl::TParam1, owl::TParam2) -> owl::TResult {
                dynamic_cast<VEpochGraphDopView&>(h).ToggleCurve(curve);
                return 0;
            }};
}

owl::TResponseEntry curveCheck(int curve) {
    return {owl::WM_COMMAND_ENABLE, kCurveCommands[curve], 0, false,
            [curve](owl::TEventHandler&, owl::TParam1, owl::TParam2 p2) -> owl::TResult {
                // The enable request carries its TCommandEnabler as a pointer in the second
                // parameter.
                auto& ce = *reinterpret_cast<owl::TCommandEnabler*>(p2);
                ce.Enable(true);
                ce.SetCheck(VEpochGraphDopView::IsCurveShown(curve) ? owl::TCommandEnabler::Checked
                                                                    : owl::TCommandEnabler::Unchecked);
                return 0;
            }};
}

}  // namespace

VEpochGraphDopView::VEpochGraphDopView(owl::TDocument& projectDocument, owl::TWindow* parent,
                                       VEpochProjectAbstract& project, VEpochDocument& document, int onScreen)
    : VEpochGraphDecoration(projectDocument, parent, project, document, onScreen, lpszPlotText(kPlotTextDopTitle)) {}

// at() throws std::out_of_range for a curve outside 0 to 4.
bool VEpochGraphDopView::IsCurveShown(int curve) { return curveShown.at(static_cast<size_t>(curve)); }

void VEpochGraphDopView::ShowCurve(int curve, bool shown) { curveShown.at(static_cast<size_t>(curve)) = shown; }

unsigned VEpochGraphDopView::GetSpeedMenu() const { return IDM_DOPSPEED; }

bool VEpochGraphDopView::Find(owl::TEventInfo& info) {
    // The curve switches, checked while their curve is shown.
    static const owl::TResponseTable curves{curveSwitch(0), curveCheck(0), curveSwitch(1), curveCheck(1),
                                            curveSwitch(2), curveCheck(2), curveSwitch(3), curveCheck(3),
                                            curveSwitch(4), curveCheck(4)};
    return curves.Find(*this, info) || VEpochGraphDecoration::Find(info);
}

void VEpochGraphDopView::ToggleCurve(int curve) {
    ShowCurve(curve, !IsCurveShown(curve));
    Refresh();
}

void VEpochGraphDopView::UpdateKind() {
    UpdateTimeScale(GetComputationParameters());
    // The top is at least 1, so a project value of 0 still gives a range with some height.
    // yAxisMax_ starts at -1, which no top can equal, so the first call sets the range.
    const double top = std::max(project_.GetDopPlotTop(), 1);
    if (top != yAxisMax_) {
        vScale_->SetRange(VMinMax(0, top));
        yAxisMax_ = top;
    }
    for (uint8_t curve = 0; curve < 5; ++curve) legendBox_->ShowItem(curve, IsCurveShown(curve));
}

const std::array<VEpochGraphDopView::Curve, 5>& VEpochGraphDopView::Curves() {
    if (!IsStale(curvesReadAt_)) return curves_;
    VDOPEpoch reader(GetEpochIterator().release(), true, GetShowObstructions());
    for (uint8_t curve = 0; curve < 5; ++curve) {
        curves_[curve] = Curve{};
        reader.GetSeries(&curves_[curve].starts, &curves_[curve].ends, curve);
    }
    // Noted last: if the reading throws, the curves stay stale and are read again.
    curvesReadAt_ = CurrentReading();
    return curves_;
}

void VEpochGraphDopView::DrawData(VGraphAreaAbstract& area) {
    const std::array<Curve, 5>& curves = Curves();
    for (uint8_t curve = 0; curve < 5; ++curve)
        if (IsCurveShown(curve)) DrawLines(area, curves[curve].starts, curves[curve].ends, curve);
}
