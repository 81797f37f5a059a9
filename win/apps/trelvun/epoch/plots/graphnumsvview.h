#pragma once
// The number-of-satellites plot: one bar for each stretch of time in which
// the count of usable satellites above the mask stays the same, coloured by
// how the count compares with four; the axis grows with the largest count.

#include <vector>

#include "win/apps/trelvun/epoch/plots/epochdecoration.h"

class VEpochGraphNumSVView : public VEpochGraphDecoration {
public:
    VEpochGraphNumSVView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                         VEpochDocument& document, int onScreen);
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kCount; }
    int GetViewKind() const override { return 163; }
    void DrawData(VGraphAreaAbstract& area) override;
    int GetCountTop() const { return countTop_; }

protected:
    void UpdateKind() override;

private:
    // The bars (all three lists, or none) and the largest count.
    int CountSatellites(TDPointArray* starts, TDPointArray* ends, std::vector<int>* counts) const;
    void AdjustCountAxis();

    int countTop_ = -1;
};
