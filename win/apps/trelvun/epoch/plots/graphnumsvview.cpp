#include "win/apps/trelvun/epoch/plots/graphnumsvview.h"

#include <algorithm>

#include "win/apps/trelvun/epoch/numsat.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"

VEpochGraphNumSVView::VEpochGraphNumSVView(owl::TDocument& projectDocument, owl::TWindow* parent,
                                           VEpochProjectAbstract& project, VEpochDocument& document, int onScreen)
    : VEpochGraphDecoration(projectDocument, parent, project, document, onScreen, lpszPlotText(kPlotTextCountTitle)) {}

void VEpochGraphNumSVView::UpdateKind() {
    UpdateTimeScale(GetComputationParameters());
    AdjustCountAxis();
}

void VEpochGraphNumSVView::DrawData(VGraphAreaAbstract& area) {
    AdjustCountAxis();
    TDPointArray starts, ends;
    std::vector<int> counts;
    CountSatellites(&starts, &ends, &counts);
    for (int c = 0; c <= 61; ++c) {
        TDPointArray s, e;
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] == c) s.push_back(starts[i]), e.push_back(ends[i]);
        if (!s.empty()) Draw(area, s, e, static_cast<uint8_t>(c));
    }
}

int VEpochGraphNumSVView::CountSatellites(TDPointArray* starts, TDPointArray* ends, std::vector<int>* counts) const {
    const VSkyvaneParameters p = GetComputationParameters();
    const VSatelliteSet usable = GetUsableSatellites(p);
    VNumberSatellite counter(GetEpochIterator().release(), true, GetShowObstructions());
    return counter.CountPerEpoch(starts, ends, counts, p.elevationMask, &usable);
}

void VEpochGraphNumSVView::AdjustCountAxis() {
    const int m = CountSatellites(nullptr, nullptr, nullptr);
    if (m < countTop_ && countTop_ - m < 4) return;
    const int top = 2 * (std::max(m, 6) / 2 + 1);
    if (top == countTop_) return;
    countTop_ = top;
    vScale_->SetRange(VMinMax(0, top));
}
