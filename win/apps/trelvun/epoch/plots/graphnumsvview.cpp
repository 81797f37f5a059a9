/*
 * Draws a bar for each stretch of constant satellite count, grouped by count because the count is
 * also the series passed to Draw. UpdateKind and DrawData both go through AdjustCountAxis, which
 * calls ReadBars first, so the largest count is current before the axis is fitted.
 */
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
    for (const Bars& bars : bars_) Draw(area, bars.starts, bars.ends, static_cast<uint8_t>(bars.count));
}

void VEpochGraphNumSVView::ReadBars() {
    if (!IsStale(barsReadAt_)) return;
    const VSkyvaneParameters p = GetComputationParameters();
    const VSatelliteSet usable = GetUsableSatellites(p);
    VNumberSatellite counter(GetEpochIterator().release(), true, GetShowObstructions());
    TDPointArray starts, ends;
    std::vector<int> counts;
    largest_ = counter.CountPerEpoch(&starts, &ends, &counts, p.elevationMask, &usable);
    bars_.clear();
    // Counts that do not occur get no entry; a count of 0 is kept like the others.
    for (int c = 0; c <= 61; ++c) {
        Bars bars{c, {}, {}};
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] == c) bars.starts.push_back(starts[i]), bars.ends.push_back(ends[i]);
        if (!bars.starts.empty()) bars_.push_back(std::move(bars));
    }
    barsReadAt_ = CurrentReading();
}

void VEpochGraphNumSVView::AdjustCountAxis() {
    ReadBars();
    const int m = largest_;
    // A top less than 4 above the count stays, which spares the axis small jumps: at top 14 a
    // count of 11 changes nothing, while 10 gives 12.
    if (m < countTop_ && countTop_ - m < 4) return;
    // The next even number above the count, at least 8: 7 gives 8, 8 gives 10.
    const int top = 2 * (std::max(m, 6) / 2 + 1);
    if (top == countTop_) return;
    countTop_ = top;
    vScale_->SetRange(VMinMax(0, top));
}
