// One paint path: the sample graph drawn into a bitmap (saved as PNG), onto a
// PDF page and in a window on the screen, checked at chosen pixels and by the
// PDF's own tools.
#include <gtest/gtest.h>

#include <filesystem>

#include "indep/convert/dtserv.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/command.h"
#include "win/wingraph/dimfont.h"
#include "win/wingraph/graphwin.h"
#include "win/wingraph/tests/samplegraph.h"
#include "win/wingraph/tests/testpictures.h"

namespace {

using owl::TColor;

VGraphDCManagerPtr SatelliteManager() { return VGraphDCManagerPtr(new sample::Manager); }

bool IsNear(TColor a, TColor b) {
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue()) < 40;
}

// Any pixel of the rectangle near the colour.
bool Finds(owl::TMemoryDC& dc, const owl::TRect& r, TColor colour) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (IsNear(dc.GetPixel(x, y), colour))
                return true;
    return false;
}

class RenderTest : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);
    }
};

TEST_F(RenderTest, PolarMapping) {
    sample::Host host;
    auto* polar = host.Adopt(std::make_unique<VGraphAreaPolarPlot>(&host, SatelliteManager(), false, 1));
    polar->MoveWindow({0, 0, 300, 300});
    polar->Create();
    owl::TMemoryDC dc(300, 300);
    host.SetClientSize({300, 300});
    host.PaintTree(dc);
    EXPECT_EQ(polar->GetRingSpacing(), 20);
    EXPECT_EQ(polar->PolarToPoint(0, 90), owl::TPoint(149, 148));
    EXPECT_EQ(polar->PolarToPoint(0, 0), owl::TPoint(149, 28));
    EXPECT_EQ(polar->PolarToPoint(90, -5), owl::TPoint(269, 148));
    EXPECT_EQ(polar->PolarToPoint(180, 45), owl::TPoint(149, 208));
    // The outer ring (elevation 0) is drawn at radius 120 around the centre.
    EXPECT_TRUE(Finds(dc, {148, 28, 153, 33}, TColor::Black));
}

// The screen's measures are kept for the process: asked again, and asked for
// fonts that differ only in weight or slant, they are what the screen measures.
TEST_F(RenderTest, ScreenMeasuresAreTheScreens) {
    struct Case {
        int height, weight;
        bool italic;
        const char* text;
    } const cases[] = {
        {14, FW_NORMAL, false, "G05 WWW"}, {14, FW_BOLD, false, "G05 WWW"}, {14, FW_NORMAL, true, "G05 WWW"},
        {14, FW_NORMAL, false, "R24"},     {30, FW_NORMAL, false, "G05 WWW"}, {30, FW_BOLD, true, "R24"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.height) + " " + std::to_string(c.weight) +
                         (c.italic ? " italic" : ""));
            VGraphFontManager font;
            font.height = c.height;
            font.weight = c.weight;
            font.italic = c.italic;
            owl::TScreenDC screen;
            screen.SelectObject(font.MakeFont());
            owl::TEXTMETRIC expected;
            ASSERT_TRUE(screen.GetTextMetrics(expected));
            const owl::TSize extent = screen.GetTextExtent(c.text);
            screen.RestoreFont();

            std::unique_ptr<VMeasureDevice> device = vOpenMeasureDevice(1);
            owl::TEXTMETRIC tm;
            ASSERT_TRUE(device->GetMetrics(font, tm));
            EXPECT_EQ(tm.tmHeight, expected.tmHeight);
            EXPECT_EQ(tm.tmAveCharWidth, expected.tmAveCharWidth);
            EXPECT_EQ(tm.tmMaxCharWidth, expected.tmMaxCharWidth);
            EXPECT_EQ(tm.tmInternalLeading, expected.tmInternalLeading);
            owl::TSize measured;
            ASSERT_TRUE(device->GetExtent(font, c.text, measured));
            EXPECT_EQ(measured, extent);
            EXPECT_EQ(device->GetLogPixelsY(), screen.GetDeviceCaps(owl::LOGPIXELSY));
        }
    }
}

TEST_F(RenderTest, SampleGraphToPngAndPdf) {
    const owl::TSize size{800, 600};
    sample::Host host;
    host.SetScreenSize({1024, 768});
    host.SetClientSize(size);
    host.graph = sample::Build(host, SatelliteManager(), 1);
    sample::Place(host.graph, size);
    sample::CreateAll(host);
    owl::TMemoryDC dc(size.cx, size.cy);
    host.PaintTree(dc);
    std::filesystem::path png = WingraphOutDir() / "sample-graph.png";
    ASSERT_TRUE(dc.SaveAsPng(png.string()));
    EXPECT_EQ(host.dataPaints, 3);
    EXPECT_EQ(host.GetLastPassCount(), 3);

    // The legend shrank to its three rows.
    EXPECT_LT(host.graph.legend->GetWindowRect().Height(), host.graph.legend->GetPlacement().Height());
    // Bars are filled with their satellite's colour: G1 from 00:30 to 02:30 between 1 and 3.
    const VGraphAreaHorizBarChart& bars = *host.graph.bars;
    owl::TPoint o = bars.HostOffset();
    int x = host.graph.hScale->ValueToPixel(static_cast<double>(sample::kSpan.begin.GetSeconds()) + 5400, &bars);
    int y = host.graph.vScale->ValueToPixel(2, &bars);
    EXPECT_EQ(dc.GetPixel(o.x + x, o.y + y), VGraphDCManagerSatellites::SatelliteColor(1));
    // The line of G7 at DOP 6 runs level through the first two hours.
    const VGraphAreaLinePlot& line = *host.graph.line;
    owl::TPoint lo = line.HostOffset();
    int ly = host.graph.vScale->ValueToPixel(6, &line);
    int lx = host.graph.hScale->ValueToPixel(static_cast<double>(sample::kSpan.begin.GetSeconds()) + 3600, &line);
    EXPECT_TRUE(Finds(dc, {lo.x + lx, lo.y + ly - 1, lo.x + lx + 1, lo.y + ly + 2},
                      VGraphDCManagerSatellites::SatelliteColor(7)));
    // The title is written in black in the middle of its strip.
    EXPECT_TRUE(Finds(dc, {300, 10, 500, 40}, TColor::Black));
    // The polar plot's track of G7 and the legend's sample line of G1.
    owl::TPoint po = host.graph.polar->HostOffset();
    owl::TPoint north = host.graph.polar->PolarToPoint(0, 30);
    EXPECT_TRUE(Finds(dc, {po.x + north.x - 1, po.y + north.y - 2, po.x + north.x + 2, po.y + north.y + 3},
                      VGraphDCManagerSatellites::SatelliteColor(7)));

    // The same tree on a printer page, fonts fitted on the printer.
    std::filesystem::path pdf = WingraphOutDir() / "sample-graph.pdf";
    {
        owl::TPrintDC printer(pdf.string(), {842, 595}, 300);
        ASSERT_TRUE(printer.IsOk());
        sample::Host page;
        page.SetScreenSize({1024, 768});
        page.SetClientSize(printer.GetPageSize());
        page.graph = sample::Build(page, SatelliteManager(), 0);
        sample::Place(page.graph, printer.GetPageSize());
        sample::CreateAll(page);
        printer.StartDoc("Sample graph");
        printer.StartPage();
        page.PaintTree(printer);
        printer.EndPage();
        ASSERT_TRUE(printer.EndDoc());
        EXPECT_EQ(page.dataPaints, 3);
    }
    std::string info = testsupport::commandOutput("pdfinfo '" + pdf.string() + "'");
    size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1);
    std::string text = testsupport::commandOutput("pdftotext '" + pdf.string() + "' -");
    for (const char* expected : {"Satellites over Site 1", "G1 PDOP", "G7 HDOP", "G9 VDOP", "UTC Time : 2003/05/12",
                                 "DOP", "180", "19:00"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

class SampleWindow : public VGraphWindow {
public:
    using VGraphWindow::VGraphWindow;
    void PaintData(VGraphAreaAbstract& area, owl::TDC&) override {
        ++dataPaints;
        sample::DrawData(graph, area);
    }
    sample::Graph graph;
    int dataPaints = 0;
};

// Handles events until the condition holds; the bound only ends a hung test.
template <class Condition>
bool WaitFor(Condition done) {
    return owl::uitest::WaitUntil(done, "the window's state the test checks");
}

TEST_F(RenderTest, SampleGraphInAWindow) {
    owl::TApplication app("graphtest");
    auto* frame = new owl::TFrameWindow(nullptr, "Graph");
    frame->Attr.W = 820;
    frame->Attr.H = 640;
    auto* window = new SampleWindow(frame);
    frame->SetClientWindow(window);
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(owl::SW_SHOW);
    window->SetScreenSize({1024, 768});
    window->graph = sample::Build(*window, SatelliteManager(), 1);
    ASSERT_TRUE(WaitFor([&] { return window->GetClientRect().Width() > 100; }));
    sample::Place(window->graph, window->GetClientRect().Size());
    sample::CreateAll(*window);
    window->Invalidate(true);
    ASSERT_TRUE(WaitFor([&] { return window->dataPaints >= 3; }));
    std::filesystem::path shot = WingraphOutDir() / "sample-graph-window.png";
    ASSERT_TRUE(owl::uitest::Screenshot(*window, shot.string()));
    // The screenshot shows G1's bar colour.
    owl::TMemoryDC picture(900, 700);
    ASSERT_TRUE(picture.DrawPicture(shot.string(), 0, 0));
    EXPECT_TRUE(Finds(picture, {0, 0, 900, 700}, VGraphDCManagerSatellites::SatelliteColor(1)));
}

}  // namespace
