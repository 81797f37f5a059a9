#pragma once
// The visible-satellites plot: one row for each usable satellite that
// reaches the mask, named on the vertical axis, with a bar for each period
// in which it is at or above the mask (and not obstructed, when
// obstructions count).

#include <vector>

#include "win/apps/trelvun/epoch/plots/epochdecoration.h"
#include "win/wingraph/ruler.h"

// The rows of the vertical axis: its range and the shared list of rows.
struct VUpdateData {
    VMinMax range{0, 0};
    VRulerDiscreteHandle data;
};

class VEpochGraphAvailSVView : public VEpochGraphDecoration {
public:
    VEpochGraphAvailSVView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                           VEpochDocument& document, int onScreen);
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kVisible; }
    int GetViewKind() const override { return 164; }
    void DrawData(VGraphAreaAbstract& area) override;
    VUpdateData& GetRowData() { return rowData_; }

protected:
    void UpdateKind() override;

private:
    static constexpr double kHalfHeight = 40.0;
    // The bars of one satellite.
    struct Bars {
        uint8_t slot = 0;
        TDPointArray starts, ends;
    };
    // The bars by row, read at the first paint after a change.
    void ReadBars();

    VUpdateData rowData_;
    std::vector<Bars> bars_;
    int barsReadAt_ = -1;
};
