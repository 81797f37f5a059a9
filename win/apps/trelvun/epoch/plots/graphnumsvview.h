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
    // The bars of one count.
    struct Bars {
        int count = 0;
        TDPointArray starts, ends;
    };
    // The bars by count and the largest count, read at the first paint after a change.
    void ReadBars();
    void AdjustCountAxis();

    int countTop_ = -1;
    std::vector<Bars> bars_;
    int largest_ = 0;
    int barsReadAt_ = -1;
};
