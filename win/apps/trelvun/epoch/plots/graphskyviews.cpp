/*
 * Draws the two sky plots, polar and rectangular, from tracks cached per reading. A paint enters
 * at DrawData, which asks VSkyTracks::Get for the tracks, draws each one and, if obstructions are
 * shown, hatches the selected site's polygons over them. Each view has its own VSkyTracks, so one
 * view's reading does not serve the other. The views differ in how they map sky to pixels: the
 * polar one projects through its area, while the rectangular one goes through its two scales and
 * breaks a track where it crosses north.
 */
#include "win/apps/trelvun/epoch/plots/graphskyviews.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/dcdraw.h"
#include "win/apps/trelvun/epoch/azelsat.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"

namespace {

constexpr owl::TColor kObstructionColour{0, 0, 128};

// The obstructions of the selected site.
std::vector<VSkyPolygon> siteObstructions(const VEpochDocument& document) {
    // The site is held as a local value while its polygons are copied out, so the vector returned
    // does not depend on the site and can be looped over directly by the callers.
    const VEpochSite site = document.SelectSite();
    std::vector<VSkyPolygon> polygons;
    for (int i = 0; i < site.obstructions.GetCount(); ++i) polygons.push_back(site.obstructions.GetPolygon(i));
    return polygons;
}

}  // namespace

// Reads the epochs once per reading number and hands out the same vector until the number changes.
// The reference points into this object, so its contents are replaced by the next call that has to
// read again.
const std::vector<VSkyTracks::Track>& VSkyTracks::Get(const VEpochGraphDecoration& view, int reading) {
    // A negative reading never matches, so it forces a fresh read on each call; this also keeps
    // the initial readAt_ of -1 from passing for a valid cache.
    if (readAt_ == reading && reading >= 0) return tracks_;
    tracks_.clear();
    const VSkyvaneParameters p = view.GetComputationParameters();
    const VSatelliteSet usable = view.GetUsableSatellites(p);
    std::unique_ptr<VEpochIterator> epochs = view.GetEpochIterator();
    std::vector<VAzElTrack> all = vReadAzElTracks(*epochs, p.elevationMask);
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        // Slots index the array directly from 1 to 61, so element 0 is passed over. The reference
        // is not const because the point arrays are moved out of it below.
        VAzElTrack& read = all[slot];
        if (read.starts.empty() || !usable.Contains(slot)) continue;
        tracks_.push_back({slot, std::move(read.starts), std::move(read.ends)});
    }
    // Set last, so that if the reading above throws, this number is not marked as read and the
    // next call with it tries again.
    readAt_ = reading;
    return tracks_;
}

// --- polar ---

VEpochGraphPolarView::VEpochGraphPolarView(owl::TDocument& projectDocument, owl::TWindow* parent,
                                           VEpochProjectAbstract& project, VEpochDocument& document, int onScreen)
    : VEpochGraphDecoration(projectDocument, parent, project, document, onScreen, lpszPlotText(kPlotTextPolarTitle)) {}

void VEpochGraphPolarView::UpdateKind() { UpdateLegend(GetComputationParameters()); }

void VEpochGraphPolarView::DrawData(VGraphAreaAbstract& area) {
    // Tracks come first and obstructions after them, so the hatching lies over the lines. The
    // obstructions are fetched from the document at each paint, not cached with the tracks.
    for (const VSkyTracks::Track& track : tracks_.Get(*this, CurrentReading()))
        DrawTrack(area, track.starts, track.ends, track.slot);
    if (!GetShowObstructions()) return;
    for (const VSkyPolygon& polygon : siteObstructions(document_)) DrawObstructions(area, polygon);
}

void VEpochGraphPolarView::DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                                     uint8_t slot) {
    const std::string name = sSatelliteName(slot);
    bool labelNext = true;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (labelNext) Label(area, static_cast<int>(starts[i].x), static_cast<int>(starts[i].y), name);
        labelNext = false;
        // A segment that starts and ends at the same point marks the end of a pass. With segments
        // A-B, B-C, C-C the name goes to A and C, and the following segment opens the next pass
        // with a name of its own.
        if (starts[i] == ends[i]) {
            Label(area, static_cast<int>(ends[i].x), static_cast<int>(ends[i].y), name);
            labelNext = true;
        }
    }
    DrawLines(area, starts, ends, slot);
}

void VEpochGraphPolarView::DrawObstructions(VGraphAreaAbstract& area, const VSkyPolygon& polygon) {
    // The cast is unchecked: the area passed in must be a polar plot, since PolarToPoint belongs
    // to that type.
    auto& polar = static_cast<VGraphAreaPolarPlot&>(area);
    std::vector<owl::TPoint> points;
    for (const auto& [az, el] : SkyOutline(polygon, 5)) points.push_back(polar.PolarToPoint(az, el));
    // Fewer than three points enclose nothing, so such an outline is neither recorded nor filled.
    if (points.size() < 3) return;
    RecordObstruction(points);
    area.FillOutline(points, kObstructionColour, owl::HS_BDIAGONAL);
}

// --- rectangular ---

VEpochGraphRectView::VEpochGraphRectView(owl::TDocument& projectDocument, owl::TWindow* parent,
                                         VEpochProjectAbstract& project, VEpochDocument& document, int onScreen)
    : VEpochGraphDecoration(projectDocument, parent, project, document, onScreen, lpszPlotText(kPlotTextRectTitle)) {}

void VEpochGraphRectView::UpdateKind() { UpdateLegend(GetComputationParameters()); }

void VEpochGraphRectView::DrawData(VGraphAreaAbstract& area) {
    for (const VSkyTracks::Track& track : tracks_.Get(*this, CurrentReading()))
        DrawTrack(area, track.starts, track.ends, track.slot);
    if (!GetShowObstructions()) return;
    for (const VSkyPolygon& polygon : siteObstructions(document_)) DrawObstructions(area, polygon);
}

// A jump of more than 90 degrees is a crossing of north, where the track
// leaves one side and comes back at the other.
void VEpochGraphRectView::DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                                    uint8_t slot) {
    const std::string name = sSatelliteName(slot);
    TDPointArray runStarts, runEnds;
    bool labelNext = true;
    for (size_t i = 0; i < starts.size(); ++i) {
        // Azimuth is x. A segment from 358 to 4 differs by 354 and is left out of both runs, while
        // one from 350 to 358 differs by 8 and extends the current run. The difference is cut to a
        // whole number first, so 90.5 still counts as 90.
        if (std::abs(static_cast<int>(starts[i].x - ends[i].x)) <= 90) {
            runStarts.push_back(starts[i]);
            runEnds.push_back(ends[i]);
            if (labelNext)
                Label(area, static_cast<int>(runStarts.front().x), static_cast<int>(runStarts.front().y), name);
            labelNext = false;
            continue;
        }
        DrawLines(area, runStarts, runEnds, slot);
        // When two jumps follow each other the run is empty and has no end to name; labelNext is
        // then still true from before, so the next run gets its starting name.
        if (!runEnds.empty()) {
            Label(area, static_cast<int>(runEnds.back().x), static_cast<int>(runEnds.back().y), name);
            labelNext = true;
        }
        runStarts.clear();
        runEnds.clear();
    }
    if (runStarts.size() > 1) {
        DrawLines(area, runStarts, runEnds, slot);
        Label(area, static_cast<int>(runEnds.back().x), static_cast<int>(runEnds.back().y), name);
    }
}

void VEpochGraphRectView::DrawObstructions(VGraphAreaAbstract& area, const VSkyPolygon& polygon) {
    const VSkyOutline outline = SkyOutline(polygon);
    if (outline.size() < 3) return;
    std::vector<owl::TPoint> points;
    for (const auto& [az, el] : outline)
        points.push_back({hScale_->ValueToPixel(az, &area), vScale_->ValueToPixel(el, &area)});
    RecordObstruction(points);
    area.FillOutline(points, kObstructionColour, owl::HS_BDIAGONAL);
}
