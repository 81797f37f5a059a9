// The five epoch plots: what each adds to the common tree and how it draws
// its data.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "indep/except/vxbase.h"
#include "platform/ui/dcdraw.h"
#include "win/apps/trelvun/epoch/azelsat.h"
#include "win/apps/trelvun/epoch/dopepoch.h"
#include "win/apps/trelvun/epoch/numsat.h"
#include "win/apps/trelvun/epoch/plots/epochdcm.h"
#include "win/apps/trelvun/epoch/plots/epochplot.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/apps/trelvun/epoch/pressat.h"
#include "win/apps/trelvun/epoch/risesat.h"

namespace {

constexpr owl::TColor kObstructionColour{0, 0, 128};

// The order GDOP, PDOP, HDOP, VDOP, TDOP defines the curve numbers 0 to 4 used throughout the DOP
// plot and has to agree with kCurveCommands. The index is not checked, so callers must stay in
// that range.
VEpochPlotTextId curveText(int curve) {
    constexpr VEpochPlotTextId texts[] = {kPlotTextGdop, kPlotTextPdop, kPlotTextHdop, kPlotTextVdop, kPlotTextTdop};
    return texts[curve];
}

// Draws a closed outline with hatching, in pixels. Pen and brush are both put back at the end, so
// that later drawing on the same DC does not inherit them.
void fillOutline(owl::TDC& dc, const std::vector<owl::TPoint>& points) {
    dc.SelectObject(owl::TPen(kObstructionColour, 1, owl::PS_SOLID));
    owl::SelectHatchBrush(dc, kObstructionColour, owl::HS_BDIAGONAL);
    dc.Polygon(points.data(), static_cast<int>(points.size()));
    dc.RestoreBrush();
    dc.RestorePen();
}

// --- DOP ---

class VDopPlot : public VEpochPlot {
public:
    VDopPlot(VEpochProjectAbstract& p, VEpochDocument& d, int onScreen)
        : VEpochPlot(p, d, onScreen, lpszPlotText(kPlotTextDopTitle)) {}
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kDop; }
    int GetViewKind() const override { return 161; }

protected:
    // Goes with DrawKind, which hands its reader no elevation mask, while the other four plots
    // pass p.elevationMask to theirs.
    bool ToldMaskChanges() const override { return false; }
    VGraphAreaAbstract* MakeArea(VGraphHost& host) override {
        return host.Adopt(std::make_unique<VGraphAreaLinePlot>(&host, vDopManager(), true));
    }
    void MakeDecorations(VGraphHost& host) override {
        legend_ = host.Adopt(std::make_unique<VGraphDecorationLineLegBox>(&host, vDopManager(), Font(2), onScreen_, true));
        auto items = std::make_unique<VLegendBoxItems>();
        // Items are added in curve order, so an item's position equals its curve number;
        // RefreshKind relies on this when it calls ShowItem(curve, ...).
        for (uint8_t curve = 0; curve < 5; ++curve) items->push_back({true, lpszPlotText(curveText(curve)), curve});
        legend_->SetItems(std::move(items));
        hScale_ = MakeTimeScale(host);
        // The range 0 to 10 is only a starting value. The first RefreshKind replaces it with the
        // project's top.
        vScale_ = MakeVScale(host, std::make_unique<VConstScaleParameters>(
                                       area_, VMinMax(0, 10), 0, lpszPlotText(kPlotTextDopAxis), true, false, 0, onScreen_));
        AttachScales();
    }
    void RefreshKind() override {
        UpdateTimeScale(project_.GetComputationParameters());
        // The top is held at 1 or more, so a setting of 0 gives an axis from 0 to 1 and not an
        // empty range.
        const double top = std::max(project_.GetDopPlotTop(), 1);
        // The range is set again only when the top has changed. As the top is at least 1, the
        // initial axisTop_ of -1 makes the first refresh set it in any case.
        if (top != axisTop_) {
            vScale_->SetRange(VMinMax(0, top));
            axisTop_ = top;
        }
        for (uint8_t curve = 0; curve < 5; ++curve) legend_->ShowItem(curve, IsCurveShown(curve));
    }
    void DrawKind(VGraphAreaAbstract& area) override {
        // One reader serves all the curves of a paint. The iterator is released to it together
        // with the flag true; where an iterator stays with the caller, as in VSkyPlot::DrawKind,
        // get() goes with false.
        VDOPEpoch reader(Epochs().release(), true, GetShowObstructions());
        for (uint8_t curve = 0; curve < 5; ++curve) {
            // A hidden curve is skipped before its series is computed, so it costs nothing but
            // this test.
            if (!IsCurveShown(curve)) continue;
            TDPointArray starts, ends;
            reader.GetSeries(&starts, &ends, curve);
            DrawLines(area, starts, ends, curve);
        }
    }

private:
    double axisTop_ = -1;
};

// --- number of satellites ---

class VCountPlot : public VEpochPlot {
public:
    VCountPlot(VEpochProjectAbstract& p, VEpochDocument& d, int onScreen)
        : VEpochPlot(p, d, onScreen, lpszPlotText(kPlotTextCountTitle)) {}
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kCount; }
    int GetViewKind() const override { return 163; }
    int GetCountTop() const { return countTop_; }

protected:
    VGraphAreaAbstract* MakeArea(VGraphHost& host) override {
        return host.Adopt(std::make_unique<VGraphAreaHorizBarChart>(&host, vTotalManager(), true));
    }
    void MakeDecorations(VGraphHost& host) override {
        hScale_ = MakeTimeScale(host);
        vScale_ = MakeVScale(host, std::make_unique<VConstScaleParameters>(area_, VMinMax(0, 12), 2,
                                                                           lpszPlotText(kPlotTextCountAxis), true,
                                                                           false, 0, onScreen_));
        AttachScales();
    }
    void RefreshKind() override {
        UpdateTimeScale(project_.GetComputationParameters());
        AdjustCountAxis();
    }
    void DrawKind(VGraphAreaAbstract& area) override {
        // The axis is checked again at paint time, before any bar is drawn, because the bars are
        // placed by the scale and a later change of range would not fit them.
        AdjustCountAxis();
        TDPointArray starts, ends;
        std::vector<int> counts;
        Count(&starts, &ends, &counts);
        // Bars are gathered by their satellite count and drawn with one call per count, the count
        // itself being passed as the number. Zero has its own group; counts without bars make no
        // call. The three arrays run in parallel, so index i is the same stretch in each.
        for (int c = 0; c <= 61; ++c) {
            TDPointArray s, e;
            for (size_t i = 0; i < counts.size(); ++i)
                if (counts[i] == c) s.push_back(starts[i]), e.push_back(ends[i]);
            if (!s.empty()) Draw(area, s, e, static_cast<uint8_t>(c));
        }
    }

private:
    // Runs through the epochs afresh on each call, with the mask, the usable satellites and the
    // obstruction switch as they stand now. AdjustCountAxis passes null for the arrays as it needs
    // only the returned number.
    int Count(TDPointArray* starts, TDPointArray* ends, std::vector<int>* counts) {
        const VSkyvaneParameters p = project_.GetComputationParameters();
        const VSatelliteSet usable = GetUsableSatellites(p);
        VNumberSatellite counter(Epochs().release(), true, GetShowObstructions());
        return counter.CountPerEpoch(starts, ends, counts, p.elevationMask, &usable);
    }
    // Fits the top of the axis to the number Count returns, with some slack so that small changes
    // do not move the axis.
    void AdjustCountAxis() {
        const int m = Count(nullptr, nullptr, nullptr);
        // The axis stays while the number is below the top by 1, 2 or 3. With a top of 12, a count
        // of 9 changes nothing, 8 leads to a new top of 10, and 12 itself leads to 14.
        if (m < countTop_ && countTop_ - m < 4) return;
        // The next even number above m, and at least 8: 5 and 7 both give 8, 8 gives 10, 9 gives
        // 10. The integer division does the rounding, so a bar never touches the top.
        const int top = 2 * (std::max(m, 6) / 2 + 1);
        if (top == countTop_) return;
        countTop_ = top;
        vScale_->SetRange(VMinMax(0, top));
    }

    // The top now set on the axis. At -1 the slack test cannot hold for a count of 0 or more, so
    // the first call sets the range.
    int countTop_ = -1;
};

// --- visible satellites ---

class VVisiblePlot : public VEpochPlot {
public:
    VVisiblePlot(VEpochProjectAbstract& p, VEpochDocument& d, int onScreen)
        : VEpochPlot(p, d, onScreen, lpszPlotText(kPlotTextVisibleTitle)) {}
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kVisible; }
    int GetViewKind() const override { return 164; }

protected:
    // Row centres are 100 apart, so 40 to either side leaves a gap of 20 between neighbouring
    // rows.
    static constexpr double kHalfHeight = 40.0;

    VGraphAreaAbstract* MakeArea(VGraphHost& host) override {
        return host.Adopt(std::make_unique<VGraphAreaHorizBarChart>(&host, vVisibilityManager(), true));
    }
    void MakeDecorations(VGraphHost& host) override {
        // An empty list stands in until RefreshKind finds the satellites, so rows_ can be read
        // from the moment the scale exists.
        rows_ = VRulerDiscreteHandle(new VRulerDiscreteItems);
        hScale_ = MakeTimeScale(host);
        vScale_ = MakeVScale(host,
                             std::make_unique<VDiscScaleParameters>(area_, VMinMax(0, 0), rows_,
                                                                    lpszPlotText(kPlotTextSatelliteAxis), false, false,
                                                                    0, onScreen_),
                             4);
        AttachScales();
    }
    void RefreshKind() override {
        const VSkyvaneParameters p = project_.GetComputationParameters();
        UpdateTimeScale(p);
        // Rows carry satellite labels from the start, not only after a first paint.
        const VSatelliteSet usable = GetUsableSatellites(p);
        // The set is read without the obstruction switch, which DrawKind does pass on for the
        // bars. A satellite can therefore have a row and no bar.
        const VPresentSatellite present(Epochs().release(), &usable, p.elevationMask, true);
        rows_ = VRulerDiscreteHandle(new VRulerDiscreteItems);
        // Rows sit at 50, 150, 250 and so on, in slot order and without gaps for absent
        // satellites. After three rows y is 350, and the range passed below is 0 to 300, half a
        // row beyond the last centre.
        double y = 50;
        for (uint8_t slot = 1; slot <= 61; ++slot) {
            if (!present.GetSet().Contains(slot)) continue;
            rows_->push_back(VRulerDiscreteData(y, slot, 1));
            y += 100;
        }
        // With no rows y is still 50 and the range would be 0 to 0, so the scale is left alone.
        if (!rows_->empty()) vScale_->SetRangeAndData(VMinMax(0, y - 50), rows_);
    }
    void DrawKind(VGraphAreaAbstract& area) override {
        const VSkyvaneParameters p = project_.GetComputationParameters();
        // Without rows there is nowhere to place a bar, so the epochs are not read.
        if (rows_->empty()) return;
        TDPointArray starts, ends;
        std::vector<uint8_t> slots;
        VRiseSetSatellite bars(Epochs().release(), kHalfHeight, p.elevationMask, true, GetShowObstructions());
        // The bars are placed by the same rows_ that the scale shows, which keeps each bar level
        // with its label. RefreshKind must have built the rows before this.
        bars.GetBars(&starts, &ends, &slots, *rows_.Get());
        for (const VRulerDiscreteData& row : *rows_.Get()) {
            const auto slot = static_cast<uint8_t>(row.GetValue());
            TDPointArray s, e;
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i] == slot) s.push_back(starts[i]), e.push_back(ends[i]);
            // A row whose satellite has no bar, for instance when obstructions hide it throughout,
            // keeps its label and stays blank.
            if (!s.empty()) Draw(area, s, e, slot);
        }
    }

private:
    VRulerDiscreteHandle rows_;
};

// --- sky plots ---

class VSkyPlot : public VEpochPlot {
public:
    using VEpochPlot::VEpochPlot;

protected:
    bool HasTimeCaption() const override { return true; }
    // Shared by both sky plots and called from their MakeDecorations; it must run before
    // RefreshKind, which fills the legend.
    void MakeLegend(VGraphHost& host) {
        legend_ = host.Adopt(std::make_unique<VGraphDecorationLineLegBox>(&host, vSkyPlotManager(), Font(2), onScreen_, true));
        legend_->SetItems(std::make_unique<VLegendBoxItems>());  // filled by RefreshKind
    }
    void RefreshKind() override { UpdateSatelliteLegend(project_.GetComputationParameters()); }
    // Common path of both sky plots: it finds the satellites present, reads each one's track from
    // the epochs and leaves the drawing to DrawTrack and DrawObstruction of the derived plot. The
    // hatching comes last and so lies over the tracks.
    void DrawKind(VGraphAreaAbstract& area) override {
        const VSkyvaneParameters p = project_.GetComputationParameters();
        const VSatelliteSet usable = GetUsableSatellites(p);
        std::unique_ptr<VEpochIterator> epochs = Epochs();
        // The flag false leaves the iterator with the local unique_ptr, as it is used again for
        // each track below. The iterator is declared before this object and so outlives it.
        const VPresentSatellite present(epochs.get(), &usable, p.elevationMask, false);
        for (uint8_t slot = 1; slot <= 61; ++slot) {
            if (!present.GetSet().Contains(slot)) continue;
            // The search for present satellites and each track read move the shared iterator on,
            // so it has to go back to the first epoch before the next track.
            epochs->Restart();
            TDPointArray starts, ends;
            VAzElSatellite(epochs.get(), false).GetTrack(&starts, &ends, slot, p.elevationMask);
            DrawTrack(area, starts, ends, slot);
        }
        if (!GetShowObstructions()) return;
        const VEpochSite site = document_.SelectSite();
        for (int i = 0; i < site.obstructions.GetCount(); ++i) DrawObstruction(area, site.obstructions.GetPolygon(i));
    }
    virtual void DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                           uint8_t slot) = 0;
    virtual void DrawObstruction(VGraphAreaAbstract& area, const VSkyPolygon& polygon) = 0;
};

// Needs no scales: the area itself turns azimuth and elevation into pixels, and the legend is its
// only decoration.
class VPolarPlot : public VSkyPlot {
public:
    VPolarPlot(VEpochProjectAbstract& p, VEpochDocument& d, int onScreen)
        : VSkyPlot(p, d, onScreen, lpszPlotText(kPlotTextPolarTitle)) {}
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kPolar; }
    int GetViewKind() const override { return 162; }

protected:
    VGraphAreaAbstract* MakeArea(VGraphHost& host) override {
        return host.Adopt(std::make_unique<VGraphAreaPolarPlot>(&host, vSkyPlotManager(), false, onScreen_));
    }
    void MakeDecorations(VGraphHost& host) override { MakeLegend(host); }
    // Each pass is named at its first and its last point.
    void DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                   uint8_t slot) override {
        const std::string name = sSatelliteName(slot);
        bool labelNext = true;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (labelNext) Label(area, static_cast<int>(starts[i].x), static_cast<int>(starts[i].y), name);
            labelNext = false;
            // A segment of no length closes a pass. It gets the name at its point, and the next
            // segment, if there is one, is named as the start of a new pass.
            if (starts[i] == ends[i]) {
                Label(area, static_cast<int>(ends[i].x), static_cast<int>(ends[i].y), name);
                labelNext = true;
            }
        }
        DrawLines(area, starts, ends, slot);
    }
    void DrawObstruction(VGraphAreaAbstract& area, const VSkyPolygon& polygon) override {
        // Unchecked cast, valid because MakeArea gives this plot a VGraphAreaPolarPlot. A change
        // of the area type there has to be followed here.
        auto& polar = static_cast<VGraphAreaPolarPlot&>(area);
        std::vector<owl::TPoint> points;
        // An edge at constant elevation is an arc on this plot, and joining its corners by a
        // straight line would cut inside it. The points added every 5 degrees keep the outline
        // close to the arc.
        for (const auto& [az, el] : SkyOutline(polygon, 5)) points.push_back(polar.PolarToPoint(az, el));
        if (points.size() < 3) return;
        RecordObstruction(points);
        fillOutline(area.GetPaintDC(), points);
    }
};

// Plots azimuth from 0 to 360 across and elevation from 0 to 90 upward. North lies on both side
// edges, so tracks and outlines that cross it need the splitting and shifting done below.
class VRectPlot : public VSkyPlot {
public:
    VRectPlot(VEpochProjectAbstract& p, VEpochDocument& d, int onScreen)
        : VSkyPlot(p, d, onScreen, lpszPlotText(kPlotTextRectTitle)) {}
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kRectangular; }
    int GetViewKind() const override { return 165; }

protected:
    VGraphAreaAbstract* MakeArea(VGraphHost& host) override {
        return host.Adopt(std::make_unique<VGraphAreaLinePlot>(&host, vSkyPlotManager(), true));
    }
    void MakeDecorations(VGraphHost& host) override {
        MakeLegend(host);
        hScale_ = MakeHScale(host, std::make_unique<VConstScaleParameters>(area_, VMinMax(0, 360), 45,
                                                                           lpszPlotText(kPlotTextAzimuthAxis), false,
                                                                           false, 0, onScreen_));
        vScale_ = MakeVScale(host, std::make_unique<VConstScaleParameters>(area_, VMinMax(0, 90), 15,
                                                                           lpszPlotText(kPlotTextElevationAxis), false,
                                                                           false, 0, onScreen_));
        AttachScales();
    }
    // Runs of segments that do not jump more than 90 degrees of azimuth; a
    // jump is a crossing of north, where the track leaves one side and comes
    // back at the other. Each run is named at both ends.
    void DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                   uint8_t slot) override {
        const std::string name = sSatelliteName(slot);
        TDPointArray runStarts, runEnds;
        bool labelNext = true;
        for (size_t i = 0; i < starts.size(); ++i) {
            // For a track at 345, 355, 3, 12 the first segment differs by 10 and joins the run,
            // the second by 352 and ends it, and the third by 9 and starts the next run. The
            // segment across north is itself not drawn, as it would be a line over the whole plot.
            if (std::abs(static_cast<int>(starts[i].x - ends[i].x)) <= 90) {
                runStarts.push_back(starts[i]);
                runEnds.push_back(ends[i]);
                if (labelNext)
                    Label(area, static_cast<int>(runStarts.front().x), static_cast<int>(runStarts.front().y), name);
                labelNext = false;
                continue;
            }
            DrawLines(area, runStarts, runEnds, slot);
            // The run's last point is where the track leaves the plot, so it is named there. An
            // empty run has no last point, and back() must not be called on it.
            if (!runEnds.empty()) {
                Label(area, static_cast<int>(runEnds.back().x), static_cast<int>(runEnds.back().y), name);
                labelNext = true;
            }
            // Both arrays are cleared together, since DrawLines takes them as pairs of the same
            // index.
            runStarts.clear();
            runEnds.clear();
        }
        if (runStarts.size() > 1) {
            DrawLines(area, runStarts, runEnds, slot);
            Label(area, static_cast<int>(runEnds.back().x), static_cast<int>(runEnds.back().y), name);
        }
    }
    // The outline is unwrapped at north and drawn once more a turn to the
    // left or right, so the part past either edge shows at the other one.
    void DrawObstruction(VGraphAreaAbstract& area, const VSkyPolygon& polygon) override {
        const VSkyOutline outline = SkyOutline(polygon);
        if (outline.size() < 3) return;
        // Starting from 360 and 0, neither limit can call for a shift by itself; only a point
        // below 0 or above 360 does.
        double lowest = 360, highest = 0;
        for (const auto& [az, el] : outline) lowest = std::min(lowest, az), highest = std::max(highest, az);
        // The outline is drawn unshifted first. One that spans 350 to 370 gets a second copy at
        // -10 to 10, so the part beyond 360 appears from 0 to 10. One that spans -20 to 15 gets a
        // copy at 340 to 375.
        std::vector<double> shifts{0};
        if (lowest < 0) shifts.push_back(360);
        if (highest > 360) shifts.push_back(-360);
        owl::TDC& dc = area.GetPaintDC();
        for (double shift : shifts) {
            std::vector<owl::TPoint> points;
            for (const auto& [az, el] : outline)
                points.push_back({hScale_->ValueToPixel(az + shift, &area), vScale_->ValueToPixel(el, &area)});
            // Each copy is recorded as an outline of its own, just as it is drawn, so an
            // obstruction across north is recorded twice.
            RecordObstruction(points);
            fillOutline(dc, points);
        }
    }
};

}  // namespace

// The way to obtain a plot from outside, as the concrete classes are local to this source. The
// caller owns the result. A new kind needs a case here as well as its class.
std::unique_ptr<VEpochPlot> VEpochPlot::Create(VEpochPlotKind kind, VEpochProjectAbstract& project,
                                               VEpochDocument& document, int onScreen) {
    switch (kind) {
    case VEpochPlotKind::kDop: return std::make_unique<VDopPlot>(project, document, onScreen);
    case VEpochPlotKind::kRectangular: return std::make_unique<VRectPlot>(project, document, onScreen);
    case VEpochPlotKind::kPolar: return std::make_unique<VPolarPlot>(project, document, onScreen);
    case VEpochPlotKind::kCount: return std::make_unique<VCountPlot>(project, document, onScreen);
    case VEpochPlotKind::kVisible: return std::make_unique<VVisiblePlot>(project, document, onScreen);
    }
    // Reached only with a value outside the cases above. No plot is returned after it, so the call
    // must not come back.
    vThrowAssert(__FILE__, __LINE__);
}
