// An area that keeps a bitmap of its data paint: the repaint shows what a
// drawn paint shows, and every change the picture depends on (the data, the
// size, the place or the colours) draws the data again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "indep/convert/dtserv.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/testing/guitest.h"
#include "win/wingraph/tests/samplegraph.h"
#include "win/wingraph/tests/testpictures.h"

namespace {

// The sample manager with a colour count the user sets, as the programs' managers have.
class CountedManager : public sample::Manager {
public:
    bool SetColorCount(int count) override {
        const bool changed = count != configured;
        configured = count;
        return changed;
    }
    int GetColorCount(owl::TDC& dc) override { return std::min(sample::Manager::GetColorCount(dc), configured); }

private:
    int configured = 1 << 24;
};

// The sample graph, whose data can grow by one more line, in a host that may keep its areas' paints.
class Host : public sample::Host {
public:
    bool keep = true;
    bool moreData = false;
    bool crowded = false;
    bool KeepsDataPaint(const VGraphAreaAbstract&) const override { return keep; }
    bool DrawsDataInBands(const VGraphAreaAbstract& area) const override {
        return crowded && (&area == graph.polar || &area == graph.line);
    }
    // Crowded, what the bands are left comes first, and they draw it as it
    // comes: on the sky, lines and names until something is drawn on the DC,
    // then the sample's data; on the line plot, boxed names alone.
    void PaintData(VGraphAreaAbstract& area, owl::TDC& dc) override {
        if (crowded && &area == graph.polar) DrawCrowdedSky(area, dc);
        if (crowded && &area == graph.line) {
            ++dataPaints;
            DrawBoxedNames(area, dc);
            return;
        }
        sample::Host::PaintData(area, dc);
        if (moreData && &area == graph.line) {
            const double t0 = static_cast<double>(sample::kSpan.begin.GetSeconds());
            area.DrawSegments({{t0, 1}}, {{t0 + 14400, 9}}, 9, -1);
        }
    }

private:
    // Lines of several colours over one another and names on them from edge
    // to edge, hatched outlines across them and over the bands' edges, a box
    // drawn on the DC over them, the same names again in a larger font and
    // another box over those, a hatched outline drawn on the area's DC,
    // then more of both.
    static void DrawCrowdedSky(VGraphAreaAbstract& area, owl::TDC& dc) {
        for (int k = 0; k < 12; ++k) {
            TDPointArray line;
            for (int az = 0; az <= 360; az += 3) line.push_back({az + 7.0 * k, 5.0 + std::abs(85 - (az * (k + 2)) % 170)});
            area.DrawPolyline(line, static_cast<uint8_t>(k % 8 + 1));
            area.DrawLabel(static_cast<int>(line[k * 9].x), static_cast<int>(line[k * 9].y), std::string("G") + std::to_string(k));
        }
        area.FillOutline({{-10, 60}, {90, 3}, {200, 75}, {170, 190}, {60, 170}}, owl::TColor(128, 0, 0),
                         owl::HS_FDIAGONAL);
        area.FillOutline({{130, 10}, {200, 200}, {60, 120}}, owl::TColor(0, 96, 0), owl::HS_CROSS);
        area.DrawPolyline({{0, 80}, {360, 80}}, 2);
        dc.SelectObject(owl::TBrush(owl::TColor(250, 240, 200)));
        dc.Rectangle({40, 30, 130, 120});
        dc.RestoreBrush();
        dc.SelectObject(owl::TFont("DejaVu Sans", -20));
        for (int k = 0; k < 12; k += 3) area.DrawLabel(30 * k, 45, std::string("G") + std::to_string(k));
        dc.RestoreFont();
        dc.SelectObject(owl::TBrush(owl::TColor(200, 230, 250)));
        dc.Rectangle({0, 100, 240, 130});
        dc.RestoreBrush();
        owl::TDC& direct = area.GetPaintDC();
        owl::SelectHatchBrush(direct, owl::TColor(0, 0, 128), owl::HS_BDIAGONAL);
        const owl::TPoint outline[] = {{20, 15}, {150, 40}, {120, 160}, {30, 130}};
        direct.Polygon(outline, 4);
        direct.RestoreBrush();
        area.DrawPolyline({{0, 10}, {180, 80}, {360, 10}}, 3);
        area.DrawLabel(45, 20, "after");
    }
    // Names on background boxes of their own colours, across the lines.
    static void DrawBoxedNames(VGraphAreaAbstract& area, owl::TDC& dc) {
        const double t0 = static_cast<double>(sample::kSpan.begin.GetSeconds());
        dc.SetBkMode(owl::OPAQUE);
        for (int k = 0; k < 10; ++k) {
            dc.SetBkColor(owl::TColor(200 + 5 * k, 220, 255 - 9 * k));
            area.DrawLabel(static_cast<int>(t0 + 1400 * k), 9 - k, std::string("R") + std::to_string(k % 4));
        }
        dc.SetBkMode(owl::TRANSPARENT);
    }
};

constexpr owl::TSize kSize{640, 480};

void Make(Host& host, owl::TSize size = kSize) {
    host.SetScreenSize({1024, 768});
    host.SetClientSize(size);
    host.graph = sample::Build(host, VGraphDCManagerPtr(new CountedManager), 1);
    sample::Place(host.graph, size);
    sample::CreateAll(host);
}

// The host painted on a bitmap of its size, as PNG bytes (also left under the build tree).
std::string Picture(Host& host, const std::string& name) {
    const owl::TSize size = host.GetClientSize();
    owl::TMemoryDC dc(size.cx, size.cy);
    host.PaintTree(dc);
    return SavedPng(dc, name);
}

class KeptPaintTest : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);
    }
};

TEST_F(KeptPaintTest, ARepaintShowsTheKeptPaintPixelForPixel) {
    Host drawn, kept;
    drawn.keep = false;
    Make(drawn);
    Make(kept);
    const std::string expected = Picture(drawn, "kept-drawn");
    EXPECT_TRUE(Picture(kept, "kept-first") == expected);
    EXPECT_EQ(kept.dataPaints, 3);
    // Nothing changed: the areas copy their bitmaps and ask for no data.
    EXPECT_TRUE(Picture(kept, "kept-again") == expected);
    EXPECT_EQ(kept.dataPaints, 3);
    for (VGraphAreaAbstract* area : std::initializer_list<VGraphAreaAbstract*>{kept.graph.line, kept.graph.bars,
                                                                                 kept.graph.polar}) {
        EXPECT_TRUE(area->HasKeptPaint());
        EXPECT_EQ(area->GetDrawnPaints(), 1);
    }
    // A host that does not keep draws its data at every paint.
    Picture(drawn, "kept-drawn-again");
    EXPECT_EQ(drawn.dataPaints, 6);
    EXPECT_FALSE(drawn.graph.line->HasKeptPaint());
}

// The data are drawn on the cores in bands over the background, and an
// owner's own drawing after them straight on the bitmap: the same pixels.
// Drawn again, the bands share the rows as the lines crossed them: narrow
// where the lines crowd, the same pixels still.
TEST_F(KeptPaintTest, ACrowdedKeptPaintShowsTheDrawnPicture) {
    Host drawn, kept;
    drawn.keep = false;
    drawn.crowded = kept.crowded = true;
    Make(drawn);
    Make(kept);
    const std::string expected = Picture(drawn, "kept-crowded-drawn");
    EXPECT_TRUE(Picture(kept, "kept-crowded") == expected);
    EXPECT_TRUE(kept.graph.polar->HasKeptPaint());
    kept.ForgetKeptPaints();
    EXPECT_TRUE(Picture(kept, "kept-crowded-again") == expected);
}

// The decorations painted after an area whose bands still draw, while they
// draw, look as they would painted over the area: an opaque caption over
// part of the line plot and a transparent one whose text runs over it.
TEST_F(KeptPaintTest, DecorationsPaintedAfterABandedAreaLookAsOverIt) {
    Host drawn, kept;
    drawn.keep = false;
    for (Host* host : {&drawn, &kept}) {
        host->crowded = true;
        Make(*host);
        const VGraphDCManagerPtr& manager = host->graph.line->GetDCManager();
        VGraphFontPtr font(new VGraphFontManager);
        auto* opaque = host->Adopt(std::make_unique<VGraphDecorationHCaption>(host, manager, font, "Opaque over",
                                                                               owl::TA_CENTER, 1, true));
        auto* seeThrough = host->Adopt(std::make_unique<VGraphDecorationHCaption>(host, manager, font, "Seen through",
                                                                                   owl::TA_CENTER, 1, false));
        seeThrough->SetTransparent();
        opaque->MoveWindow(sample::Part(kSize, 0.15, 0.3, 0.35, 0.4));
        seeThrough->MoveWindow(sample::Part(kSize, 0.15, 0.12, 0.45, 0.22));
        opaque->Create();
        seeThrough->Create();
    }
    const std::string expected = Picture(drawn, "kept-covered-drawn");
    EXPECT_TRUE(Picture(kept, "kept-covered") == expected);
    EXPECT_TRUE(kept.graph.line->HasKeptPaint());
}

// Each change, made on a keeping host and on one that draws afresh: the
// areas it concerns draw their data again and the pictures stay equal.
TEST_F(KeptPaintTest, EachChangeThePictureDependsOnDrawsTheDataAgain) {
    using Change = std::function<void(Host&)>;
    struct Case {
        const char* name;
        Change change;
        bool line, bars, polar;  // which areas draw again
    } const cases[] = {
        {"data",
         [](Host& h) {
             h.moreData = true;
             h.graph.line->Invalidate(true);
         },
         true, false, false},
        {"size",
         [](Host& h) {
             h.SetClientSize({700, 520});
             sample::Place(h.graph, {700, 520});
         },
         true, true, true},
        {"place", [](Host& h) { h.graph.polar->MoveWindow(h.graph.polar->GetWindowRect().OffsetBy(-6, 4)); }, false,
         false, true},
        // One area told, all three drawn with the manager they share.
        {"colours", [](Host& h) { h.graph.bars->SetColorCount(2); }, true, true, true},
        {"all forgotten", [](Host& h) { h.ForgetKeptPaints(); }, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host kept, drawn;
        drawn.keep = false;
        Make(kept);
        Make(drawn);
        Picture(kept, "kept-before");
        c.change(kept);
        c.change(drawn);
        const std::string name = std::string("kept-") + c.name;
        EXPECT_TRUE(Picture(kept, name) == Picture(drawn, name + "-drawn"));
        EXPECT_EQ(kept.graph.line->GetDrawnPaints(), c.line ? 2 : 1);
        EXPECT_EQ(kept.graph.bars->GetDrawnPaints(), c.bars ? 2 : 1);
        EXPECT_EQ(kept.graph.polar->GetDrawnPaints(), c.polar ? 2 : 1);
    }
}

// A printer page is drawn at its own resolution: no area keeps a paint there.
TEST_F(KeptPaintTest, APrinterPageDrawsTheDataEachTime) {
    const std::filesystem::path pdf = WingraphOutDir() / "kept-page.pdf";
    owl::TPrintDC printer(pdf.string(), {842, 595}, 300);
    ASSERT_TRUE(printer.IsOk());
    Host page;
    Make(page, printer.GetPageSize());
    printer.StartDoc("Kept paint");
    for (int i = 0; i < 2; ++i) {
        printer.StartPage();
        page.PaintTree(printer);
        printer.EndPage();
    }
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(page.dataPaints, 6);
    EXPECT_FALSE(page.graph.line->HasKeptPaint());
}

}  // namespace
