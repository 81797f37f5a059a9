#pragma once
// The DOP plot: GDOP, PDOP, HDOP, VDOP and TDOP over the time span, with or
// without the obstructions, each curve switched on and off by commands 150
// to 154 in every DOP plot at once.

#include <array>

#include "win/apps/trelvun/epoch/plots/epochdecoration.h"

class VEpochGraphDopView : public VEpochGraphDecoration {
public:
    VEpochGraphDopView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                       VEpochDocument& document, int onScreen);
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kDop; }
    int GetViewKind() const override { return 161; }
    unsigned GetSpeedMenu() const override;
    void DrawData(VGraphAreaAbstract& area) override;
    bool Find(owl::TEventInfo& info) override;

    // The curves shown (0 GDOP, 1 PDOP, 2 HDOP, 3 VDOP, 4 TDOP); the same
    // for every DOP plot, the printouts too.
    static bool IsCurveShown(int curve);
    static void ShowCurve(int curve, bool shown);
    // Switches a curve in every DOP plot and repaints this one.
    void ToggleCurve(int curve);

protected:
    bool ToldMaskChanges() const override { return false; }
    void UpdateKind() override;

private:
    struct Curve {
        TDPointArray starts, ends;
    };
    // All five curves, read at the first paint after a change.
    const std::array<Curve, 5>& Curves();

    double yAxisMax_ = -1;
    std::array<Curve, 5> curves_;
    int curvesReadAt_ = -1;
};
