// The five epoch plots painted into bitmaps, onto PDF pages and in a window:
// what they draw is checked against the epoch document they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "indep/convert/dtserv.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/command.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/epoch/plots/tests/plotfixture.h"
#include "win/wingraph/ruler.h"

namespace {

using plotfixture::Project;

const VEpochPlotKind kKinds[] = {VEpochPlotKind::kDop, VEpochPlotKind::kRectangular, VEpochPlotKind::kPolar,
                                 VEpochPlotKind::kCount, VEpochPlotKind::kVisible};
const char* kNames[] = {"dop", "rectangular", "polar", "count", "visible"};

int pdfPages(const std::string& pdf) {
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// A paint on a white bitmap of 1024 x 768 as PNG bytes (also left under the
// build tree). Each picture on a bitmap of its own: texts painted twice on one
// bitmap darken their edges.
std::string pngOfPaint(const std::function<void(owl::TDC&)>& paint, const std::string& name) {
    owl::TMemoryDC dc(1024, 768);
    paint(dc);
    const std::filesystem::path png = plotfixture::outDir() / (name + ".png");
    EXPECT_TRUE(dc.SaveAsPng(png.string()));
    std::ifstream in(png, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EpochPlots : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(fixture.document->ComputeEpoch());
    }

    VDrawnRecord Paint(VEpochPlotKind kind, bool obstructions, const std::string& png = "") {
        owl::TMemoryDC dc(1024, 768);
        VDrawnRecord drawn;
        vPaintEpochPlot(kind, fixture.project, *fixture.document, dc, obstructions, &drawn);
        if (!png.empty()) {
            EXPECT_TRUE(dc.SaveAsPng((plotfixture::outDir() / png).string()));
        }
        return drawn;
    }

    // The satellites above the mask in epoch i that the plots count.
    int CountAt(int i, bool obstructions) const {
        const VEpoch& e = fixture.document->GetEpoch(i);
        int n = 0;
        for (int k = 0; k < e.GetCount(); ++k) {
            const VEpochData& d = e.GetSatellite(k);
            n += bAboveMask(d.GetElevation(), 10) && !(obstructions && e.IsObstructed(d.GetPRN()));
        }
        return n;
    }

    // Epoch index by time on the plots' axis.
    int EpochAt(double seconds) const {
        for (int i = 0; i < fixture.document->GetEpochCount(); ++i)
            if (dSecondsOf(fixture.document->GetEpoch(i).GetTime()) == seconds) return i;
        ADD_FAILURE() << "no epoch at " << seconds;
        return 0;
    }

    plotfixture::Texts texts;
    Project fixture;
};

TEST_F(EpochPlots, EachPlotToPngAndPdf) {
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        const VDrawnRecord drawn = Paint(kKinds[k], false, std::string("sample-") + kNames[k] + ".png");
        EXPECT_FALSE(drawn.series.empty()) << kNames[k];
        const std::string pdf = (plotfixture::outDir() / (std::string("sample-") + kNames[k] + ".pdf")).string();
        std::string error;
        ASSERT_TRUE(bPrintEpochPlot(kKinds[k], fixture.project, *fixture.document, pdf, false, error)) << error;
        EXPECT_EQ(pdfPages(pdf), 1) << kNames[k];
    }
    std::string error;
    EXPECT_FALSE(bPrintEpochPlot(VEpochPlotKind::kDop, fixture.project, *fixture.document,
                                 "/nonexistent-folder/plot.pdf", false, error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

// Each curve joins the DOP values of consecutive epochs, as the document holds them.
// The count plot has no legend to share the axis captions' font with, and
// still writes them at the DOP plot's size, on the screen and on paper.
TEST_F(EpochPlots, CountAndDopAxisCaptionsHaveOneSize) {
    const struct {
        int onScreen;
        owl::TSize size;
    } cases[] = {{1, {1024, 768}}, {1, {1280, 1024}}, {1, {1600, 1200}}, {0, {3300, 2550}}};
    for (const auto& c : cases) {
        VEpochPlotPage dop(VEpochPlotKind::kDop, fixture.project, *fixture.document, c.onScreen, c.size, false);
        VEpochPlotPage count(VEpochPlotKind::kCount, fixture.project, *fixture.document, c.onScreen, c.size, false);
        const std::string where = std::to_string(c.size.cx) + " x " + std::to_string(c.size.cy);
        for (VEpochPlotPage* page : {&dop, &count}) {
            for (VGraphDecorationScale* scale : {static_cast<VGraphDecorationScale*>(page->Plot().GetVScale()),
                                                 static_cast<VGraphDecorationScale*>(page->Plot().GetHScale())})
                EXPECT_TRUE(scale->GetCaption()->IsTextVisible()) << where;
        }
        const int dopHeight = dop.Plot().GetVScale()->GetCaption()->GetFont()->height;
        EXPECT_EQ(count.Plot().GetVScale()->GetCaption()->GetFont()->height, dopHeight) << where;
        EXPECT_EQ(count.Plot().GetHScale()->GetCaption()->GetFont()->height, dopHeight) << where;
        // Still well below the title's.
        EXPECT_LT(2 * dopHeight, count.Plot().GetTitleCaption()->GetFont()->height) << where;
    }
}

TEST_F(EpochPlots, DopCurvesAreTheDocumentsValues) {
    const VDrawnRecord drawn = Paint(VEpochPlotKind::kDop, false);
    ASSERT_EQ(drawn.series.size(), 5u);
    const int n = fixture.document->GetEpochCount();
    for (const VDrawnSeries& curve : drawn.series) {
        ASSERT_EQ(curve.starts.size(), static_cast<size_t>(n - 1)) << int(curve.series);
        for (int i = 0; i + 1 < n; ++i) {
            const VEpoch& a = fixture.document->GetEpoch(i);
            const VEpoch& b = fixture.document->GetEpoch(i + 1);
            EXPECT_EQ(curve.starts[i], (TDPoint{dSecondsOf(a.GetTime()), a.GetDOP().GetByType(curve.series)}));
            EXPECT_EQ(curve.ends[i], (TDPoint{dSecondsOf(b.GetTime()), b.GetDOP().GetByType(curve.series)}));
        }
    }
    VEpochGraphDopView::ShowCurve(3, false);
    const VDrawnRecord fewer = Paint(VEpochPlotKind::kDop, false);
    VEpochGraphDopView::ShowCurve(3, true);
    std::set<int> curves;
    for (const VDrawnSeries& s : fewer.series) curves.insert(s.series);
    EXPECT_EQ(curves, (std::set<int>{0, 1, 2, 4}));
}

// Every bar stands for the count of each epoch it covers, with and without
// obstructions; bars touch, so a bar covers its start up to its end, the
// last bar its end as well.
TEST_F(EpochPlots, CountBarsAreTheDocumentsCounts) {
    Project obstructed(true);
    ASSERT_TRUE(obstructed.document->ComputeEpoch());
    for (bool withObstructions : {false, true}) {
        VDrawnRecord drawn;
        owl::TMemoryDC dc(1024, 768);
        vPaintEpochPlot(VEpochPlotKind::kCount, obstructed.project, *obstructed.document, dc, withObstructions, &drawn);
        struct Bar { double from, to; int count; };
        std::vector<Bar> bars;
        for (const VDrawnSeries& s : drawn.series)
            for (size_t b = 0; b < s.starts.size(); ++b) {
                EXPECT_EQ(s.ends[b].y, s.series);
                bars.push_back({s.starts[b].x, s.ends[b].x, s.series});
            }
        std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.from < b.from; });
        const VEpochDocument& document = *obstructed.document;
        std::vector<int> shown(static_cast<size_t>(document.GetEpochCount()), -1);
        for (size_t b = 0; b < bars.size(); ++b)
            for (int i = 0; i < document.GetEpochCount(); ++i) {
                const double t = dSecondsOf(document.GetEpoch(i).GetTime());
                if (t >= bars[b].from && (t < bars[b].to || (b + 1 == bars.size() && t == bars[b].to))) {
                    EXPECT_EQ(shown[i], -1) << i;
                    shown[i] = bars[b].count;
                }
            }
        int hidden = 0;
        for (int i = 0; i < document.GetEpochCount(); ++i) {
            const VEpoch& e = document.GetEpoch(i);
            int n = 0;
            for (int k = 0; k < e.GetCount(); ++k) {
                const VEpochData& d = e.GetSatellite(k);
                const bool obstructedNow = e.IsObstructed(d.GetPRN());
                hidden += obstructedNow;
                n += bAboveMask(d.GetElevation(), 10) && !(withObstructions && obstructedNow);
            }
            EXPECT_EQ(shown[i], n) << i << " " << withObstructions;
        }
        EXPECT_GT(hidden, 0);
    }
}

// A bar covers exactly the epochs in which its satellite is above the mask.
TEST_F(EpochPlots, VisibilityBarsAreTheDocumentsPasses) {
    const VDrawnRecord drawn = Paint(VEpochPlotKind::kVisible, false);
    ASSERT_GT(drawn.series.size(), 30u);
    for (const VDrawnSeries& bars : drawn.series) {
        std::vector<bool> inBar(static_cast<size_t>(fixture.document->GetEpochCount()));
        for (size_t b = 0; b < bars.starts.size(); ++b) {
            EXPECT_EQ(bars.ends[b].y - bars.starts[b].y, 80.0);
            for (int i = EpochAt(bars.starts[b].x); i <= EpochAt(bars.ends[b].x); ++i) inBar[i] = true;
        }
        for (int i = 0; i < fixture.document->GetEpochCount(); ++i) {
            const VEpochData* d = fixture.document->GetEpoch(i).FindSatellite(bars.series);
            EXPECT_EQ(inBar[i], d != nullptr && bAboveMask(d->GetElevation(), 10)) << int(bars.series) << " " << i;
        }
    }
}

// Track points are the satellites' azimuths and elevations; the rectangular
// plot breaks a track where it crosses north, the polar plot does not.
TEST_F(EpochPlots, SkyTracksAreTheDocumentsPositions) {
    std::set<std::pair<int, std::pair<double, double>>> positions;
    for (int i = 0; i < fixture.document->GetEpochCount(); ++i) {
        const VEpoch& e = fixture.document->GetEpoch(i);
        for (int k = 0; k < e.GetCount(); ++k) {
            const VEpochData& d = e.GetSatellite(k);
            if (bAboveMask(d.GetElevation(), 10)) positions.insert({d.GetPRN(), {d.GetAzimuth(), d.GetElevation()}});
        }
    }
    int polarCrossings = 0;
    for (VEpochPlotKind kind : {VEpochPlotKind::kPolar, VEpochPlotKind::kRectangular}) {
        const VDrawnRecord drawn = Paint(kind, false);
        size_t points = 0;
        for (const VDrawnSeries& track : drawn.series) {
            // Each pass (or piece of one) is one line drawn in one stroke.
            EXPECT_TRUE(track.polyline);
            for (size_t s = 0; s + 1 < track.starts.size(); ++s) EXPECT_EQ(track.ends[s], track.starts[s + 1]);
            for (size_t s = 0; s < track.starts.size(); ++s) {
                for (const TDPoint& p : {track.starts[s], track.ends[s]})
                    EXPECT_TRUE(positions.count({track.series, {p.x, p.y}})) << int(track.series) << " " << p.x;
                const double jump = std::fabs(track.starts[s].x - track.ends[s].x);
                if (kind == VEpochPlotKind::kRectangular) {
                    EXPECT_LE(jump, 90.0);
                } else {
                    polarCrossings += jump > 180;
                }
                ++points;
            }
        }
        EXPECT_GT(points, 500u);
        EXPECT_FALSE(drawn.labels.empty());
    }
    EXPECT_GT(polarCrossings, 0);  // the day has tracks through north to break
}

// In local time the time axis is labelled on the local clock; the data of
// the span's first and last epochs still stand at the axis ends, not one zone
// offset beside them.
TEST_F(EpochPlots, TimePlotsInLocalTimeSpanTheWholeAxis) {
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatLocal, 360000);
    for (VEpochPlotKind kind : {VEpochPlotKind::kDop, VEpochPlotKind::kCount, VEpochPlotKind::kVisible}) {
        SCOPED_TRACE(int(kind));
        owl::TMemoryDC dc(1024, 768);
        VEpochPlotPage page(kind, fixture.project, *fixture.document, 1, dc.GetSize(), false);
        page.Paint(dc);
        EXPECT_TRUE(dc.SaveAsPng((plotfixture::outDir() / ("local-" + std::to_string(int(kind)) + ".png")).string()));
        double first = 1e300, last = -1e300;
        for (const VDrawnSeries& s : page.Plot().GetLastDrawn().series)
            for (size_t i = 0; i < s.starts.size(); ++i) {
                first = std::min({first, s.starts[i].x, s.ends[i].x});
                last = std::max({last, s.starts[i].x, s.ends[i].x});
            }
        ASSERT_EQ(first, dSecondsOf(fixture.document->GetEpoch(0).GetTime()));
        ASSERT_EQ(last, dSecondsOf(fixture.document->GetEpoch(fixture.document->GetEpochCount() - 1).GetTime()));
        const VGraphAreaAbstract& area = *page.Plot().GetGraphArea();
        const owl::TRect client = area.GetClientRect();
        EXPECT_NEAR(page.Plot().GetHScale()->ValueToPixel(first, &area), client.left, 1);
        EXPECT_NEAR(page.Plot().GetHScale()->ValueToPixel(last, &area), client.right, 1);
    }
    VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);
}

// Hatching pixels (navy lines, smoothed, over a light navy tint) around a point.
bool hatchedNear(owl::TMemoryDC& dc, owl::TPoint p) {
    int found = 0;
    for (int y = p.y - 8; y <= p.y + 8; ++y)
        for (int x = p.x - 8; x <= p.x + 8; ++x) {
            const owl::TColor c = dc.GetPixel(x, y);
            found += c.Red() == c.Green() && c.Blue() > c.Red() + 40;
        }
    return found >= 10;
}

// Even-odd rule on a drawn outline in pixels.
bool insidePixels(const std::vector<owl::TPoint>& p, int x, int y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) &&
            x < p[i].x + double(y - p[i].y) * (p[j].x - p[i].x) / double(p[j].y - p[i].y))
            in = !in;
    return in;
}

// Obstructions are hatched where the epochs count satellites obstructed:
// one drawn from 340 to 20 across north (stored as its two halves) on both
// sides of north and nowhere in the south; a band stored from 10 to 350 in
// the south and not across north.
TEST_F(EpochPlots, ObstructionsAreHatchedWhereTheEpochsTakeThem) {
    const struct {
        const char* name;
        std::vector<VSkyPolygon> polygons;
        std::vector<std::pair<double, double>> hatched, clear;
    } cases[] = {
        {"north", Project::NorthObstruction(), {{350, 20}, {10, 20}}, {{180, 20}}},
        {"band", {{{10, 0}, {10, 20}, {350, 20}, {350, 0}}}, {{180, 10}, {60, 10}, {300, 10}}, {{0, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project obstructed(c.polygons);
        ASSERT_TRUE(obstructed.document->ComputeEpoch());
        for (VEpochPlotKind kind : {VEpochPlotKind::kPolar, VEpochPlotKind::kRectangular}) {
            owl::TMemoryDC dc(1024, 768);
            VEpochPlotPage page(kind, obstructed.project, *obstructed.document, 1, dc.GetSize(), true);
            page.Paint(dc);
            const std::string png = std::string("obstructed-") + c.name +
                                    (kind == VEpochPlotKind::kPolar ? "-polar.png" : "-rect.png");
            EXPECT_TRUE(dc.SaveAsPng((plotfixture::outDir() / png).string()));
            ASSERT_FALSE(page.Plot().GetLastDrawn().obstructions.empty());
            const VGraphAreaAbstract& area = *page.Plot().GetGraphArea();
            const owl::TPoint o = area.HostOffset();
            auto at = [&](double az, double el) {
                if (kind == VEpochPlotKind::kPolar) {
                    const owl::TPoint p = static_cast<const VGraphAreaPolarPlot&>(area).PolarToPoint(az, el);
                    return owl::TPoint(o.x + p.x, o.y + p.y);
                }
                return owl::TPoint(o.x + page.Plot().GetHScale()->ValueToPixel(az, &area),
                                   o.y + page.Plot().GetVScale()->ValueToPixel(el, &area));
            };
            for (const auto& [az, el] : c.hatched) EXPECT_TRUE(hatchedNear(dc, at(az, el))) << int(kind) << " " << az;
            for (const auto& [az, el] : c.clear) EXPECT_FALSE(hatchedNear(dc, at(az, el))) << int(kind) << " " << az;
            // A sky position is drawn inside an outline exactly when the epochs count it obstructed.
            for (int az = 5; az < 360; az += 10)
                for (int el = 4; el < 90; el += 10) {
                    const owl::TPoint p = at(az, el);
                    bool drawnInside = false, held = false;
                    for (const auto& outline : page.Plot().GetLastDrawn().obstructions)
                        drawnInside = drawnInside || insidePixels(outline, p.x - o.x, p.y - o.y);
                    for (const VSkyPolygon& polygon : c.polygons) held = held || bSkyPolygonHolds(SkyOutline(polygon), az, el);
                    EXPECT_EQ(drawnInside, held) << int(kind) << " " << az << "," << el;
                    EXPECT_EQ(drawnInside, obstructed.project.site->obstructions.FindObstruction(az, el) >= 0);
                }
            EXPECT_NE(page.Plot().GetTitle().find("(with obstructions)"), std::string::npos);
        }
    }
}

// The project's colour setting (NBCOLOR) decides the pens and brushes of
// every plot's series: black with styles and hatches below 16 colours, a
// colour per curve, count or satellite from 16 up.
TEST_F(EpochPlots, ColourSettingReachesEverySeries) {
    auto colouredPixels = [](owl::TMemoryDC& dc) {
        int n = 0;
        for (int y = 0; y < dc.GetSize().cy; y += 2)
            for (int x = 0; x < dc.GetSize().cx; x += 2) {
                const owl::TColor c = dc.GetPixel(x, y);
                const int spread = std::max({c.Red(), c.Green(), c.Blue()}) - std::min({c.Red(), c.Green(), c.Blue()});
                n += spread > 64;
            }
        return n;
    };
    for (int colours : {2, 16, 256}) {
        fixture.project.colorCount = colours;
        for (size_t k = 0; k < std::size(kKinds); ++k) {
            owl::TMemoryDC dc(1024, 768);
            vPaintEpochPlot(kKinds[k], fixture.project, *fixture.document, dc, false);
            if (colours == 2) EXPECT_EQ(colouredPixels(dc), 0) << kNames[k];
            else EXPECT_GT(colouredPixels(dc), 100) << kNames[k] << " at " << colours;
        }
    }
}

// The screen variant keeps a bitmap of its data: a repaint with nothing
// changed copies it, and a new reading of the project, a colour setting or a
// size draws the data again; the print variant draws them on every page.
TEST_F(EpochPlots, TheScreenPlotRepaintsFromItsKeptPaintUntilSomethingChanges) {
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        SCOPED_TRACE(kNames[k]);
        const std::string name = std::string("kept-") + kNames[k];
        fixture.project.colorCount = 256;
        VEpochPlotPage page(kKinds[k], fixture.project, *fixture.document, 1, {1024, 768}, true);
        auto paint = [&](owl::TDC& dc) { page.Paint(dc); };
        const std::string first = pngOfPaint(paint, name);
        EXPECT_TRUE(pngOfPaint(paint, name + "-again") == first);
        EXPECT_EQ(page.Plot().GetDataPaints(), 1);
        page.Plot().Refresh();
        EXPECT_TRUE(pngOfPaint(paint, name + "-read-again") == first);
        EXPECT_EQ(page.Plot().GetDataPaints(), 2);
        // Two colours: the kept bitmap goes, the plot shows what a new plot shows.
        fixture.project.colorCount = 2;
        page.Plot().ApplyColorCount(2);
        const std::string two = pngOfPaint(paint, name + "-two-colours");
        EXPECT_EQ(page.Plot().GetDataPaints(), 3);
        auto fresh = [&](owl::TDC& dc) {
            vPaintEpochPlot(kKinds[k], fixture.project, *fixture.document, dynamic_cast<owl::TMemoryDC&>(dc), true);
        };
        EXPECT_TRUE(two == pngOfPaint(fresh, name + "-two-colours-new"));
        page.Plot().SetClientSize({900, 700});
        page.Plot().ArrangeDecorations({900, 700});
        pngOfPaint(paint, name + "-resized");
        EXPECT_EQ(page.Plot().GetDataPaints(), 4);

        VEpochPlotPage print(kKinds[k], fixture.project, *fixture.document, 0, {1024, 768}, true);
        auto printed = [&](owl::TDC& dc) { print.Paint(dc); };
        pngOfPaint(printed, name + "-print-variant");
        pngOfPaint(printed, name + "-print-variant-again");
        EXPECT_EQ(print.Plot().GetDataPaints(), 2);
    }
}

// A sky plot drawn again at another size, or after reading other tracks,
// shows what a new plot shows there: nothing of its paint before stays.
TEST_F(EpochPlots, ASkyPlotResizedOrReadAgainDrawsAsANewOne) {
    for (VEpochPlotKind kind : {VEpochPlotKind::kPolar, VEpochPlotKind::kRectangular}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::string name = "sky-again-" + std::to_string(static_cast<int>(kind));
        fixture.project.parameters.elevationMask = 10;
        VEpochPlotPage page(kind, fixture.project, *fixture.document, 1, {1024, 768}, true);
        auto paint = [&](owl::TDC& dc) { page.Paint(dc); };
        auto fresh = [&](owl::TDC& dc) {
            VEpochPlotPage(kind, fixture.project, *fixture.document, 1, {900, 700}, true).Paint(dc);
        };
        pngOfPaint(paint, name);
        page.Plot().SetClientSize({900, 700});
        page.Plot().ArrangeDecorations({900, 700});
        EXPECT_TRUE(pngOfPaint(paint, name + "-resized") == pngOfPaint(fresh, name + "-resized-new"));
        fixture.project.parameters.elevationMask = 25;
        page.Plot().Refresh();
        EXPECT_TRUE(pngOfPaint(paint, name + "-read-again") == pngOfPaint(fresh, name + "-read-again-new"));
    }
}

TEST_F(EpochPlots, OnTheScreenTheViewDrawsTheSameAsTheBitmap) {
    owl::TApplication app("plots");
    auto* frame = new owl::TFrameWindow(nullptr, "Plot");
    frame->Attr.W = 900;
    frame->Attr.H = 700;
    owl::TDocument projectDocument;
    auto* view =
        pNewPrintableGraphView(VEpochPlotKind::kPolar, projectDocument, frame, fixture.project, *fixture.document);
    frame->SetClientWindow(view);
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(owl::SW_SHOW);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetDataPaints() > 0; }, "the plot's data painted"));
    ASSERT_TRUE(owl::uitest::Screenshot(*view, (plotfixture::outDir() / "polar-window.png").string()));
    const VDrawnRecord bitmap = Paint(VEpochPlotKind::kPolar, false);
    const VDrawnRecord& screen = view->GetLastDrawn();
    ASSERT_EQ(screen.series.size(), bitmap.series.size());
    for (size_t i = 0; i < screen.series.size(); ++i) {
        EXPECT_EQ(screen.series[i].series, bitmap.series[i].series);
        EXPECT_EQ(screen.series[i].starts, bitmap.series[i].starts);
    }
    std::string error;
    const std::string pdf = (plotfixture::outDir() / "polar-window.pdf").string();
    EXPECT_TRUE(view->PrintToPdf(pdf, error)) << error;
}

// A label is placed clear of those written before it: where it stands, else
// up to three text heights below or above, then beside its point; with all
// of these taken it is left out. The same name on the same pixels (a pass of one epoch, named at both
// its ends) is no overlap.
TEST(SkyLabelPlacement, ALabelMovesClearOfThoseBeforeIt) {
    const owl::TRect at{100, 100, 120, 112};
    auto label = [](const char* text, const owl::TRect& box) { return VDrawnLabel{0, 0, text, box}; };
    const struct {
        const char* what;
        const char* text;
        std::vector<VDrawnLabel> placed;
        bool placedAtAll;
        owl::TRect expected;
    } cases[] = {
        {"nothing there", "G5", {}, true, at},
        {"another name beside it", "G5", {label("G2", at.OffsetBy(20, 0))}, true, at},
        {"another name on the spot", "G5", {label("G2", at)}, true, at.OffsetBy(0, 12)},
        {"another name a pixel into it", "G5", {label("G2", at.OffsetBy(5, 11))}, true, at.OffsetBy(0, -12)},
        {"the same name on the spot", "G2", {label("G2", at)}, true, at},
        {"the same name a pixel off", "G2", {label("G2", at.OffsetBy(1, 0))}, true, at.OffsetBy(0, 12)},
        {"below taken too", "G5", {label("G2", at), label("G7", at.OffsetBy(0, 12))}, true, at.OffsetBy(0, -12)},
        {"the spot, below and above taken",
         "G5",
         {label("G2", at), label("G7", at.OffsetBy(3, 12)), label("G9", at.OffsetBy(-3, -12))},
         true,
         at.OffsetBy(0, 24)},
        {"above and below taken, the right free",
         "G5",
         {label("G2", at.InflatedBy(0, 36))},
         true,
         at.OffsetBy(20, 0)},
        {"above, below and the right taken, the left free",
         "G5",
         {label("G2", at.InflatedBy(0, 36)), label("G7", at.OffsetBy(20, 0).InflatedBy(0, 36))},
         true,
         at.OffsetBy(-20, 0)},
        {"every place taken", "G5", {label("G2", at.InflatedBy(20, 36))}, false, at},
        {"a label of an area without labels", "G5", {label("G2", {})}, true, at},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owl::TRect box = at;
        EXPECT_EQ(bPlaceSkyLabel(box, c.text, c.placed), c.placedAtAll);
        if (c.placedAtAll) {
            EXPECT_EQ(box, c.expected);
        }
    }
}

// The plot's own numbers (a polar plot's ring and azimuth numbers) are never
// covered: unlike a label, even a label of the same text on the same pixels
// moves off them.
TEST(SkyLabelPlacement, ALabelMovesClearOfThePlotsOwnNumbers) {
    const owl::TRect at{100, 100, 120, 112};
    const struct {
        const char* what;
        std::vector<owl::TRect> grid;
        std::vector<VDrawnLabel> placed;
        bool placedAtAll;
        owl::TRect expected;
    } cases[] = {
        {"a number beside it", {at.OffsetBy(20, 0)}, {}, true, at},
        {"a number on the spot", {at}, {}, true, at.OffsetBy(0, 12)},
        {"a number under its corner", {owl::TRect{119, 111, 125, 118}}, {}, true, at.OffsetBy(0, -12)},
        {"numbers on the spot and below, a label above",
         {at, at.OffsetBy(0, 12)},
         {{0, 0, "G7", at.OffsetBy(0, -12)}},
         true,
         at.OffsetBy(0, 24)},
        {"numbers over every place", {at.InflatedBy(20, 36)}, {}, false, at},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owl::TRect box = at;
        EXPECT_EQ(bPlaceSkyLabel(box, "G5", c.placed, c.grid), c.placedAtAll);
        if (c.placedAtAll) {
            EXPECT_EQ(box, c.expected);
        }
    }
    owl::TRect box = at;
    EXPECT_TRUE(bPlaceSkyLabel(box, "15", {}, {at}));
    EXPECT_EQ(box, at.OffsetBy(0, 12)) << "a label with a number's text on its pixels moves too";
}

// The polar plot of a whole day, on the screen and with the printer's fonts,
// writes no satellite's name over a ring number or an azimuth number.
TEST_F(EpochPlots, PolarSkyPlotLabelsStayClearOfTheRingNumbers) {
    for (int onScreen : {1, 0}) {
        SCOPED_TRACE(onScreen ? "screen" : "print");
        VDrawnRecord drawn;
        if (onScreen) {
            drawn = Paint(VEpochPlotKind::kPolar, false, "polar-rings-screen.png");
        } else {
            const owl::TSize a4{1123, 794};
            owl::TMemoryDC dc(a4.cx, a4.cy);
            VEpochPlotPage page(VEpochPlotKind::kPolar, fixture.project, *fixture.document, 0, a4, false);
            page.Paint(dc);
            EXPECT_TRUE(dc.SaveAsPng((plotfixture::outDir() / "polar-rings-print.png").string()));
            drawn = page.Plot().GetLastDrawn();
        }
        ASSERT_EQ(drawn.grid.size(), 10u) << "six ring numbers and four azimuths";
        ASSERT_GT(drawn.labels.size(), 20u);
        for (const VDrawnLabel& l : drawn.labels) {
            for (const owl::TRect& g : drawn.grid) {
                const bool over = l.box.left < g.right && g.left < l.box.right && l.box.top < g.bottom &&
                                  g.top < l.box.bottom;
                EXPECT_FALSE(over) << l.text << " at " << l.box.left << "," << l.box.top << " over the number at "
                                   << g.left << "," << g.top;
            }
        }
    }
}

// On both sky plots of a whole day no two satellites' labels overlap, so
// that "G2" over "G5" never reads "G25".
TEST_F(EpochPlots, SkyPlotLabelsDoNotOverlap) {
    for (VEpochPlotKind kind : {VEpochPlotKind::kPolar, VEpochPlotKind::kRectangular}) {
        SCOPED_TRACE(kNames[static_cast<int>(kind)]);
        const VDrawnRecord drawn = Paint(kind, false, std::string("labels-") + kNames[static_cast<int>(kind)] + ".png");
        ASSERT_GT(drawn.labels.size(), 20u);
        std::set<std::string> named;
        for (size_t i = 0; i < drawn.labels.size(); ++i) {
            const VDrawnLabel& a = drawn.labels[i];
            ASSERT_FALSE(a.box.IsEmpty()) << a.text;
            named.insert(a.text);
            for (size_t j = 0; j < i; ++j) {
                const VDrawnLabel& b = drawn.labels[j];
                if (a.text == b.text && a.box == b.box) continue;
                const bool overlap = a.box.left < b.box.right && b.box.left < a.box.right &&
                                     a.box.top < b.box.bottom && b.box.top < a.box.bottom;
                EXPECT_FALSE(overlap) << a.text << " at " << a.box.left << "," << a.box.top << " over " << b.text
                                      << " at " << b.box.left << "," << b.box.top;
            }
        }
        for (const VDrawnSeries& s : drawn.series) {
            EXPECT_TRUE(named.count(sSatelliteName(s.series))) << int(s.series) << " is named somewhere";
        }
    }
}

}  // namespace
