#pragma once
// A sample graph for tests and benchmarks: a title, a line plot and a bar
// chart sharing a time scale and a numeric scale, a line legend, and a polar
// sky plot, laid out in proportion to the host's size.

#include <memory>

#include "win/wingraph/declegbx.h"
#include "win/wingraph/decscale.h"
#include "win/wingraph/graparea.h"

namespace sample {

// Pens and brushes by satellite, chosen by the device's colour count.
class Manager : public VGraphDCManagerSatellites {
public:
    Manager() : VGraphDCManagerSatellites(owl::TColor::White, owl::TColor::Black, owl::TRANSPARENT, true, true, false) {}
    owl::TColor Select(owl::TDC& dc, uint8_t index) override {
        int count = GetColorCount(dc);
        if (count < 16)
            return SelectSatelliteMono(dc, index);
        if (count < 256)
            return SelectSatelliteStyled(dc, index);
        return SelectSatelliteColor(dc, index);
    }
};

inline const GPSINTERVAL kSpan{GPSTEMPS(1218, 14400000), GPSTEMPS(1218, 15840000)};  // 4 hours of week 1218

struct Graph {
    VGraphDecorationHCaption* title = nullptr;
    VGraphAreaLinePlot* line = nullptr;
    VGraphAreaHorizBarChart* bars = nullptr;
    VGraphAreaPolarPlot* polar = nullptr;
    VGraphDecorationHScale* hScale = nullptr;
    VGraphDecorationVScale* vScale = nullptr;
    VGraphDecorationLineLegBox* legend = nullptr;
};

inline owl::TRect Part(owl::TSize s, double l, double t, double r, double b) {
    return {static_cast<int>(s.cx * l), static_cast<int>(s.cy * t), static_cast<int>(s.cx * r),
            static_cast<int>(s.cy * b)};
}

// Builds the tree under the host; onScreen 0 fits the fonts on the printer.
inline Graph Build(VGraphHost& host, const VGraphDCManagerPtr& dcm, int onScreen) {
    Graph g;
    VGraphFontPtr titleFont(new VGraphFontManager), labelFont(new VGraphFontManager),
        captionFont(new VGraphFontManager), legendFont(new VGraphFontManager);
    g.title = host.Adopt(std::make_unique<VGraphDecorationHCaption>(&host, dcm, titleFont, "Satellites over Site 1",
                                                                     owl::TA_CENTER, onScreen, false));
    g.line = host.Adopt(std::make_unique<VGraphAreaLinePlot>(&host, dcm, true));
    g.bars = host.Adopt(std::make_unique<VGraphAreaHorizBarChart>(&host, dcm, true));
    // The time scale first, so the numeric scale paints over their shared corner.
    auto hParams = std::make_unique<VTimeScaleParameters>(g.line, kSpan, 0, "Time ", true, true, 0, onScreen);
    g.hScale = host.Adopt(std::make_unique<VGraphDecorationHScale>(&host, dcm, labelFont, captionFont,
                                                                    std::move(hParams), false, 1));
    auto vParams = std::make_unique<VConstScaleParameters>(g.line, VMinMax(0, 10), 0, "DOP", true, false, 0, onScreen);
    g.vScale = host.Adopt(std::make_unique<VGraphDecorationVScale>(&host, dcm, labelFont, captionFont,
                                                                    std::move(vParams), false, 1));
    g.vScale->SetTransparent();  // its labels reach over the time scale's corner
    g.line->SetHScale(g.hScale);
    g.line->SetVScale(g.vScale);
    g.bars->SetHScale(g.hScale);
    g.bars->SetVScale(g.vScale);
    g.legend = host.Adopt(std::make_unique<VGraphDecorationLineLegBox>(&host, dcm, legendFont, onScreen, true));
    auto items = std::make_unique<VLegendBoxItems>();
    items->push_back({true, "G1 PDOP", 1});
    items->push_back({true, "G7 HDOP", 7});
    items->push_back({false, "G9 VDOP", 9});
    g.legend->SetItems(std::move(items));
    g.polar = host.Adopt(std::make_unique<VGraphAreaPolarPlot>(&host, dcm, false, onScreen));
    return g;
}

inline void Place(const Graph& g, owl::TSize s) {
    g.title->MoveWindow(Part(s, 0, 0, 1, 0.08));
    g.vScale->MoveWindow(Part(s, 0.02, 0.07, 0.12, 0.48));
    g.line->MoveWindow(Part(s, 0.12, 0.1, 0.6, 0.45));
    g.hScale->MoveWindow(Part(s, 0.1, 0.45, 0.62, 0.55));
    g.bars->MoveWindow(Part(s, 0.12, 0.6, 0.6, 0.95));
    g.legend->MoveWindow(Part(s, 0.65, 0.1, 0.98, 0.45));
    g.polar->MoveWindow(Part(s, 0.65, 0.5, 0.98, 0.98));
}

inline void CreateAll(VGraphHost& host) {
    for (const auto& child : host.GetChildren())
        child->Create();
}

// The data: two DOP curves, bars for two satellites, one sky track.
inline void DrawData(const Graph& graph, VGraphAreaAbstract& area) {
    double t0 = static_cast<double>(kSpan.begin.GetSeconds());
    if (&area == graph.line) {
        area.DrawSegments({{t0, 2}, {t0 + 3600, 3}}, {{t0 + 3600, 3}, {t0 + 7200, 3}}, 1, -1);
        area.DrawSegments({{t0, 6}, {t0 + 7200, 6}}, {{t0 + 7200, 6}, {t0 + 14400, 8}}, 7, -1);
    } else if (&area == graph.bars) {
        area.DrawSegments({{t0 + 1800, 1}}, {{t0 + 9000, 3}}, 1, -1);
        area.DrawSegments({{t0 + 5400, 4}}, {{t0 + 12600, 6}}, 7, -1);
    } else if (&area == graph.polar) {
        area.DrawSegments({{350, 30}, {10, 30}}, {{10, 30}, {90, 60}}, 7, -1);
    }
}

class Host : public VGraphHost {
public:
    Graph graph;
    int dataPaints = 0;
    void PaintData(VGraphAreaAbstract& area, owl::TDC&) override {
        ++dataPaints;
        DrawData(graph, area);
    }
};

}  // namespace sample
