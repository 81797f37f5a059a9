#pragma once
// The graph area base: the decoration in which a graph shows its data. While
// it paints, it asks the host to draw the data through its drawing
// operations, which work only during that paint.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/wingraph/decorat.h"

struct TDPoint {
    double x = 0;
    double y = 0;
    bool operator==(const TDPoint&) const = default;
};

using TDPointArray = std::vector<TDPoint>;

class VGraphAreaAbstract : public VGraphDecoration {
public:
    VGraphAreaAbstract(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border);
    ~VGraphAreaAbstract() override;

    // Segment i from starts[i] to ends[i] in the series' pen and brush.
    void DrawSegments(const TDPointArray& starts, const TDPointArray& ends, uint8_t series, double gap);
    // One line through the points in the series' pen, drawn in one stroke so
    // that a styled pen's dashes and the joins run on along it.
    void DrawPolyline(const TDPointArray& points, uint8_t series);
    // A closed outline in a one-pixel pen of the colour, hatched inside in
    // it: drawn, like lines, on each band only where it shows there.
    void FillOutline(const std::vector<owl::TPoint>& outline, owl::TColor colour, int hatch);
    virtual void DrawCenteredText(const std::string& text, int screen);
    virtual void DrawLabel(int x, int y, const std::string& text) = 0;
    // The pixels DrawLabel covers with the text at the data point (x, y);
    // empty where the area writes no labels. During a paint only.
    virtual owl::TRect LabelBox(int x, int y, const std::string& text);
    // A label written with its top left corner at a pixel, as DrawLabel
    // writes one at its point.
    virtual void DrawLabelAt(const owl::TPoint& at, const std::string& text);
    virtual void DrawSegment(double x1, double y1, double x2, double y2, double gap) = 0;

    // The pixels of the texts the area's own background wrote at its last
    // paint (a polar plot's ring and azimuth numbers): labels keep clear of them.
    const std::vector<owl::TRect>& GetBackgroundTexts() const { return backgroundTexts; }

    bool IsPainting() const { return currentDC != nullptr; }
    // The DC of the paint in progress, for owners that draw more than
    // segments and labels; an assertion outside a paint. A kept bitmap's
    // paint goes on straight on the bitmap from here, slower: ask for it
    // after the lines and labels, and before selecting anything into it.
    owl::TDC& GetPaintDC();

    // Where the host allows it (KeepsDataPaint), the area keeps a bitmap of
    // its background and data and repaints from it until the data, its place
    // or size, a scale or the colours change; any invalidation over the area
    // drops it.
    void ForgetKeptPaint();
    bool HasKeptPaint() const;
    // A kept paint left to show later (VGraphHost::ShowLater) put on the
    // DC now, off the rectangles (host coordinates) opaque decorations
    // painted since cover; or, the tree's paint failing, only finished.
    void ShowKeptPaint(owl::TDC& dc, const std::vector<owl::TRect>& covered);
    void FinishKeptPaint();
    // Paints that drew the background and the data rather than the kept bitmap.
    int GetDrawnPaints() const { return drawnPaints; }

protected:
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    // The DC during a paint; an assertion outside it.
    owl::TDC& CurrentDC() const;
    // TextOut on the DC during a paint.
    void WriteText(int x, int y, const std::string& text);
    // The area's own background drawing before the data.
    virtual void PaintBackground(owl::TDC&) {}
    // The pixels of a polyline through the points, as DrawSegment would draw
    // its legs; areas without lines (bar charts) have none.
    virtual std::vector<owl::TPoint> PolylinePixels(const TDPointArray&) { return {}; }
    // Changes with anything besides the size that moves the data's pixels (the scales).
    virtual std::uint64_t MappingState() const { return 0; }

    owl::TDC* currentDC = nullptr;
    int paintNesting = 0;
    std::vector<owl::TRect> backgroundTexts;

private:
    // What a kept bitmap was drawn for.
    struct KeptKey {
        owl::TPoint at;
        owl::TSize size;
        int colorCount = 0;  // the manager's on the DC shown on
        std::uint64_t mapping = 0;
        std::array<int, 6> caps{};  // of the DC shown on, and how it draws:
        bool offset = false;
        int antialias = 0;
        bool operator==(const KeptKey&) const = default;
    };
    struct Kept;
    // Where a kept bitmap's data paint goes: to the bands, then back to the
    // image's own DC. While it goes to the bands, `polyline` draws a line of
    // pixels in the bands' pen on each band only where it shows there, and
    // `text` writes a text as the bands' DC would, laid out once, and
    // `polygon` fills and outlines a polygon in the bands' brush and pen on
    // each band where it shows; each answers false for its drawing to be
    // left to the bands' DC.
    struct KeptDrawing {
        std::function<owl::TDC&()> bands, direct;
        std::function<bool(const std::vector<owl::TPoint>&)> polyline;
        std::function<bool(int, int, const std::string&)> text;
        std::function<bool(const std::vector<owl::TPoint>&)> polygon;
    };

    // The background and the data drawn on the DC (the host's data paint).
    void PaintDrawn(owl::TDC& dc, KeptDrawing* drawing = nullptr);
    KeptKey CurrentKeptKey(owl::TDC& dc) const;
    // A kept bitmap of the background and the data, the data in bands or not.
    std::unique_ptr<Kept> DrawKept(const KeptKey& key, bool bands);

    std::unique_ptr<Kept> kept;
    // What the lines of the last kept paint drawn in bands crossed of each row.
    std::vector<size_t> rowWork;
    // While a kept bitmap's data are drawn in bands.
    KeptDrawing* keptDrawing = nullptr;
    int drawnPaints = 0;
};
