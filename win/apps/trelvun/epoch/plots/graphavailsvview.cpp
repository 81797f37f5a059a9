/*
 * Gives each usable satellite that reaches the mask a row on the vertical axis and draws its
 * visible periods as bars on that row. UpdateKind fixes the rows and the axis, ReadBars fits the
 * bars to those rows and DrawData paints them, so the rows must exist before a paint. The bars are
 * kept between paints and read again only when stale.
 */
#include "win/apps/trelvun/epoch/plots/graphavailsvview.h"

#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/apps/trelvun/epoch/pressat.h"
#include "win/apps/trelvun/epoch/risesat.h"

VEpochGraphAvailSVView::VEpochGraphAvailSVView(owl::TDocument& projectDocument, owl::TWindow* parent,
                                               VEpochProjectAbstract& project, VEpochDocument& document, int onScreen)
    : VEpochGraphDecoration(projectDocument, parent, project, document, onScreen,
                            lpszPlotText(kPlotTextVisibleTitle)) {}

void VEpochGraphAvailSVView::UpdateKind() {
    const VSkyvaneParameters p = GetComputationParameters();
    UpdateTimeScale(p);
    // Rows carry satellite labels from the start, not only after a first paint.
    const VSatelliteSet usable = GetUsableSatellites(p);
    const VPresentSatellite present(GetEpochIterator().release(), &usable, p.elevationMask, true);
    rowData_.data = VRulerDiscreteHandle(new VRulerDiscreteItems);
    // Rows are 100 apart, centred at 50, 150, 250; after three rows y is 350, so the range ends at
    // 300, half a row beyond the last centre.
    double y = 50;
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        if (!present.GetSet().Contains(slot)) continue;
        rowData_.data->push_back(VRulerDiscreteData(y, slot, 1));
        y += 100;
    }
    // With no rows the axis keeps its previous range and list.
    if (rowData_.data->empty()) return;
    rowData_.range = VMinMax(0, y - 50);
    vScale_->SetRangeAndData(rowData_.range, rowData_.data);
}

void VEpochGraphAvailSVView::DrawData(VGraphAreaAbstract& area) {
    if (rowData_.data->empty()) return;
    ReadBars();
    for (const Bars& bars : bars_) Draw(area, bars.starts, bars.ends, bars.slot);
}

void VEpochGraphAvailSVView::ReadBars() {
    if (!IsStale(barsReadAt_)) return;
    const VSkyvaneParameters p = GetComputationParameters();
    TDPointArray starts, ends;
    std::vector<uint8_t> slots;
    // The obstructions' setting is passed here but not when the rows are chosen, so a satellite
    // can have a row and no bars.
    VRiseSetSatellite bars(GetEpochIterator().release(), kHalfHeight, p.elevationMask, true, GetShowObstructions());
    bars.GetBars(&starts, &ends, &slots, *rowData_.data.Get());
    bars_.clear();
    for (const VRulerDiscreteData& row : *rowData_.data.Get()) {
        Bars rowBars{static_cast<uint8_t>(row.GetValue()), {}, {}};
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == rowBars.slot) rowBars.starts.push_back(starts[i]), rowBars.ends.push_back(ends[i]);
        if (!rowBars.starts.empty()) bars_.push_back(std::move(rowBars));
    }
    barsReadAt_ = CurrentReading();
}
