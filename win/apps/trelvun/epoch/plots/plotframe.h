#pragma once
// The MDI child that holds one epoch plot. The plot gives it its kind's
// caption, icon and its view's menu (which joins the main frame's while the
// plot is active); the main window cannot be made so small that the plot gets less
// than 180 x 200 pixels.

#include <string>

#include "platform/ui/mdi.h"
#include "win/apps/trelvun/epoch/plots/epochdecoration.h"

class wxBitmap;

class VGraphicViewMDIChild : public owl::TMDIChild {
public:
    static constexpr owl::TSize kMinimumSize{180, 200};

    using owl::TMDIChild::TMDIChild;
    void SetupWindow() override;
    // The kind's caption (the plot's title without suffix) and icon.
    void ShowKind(VEpochPlotKind kind, const std::string& caption);
    // The icon shown, 0 before ShowKind.
    int GetIconId() const { return iconId_; }

private:
    int iconId_ = 0;
};

// The icon of a plot kind (1012 to 1016) and its picture, 16 x 16.
int iPlotIconId(VEpochPlotKind kind);
wxBitmap PlotIcon(int iconId);
// The frame menu of a plot kind (103 to 106).
unsigned uPlotFrameMenuId(VEpochPlotKind kind);
