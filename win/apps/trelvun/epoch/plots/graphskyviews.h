#pragma once
// The sky plots: every usable satellite's path above the mask, one line per
// pass named at both ends, and the site's obstructions hatched; the polar
// plot seen from below with north up, the rectangular one on an azimuth and
// elevation grid where a path that crosses north is broken.

#include <vector>

#include "win/apps/trelvun/epoch/obstructions.h"
#include "win/apps/trelvun/epoch/plots/epochdecoration.h"

// The tracks of the satellites above the mask, in azimuth and elevation,
// read at the first paint after a change.
class VSkyTracks {
public:
    struct Track {
        uint8_t slot = 0;
        TDPointArray starts, ends;
    };
    const std::vector<Track>& Get(const VEpochGraphDecoration& view, int reading);

private:
    std::vector<Track> tracks_;
    int readAt_ = -1;
};

class VEpochGraphPolarView : public VEpochGraphDecoration {
public:
    VEpochGraphPolarView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                         VEpochDocument& document, int onScreen);
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kPolar; }
    int GetViewKind() const override { return 162; }
    void DrawData(VGraphAreaAbstract& area) override;
    // Tracks and names, then the obstructions on the area's DC.
    bool DrawsDataInBands(const VGraphAreaAbstract& area) const override { return &area == graphArea_; }

protected:
    void UpdateKind() override;
    // The outline with a point every 5 degrees of azimuth on every edge.
    virtual void DrawObstructions(VGraphAreaAbstract& area, const VSkyPolygon& polygon);

private:
    // One satellite's segments, named at the first and last point of each pass.
    void DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends, uint8_t slot);

    VSkyTracks tracks_;
};

class VEpochGraphRectView : public VEpochGraphDecoration {
public:
    VEpochGraphRectView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                        VEpochDocument& document, int onScreen);
    VEpochPlotKind GetKind() const override { return VEpochPlotKind::kRectangular; }
    int GetViewKind() const override { return 165; }
    void DrawData(VGraphAreaAbstract& area) override;
    bool DrawsDataInBands(const VGraphAreaAbstract& area) const override { return &area == graphArea_; }

protected:
    void UpdateKind() override;
    // The outline unwrapped at north and drawn once more a turn to the side it runs over.
    virtual void DrawObstructions(VGraphAreaAbstract& area, const VSkyPolygon& polygon);

private:
    // Runs of segments that do not jump more than 90 degrees of azimuth,
    // each named at both ends.
    void DrawTrack(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends, uint8_t slot);

    VSkyTracks tracks_;
};
