/*
 * Fills a plot view with its decorations in one pass: Build creates the graph area for the plot
 * kind, then the captions, then the legend and scales the kind needs, and last links the scales to
 * the area. Every decoration is handed over through Adopt, and the pointers that come back are
 * kept in the view's members, so the factory itself holds only fonts. The order matters, because
 * scale parameters are given the area pointer and AttachScales reads the scale members.
 * Decorations that ask for the same font slot share one font manager.
 */
#include "win/apps/trelvun/epoch/plots/epochfactory.h"

#include "indep/except/vxbase.h"
#include "win/winext/verinfo/verinfo.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/epochdcm.h"
#include "win/apps/trelvun/epoch/plots/graphavailsvview.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"

namespace {

constexpr const char* kProgramVersion = "4.21";

// " (Build n)" from the program's version record; nothing when it has no build number.
std::string buildSuffix() {
    std::string build;
    // The empty string lets Build append the suffix without a test of its own.
    if (!ProgramVersion()->GetBuildNumber(build)) return "";
    // No space is put between the word and the number, so the text has to bring its own.
    return std::string(" (") + lpszPlotText(kPlotTextBuild) + build + ")";
}

VEpochPlotTextId curveText(int curve) {
    // The position is the curve number: 0 is GDOP and 4 is TDOP. The index isn't checked, so
    // callers must stay within 0 to 4, as the loop in Build does.
    constexpr VEpochPlotTextId texts[] = {kPlotTextGdop, kPlotTextPdop, kPlotTextHdop, kPlotTextVdop, kPlotTextTdop};
    return texts[curve];
}

}  // namespace

// The base takes the view as its host by pointer; the reference kept beside it has the epoch type,
// which TimeFormatChanged needs to reach UpdateFileCaption. The view must therefore outlive the
// scale.
VEpochDecorationHScale::VEpochDecorationHScale(VEpochGraphDecoration& owningView, const VGraphDCManagerPtr& dcManager,
                                               const VGraphFontPtr& labelFont, const VGraphFontPtr& captionFont,
                                               std::unique_ptr<VScaleParameters> params)
    : VGraphDecorationHScale(&owningView, dcManager, labelFont, captionFont, std::move(params), false, 1),
      owningView_(owningView) {}

VGraphFontPtr VEpochGraphFactory::GetFont(int slot) {
    // Checked before the slot is used as an index, since fonts_ has five entries.
    if (slot < 0 || slot > 4) vThrowAssert(__FILE__, __LINE__);
    if (fonts_[slot].Get() == nullptr) {
        // All sizes open, weight 0 (a caption makes it bold); the face is Arial for every user.
        fonts_[slot] = VGraphFontPtr(new VGraphFontManager);
        fonts_[slot]->SetFaceName("Arial");
    }
    return fonts_[slot];
}

void VEpochGraphFactory::Build(VEpochGraphDecoration& view, VEpochPlotKind kind) {
    const VGraphDCManagerPtr& plain = view.GetDCManager();
    // Captures by reference, which is fine because it is called only while Build runs. The
    // returned pointer refers to a caption the view has already adopted.
    auto caption = [&](int font, const std::string& text, unsigned align) {
        return view.Adopt(std::make_unique<VGraphDecorationHCaption>(&view, plain, GetFont(font), text, align,
                                                                     onScreen_, false));
    };
    // The manager is a parameter so that a legend can use the same one as its graph area: the DOP
    // manager for the DOP plot, the sky plot manager for both sky plots.
    auto legend = [&](const VGraphDCManagerPtr& manager) {
        return view.Adopt(std::make_unique<VGraphDecorationLineLegBox>(&view, manager, GetFont(2), onScreen_, true));
    };
    // Only the area is made here. Legends and scales wait for the second switch, because the scale
    // parameters need the finished area.
    switch (kind) {
    case VEpochPlotKind::kDop: view.graphArea_ = view.Adopt(std::make_unique<VGraphAreaLinePlot>(&view, vDopManager(), true)); break;
    case VEpochPlotKind::kRectangular:
        view.graphArea_ = view.Adopt(std::make_unique<VGraphAreaLinePlot>(&view, vSkyPlotManager(), true));
        break;
    case VEpochPlotKind::kPolar:
        view.graphArea_ = view.Adopt(std::make_unique<VGraphAreaPolarPlot>(&view, vSkyPlotManager(), false, onScreen_));
        break;
    case VEpochPlotKind::kCount:
        view.graphArea_ = view.Adopt(std::make_unique<VGraphAreaHorizBarChart>(&view, vTotalManager(), true));
        break;
    case VEpochPlotKind::kVisible:
        view.graphArea_ = view.Adopt(std::make_unique<VGraphAreaHorizBarChart>(&view, vVisibilityManager(), true));
        break;
    }
    // A kind that matches no case leaves the member as it was; when that is null, the view gets no
    // captions or scales either.
    if (view.graphArea_ == nullptr) return;
    const bool sky = kind == VEpochPlotKind::kRectangular || kind == VEpochPlotKind::kPolar;
    view.titleCaption_ = caption(0, view.GetCaption(), owl::TA_CENTER);
    view.programCaption_ = caption(1, sProgramName() + " " + kProgramVersion + buildSuffix(), owl::TA_LEFT);
    view.fileCaption_ = caption(1, "", owl::TA_RIGHT);
    // Only the two sky plots need the time as text; the other three kinds show it on a time scale.
    if (sky) view.timeCaption_ = caption(1, "", owl::TA_CENTER);
    view.coordCaption_ = caption(1, "", owl::TA_CENTER);
    view.siteCaption_ = caption(1, lpszPlotText(kPlotTextSitePlaceholder), owl::TA_LEFT);
    view.maskCaption_ = caption(1, lpszPlotText(kPlotTextMaskPlaceholder), owl::TA_RIGHT);
    VGraphAreaAbstract* area = view.graphArea_;
    switch (kind) {
    case VEpochPlotKind::kDop: {
        view.legendBox_ = legend(vDopManager());
        auto items = std::make_unique<VLegendBoxItems>();
        // The loop number picks the text and is also stored in the item, so item 1 reads PDOP and
        // carries the number 1. Reordering the texts in curveText would relabel the curves.
        for (uint8_t curve = 0; curve < 5; ++curve) items->push_back({true, lpszPlotText(curveText(curve)), curve});
        view.legendBox_->SetItems(std::move(items));
        view.vScale_ = MakeVScale(view, std::make_unique<VConstScaleParameters>(area, VMinMax(0, 10), 0,
                                                                                lpszPlotText(kPlotTextDopAxis), true,
                                                                                false, 0, onScreen_));
        view.hScale_ = MakeTimeScale(view);
        break;
    }
    case VEpochPlotKind::kRectangular:
        view.legendBox_ = legend(vSkyPlotManager());
        view.legendBox_->SetItems(std::make_unique<VLegendBoxItems>());  // filled by the view
        view.vScale_ = MakeVScale(view, std::make_unique<VConstScaleParameters>(area, VMinMax(0, 90), 15,
                                                                                lpszPlotText(kPlotTextElevationAxis),
                                                                                false, false, 0, onScreen_));
        // The one horizontal scale that shows no time. Azimuth gets the full circle of 0 to 360
        // and elevation above 0 to 90, both set without looking at the epochs.
        view.hScale_ = MakeHScale(view, std::make_unique<VConstScaleParameters>(area, VMinMax(0, 360), 45,
                                                                                lpszPlotText(kPlotTextAzimuthAxis),
                                                                                false, false, 0, onScreen_));
        break;
    // A polar plot gets a legend but no scales.
    case VEpochPlotKind::kPolar:
        view.legendBox_ = legend(vSkyPlotManager());
        view.legendBox_->SetItems(std::make_unique<VLegendBoxItems>());  // filled by the view
        break;
    case VEpochPlotKind::kCount:
        view.vScale_ = MakeVScale(view, std::make_unique<VConstScaleParameters>(area, VMinMax(0, 12), 2,
                                                                                lpszPlotText(kPlotTextCountAxis), true,
                                                                                false, 0, onScreen_));
        view.hScale_ = MakeTimeScale(view);
        break;
    case VEpochPlotKind::kVisible: {
        // The row data lives in this view class only, so a view of another type built as kVisible
        // stops at the assertion.
        auto* visible = dynamic_cast<VEpochGraphAvailSVView*>(&view);
        if (visible == nullptr) vThrowAssert(__FILE__, __LINE__);
        VUpdateData& rows = visible->GetRowData();
        // The empty item list has to exist before the scale is made, because the scale parameters
        // below are given this handle.
        rows.data = VRulerDiscreteHandle(new VRulerDiscreteItems);
        // The last argument replaces the default label font 3 with slot 4, as the labels on this
        // axis are satellite names.
        view.vScale_ = MakeVScale(view,
                                  std::make_unique<VDiscScaleParameters>(area, rows.range, rows.data,
                                                                         lpszPlotText(kPlotTextSatelliteAxis), false,
                                                                         false, 0, onScreen_),
                                  4);
        view.hScale_ = MakeTimeScale(view);
        break;
    }
    }
    // Comes last, when both scale members have their final values for this kind.
    AttachScales(view);
}

// Doesn't go through MakeHScale, because the epoch scale type is needed to keep the file caption
// in step with the time format. The span is the one the parameters hold at this moment.
VGraphDecorationHScale* VEpochGraphFactory::MakeTimeScale(VEpochGraphDecoration& view) {
    const VSkyvaneParameters p = view.GetComputationParameters();
    auto scale = std::make_unique<VEpochDecorationHScale>(
        view, view.GetDCManager(), GetFont(3), GetFont(2),
        std::make_unique<VTimeScaleParameters>(view.graphArea_, GPSINTERVAL(p.begin, p.end), 0, "", true, true, 0,
                                               onScreen_));
    // Has to be set before the move below, which leaves the local pointer empty.
    scale->SetTransparent();
    return view.Adopt(std::move(scale));
}

VGraphDecorationHScale* VEpochGraphFactory::MakeHScale(VEpochGraphDecoration& view,
                                                       std::unique_ptr<VScaleParameters> params) {
    auto scale = std::make_unique<VGraphDecorationHScale>(&view, view.GetDCManager(), GetFont(3), GetFont(2),
                                                          std::move(params), false, 1);
    scale->SetTransparent();
    return view.Adopt(std::move(scale));
}

VGraphDecorationVScale* VEpochGraphFactory::MakeVScale(VEpochGraphDecoration& view,
                                                       std::unique_ptr<VScaleParameters> params, int labelFont) {
    auto scale = std::make_unique<VGraphDecorationVScale>(&view, view.GetDCManager(), GetFont(labelFont), GetFont(2),
                                                          std::move(params), false, 1);
    scale->SetTransparent();
    return view.Adopt(std::move(scale));
}

// Links whichever scales exist. An area that is not a VGraphAreaCoord, or no area at all, makes
// the cast give null and nothing is linked.
void VEpochGraphFactory::AttachScales(VEpochGraphDecoration& view) {
    auto* coord = dynamic_cast<VGraphAreaCoord*>(view.graphArea_);
    if (coord == nullptr) return;
    if (view.hScale_) coord->SetHScale(view.hScale_);
    if (view.vScale_) coord->SetVScale(view.vScale_);
}
