#pragma once
// The concrete graph areas: bars and line plots mapped through two scales,
// and the polar sky plot (azimuth and elevation in degrees, north up).

#include <limits>
#include <vector>

#include "win/wingraph/abstgrap.h"

class VGraphDecorationHScale;
class VGraphDecorationVScale;

class VGraphAreaCoord : public VGraphAreaAbstract {
public:
    using VGraphAreaAbstract::VGraphAreaAbstract;
    void SetHScale(VGraphDecorationHScale* scale);
    void SetVScale(VGraphDecorationVScale* scale);

protected:
    owl::TPoint Map(double x, double y) const;
    void CheckScales() const;
    std::uint64_t MappingState() const override;

    VGraphDecorationHScale* hScale = nullptr;
    VGraphDecorationVScale* vScale = nullptr;
};

class VGraphAreaBarChart : public VGraphAreaCoord {
public:
    using VGraphAreaCoord::VGraphAreaCoord;
    // Nothing for one point, a line for equal x or y, else a filled rectangle.
    void DrawBar(int left, int top, int right, int bottom);
    void DrawLabel(int, int, const std::string&) override {}
    void DrawSegment(double x1, double y1, double x2, double y2, double gap) override;
};

class VGraphAreaHorizBarChart : public VGraphAreaBarChart {
public:
    using VGraphAreaBarChart::VGraphAreaBarChart;
};

class VGraphAreaVerticBarChart : public VGraphAreaBarChart {
public:
    using VGraphAreaBarChart::VGraphAreaBarChart;
};

class VGraphAreaLinePlot : public VGraphAreaCoord {
public:
    using VGraphAreaCoord::VGraphAreaCoord;
    void DrawLabel(int x, int y, const std::string& text) override;
    owl::TRect LabelBox(int x, int y, const std::string& text) override;
    // Not drawn when gap is not -1 and |x1 - x2| reaches it.
    void DrawSegment(double x1, double y1, double x2, double y2, double gap) override;

protected:
    std::vector<owl::TPoint> PolylinePixels(const TDPointArray& points) override;
};

class VGraphAreaPolarPlot : public VGraphAreaAbstract {
public:
    VGraphAreaPolarPlot(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border, int onScreen);
    owl::TPoint PolarToPoint(double azimuth, double elevation) const;
    void DrawLabel(int x, int y, const std::string& text) override;
    owl::TRect LabelBox(int x, int y, const std::string& text) override;
    // On the plot's background, which shows between the letters.
    void DrawLabelAt(const owl::TPoint& at, const std::string& text) override;
    void DrawSegment(double x1, double y1, double x2, double y2, double gap) override;
    int GetRingSpacing() const { return ringSpacing; }

protected:
    void PaintBackground(owl::TDC& dc) override;
    std::vector<owl::TPoint> PolylinePixels(const TDPointArray& points) override;

private:
    // The azimuth's sine and cosine, kept for the next paint's lines.
    struct Direction {
        double azimuth = std::numeric_limits<double>::quiet_NaN();
        double sine = 0, cosine = 0;
    };

    owl::TPoint SkyPixel(double sine, double cosine, double elevation) const;
    // PolarToPoint for the lines, which a paint of the same tracks (after a
    // resize) asks for in the same order: the trigonometry is done once.
    owl::TPoint LinePixel(double azimuth, double elevation);
    // The pixels of a leg after its start: the short way round, with a point
    // every 5 degrees of azimuth.
    void AppendLeg(std::vector<owl::TPoint>& pixels, double a1, double e1, double a2, double e2);
    void DrawAxes(owl::TDC& dc, owl::TPoint origin);
    void DrawRings(owl::TDC& dc, owl::TPoint origin);

    std::vector<Direction> directions;  // in the order the last paint asked for them
    size_t nextDirection = 0;
    owl::TPoint centre;
    owl::TSize size;
    int ringSpacing = 0;
    int onScreen;
};
