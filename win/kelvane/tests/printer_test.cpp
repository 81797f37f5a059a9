/*
 * Prints small views to PDF files in a temporary folder and reads the results back through
 * pdfinfo, pdftotext and pdftoppm. A test queues a step that will answer the print dialog, then
 * hands a view factory to the print service; the step must be queued first, because the dialog
 * runs inside the print call. The fixture records message boxes instead of showing them, so a test
 * can check both the paper and what the user would be told. Views are made anew for a print and
 * may be gone when it returns, so what they learn while painting is left in statics or in a flag
 * of the test. The fit of a graph to its page is also tested by plain arithmetic, with no window
 * or printer.
 */
#include "win/kelvane/printer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dc.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/winext/msgboxr.h"

namespace {

// Returns what the command writes to standard output. Its exit status is dropped and a pipe that
// can't be opened gives an empty text, so callers notice a failure by missing content. The command
// goes through the shell, which is why paths are put in quotes.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        // fread gives 0 at the end or on an error, which ends the loop. The buffer has no closing
        // zero, so the count must go along to append.
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Reads the number from the "Pages:" line; stoi skips the blanks that pad it. With no such line,
// as when the PDF was never made, the result is -1, which no expected page count equals.
int PdfPages(const std::string& pdf) {
    std::istringstream in(RunCommand("pdfinfo '" + pdf + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Pages:", 0) == 0)
            return std::stoi(line.substr(6));
    return -1;
}

// The "-" sends the text to standard output, where RunCommand picks it up. pdftotext marks page
// ends with a form feed, which the listing test looks for.
std::string PdfText(const std::string& pdf) { return RunCommand("pdftotext -layout '" + pdf + "' - 2>/dev/null"); }

// A print view of text lines: it says how many lines it has and paints the
// page the printer asks for.
class TextView : public owl::TWindow, public VPrintWindowAbstract {
public:
    TextView(owl::TWindow* parent, owl::TPrinter* printer, int lines)
        : owl::TWindow(parent, "Listing"), printer_(printer), lines_(lines) {
        Attr.Style = owl::WS_CHILD | owl::WS_VISIBLE;
        Attr.W = 400;
        Attr.H = 300;
    }
    owl::TPrintout* CreatePrintout() override {
        return new VPrintoutGenericText("Listing", this, printer_, VPrintoutGeneric::kProportional);
    }
    // Answers two size queries by filling the caller's structure through p2; other messages go to
    // the base class. The line count goes into both answers, so they must change together.
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override {
        if (msg == WM_TEXTEXTENT) {
            auto* extent = reinterpret_cast<int*>(p2);
            extent[0] = 80;
            extent[1] = lines_;
            return 0;
        }
        if (msg == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<TMinMaxInfo*>(p2);
            info->ptMaxSize = owl::TPoint(32000, lines_);
            info->ptMaxTrackSize = owl::TPoint(32000, 32000);
            return 0;
        }
        return owl::TWindow::DefaultProcessing(msg, p1, p2);
    }
    void Paint(owl::TDC& dc, bool, const owl::TRect& rect) override {
        owl::TEXTMETRIC tm;
        dc.GetTextMetrics(tm);
        // At least 1, because the next step divides by it.
        const int lineHeight = std::max(1, tm.tmHeight + tm.tmExternalLeading);
        // Lines start at the logical origin, an inch into the page.
        const int perPage = std::max(1, rect.bottom / lineHeight);
        // Kept for the test, which has no pointer to the view once the print call is over.
        lastPerPage = perPage;
        owl::TPrintDialog::TData& setup = printer_->GetSetup();
        setup.MinPage = 1;
        // Rounds up, so a last page that is partly filled still counts.
        setup.MaxPage = (lines_ + perPage - 1) / perPage;
        // A FromPage below 1 means no page was asked for; the first is painted then.
        const int page = setup.FromPage < 1 ? 1 : setup.FromPage;
        for (int i = 0; i < perPage; ++i) {
            // The index counts from 0 while pages and printed line numbers count from 1.
            const int line = (page - 1) * perPage + i;
            if (line >= lines_)
                break;
            dc.TextOut(0, i * lineHeight, "Line " + std::to_string(line + 1));
        }
    }

    static inline int lastPerPage = 0;

private:
    // Not owned; it must outlive the view, as Paint writes the page range into its setup.
    owl::TPrinter* printer_;
    int lines_;
};

// Unlike TextView it reports no page range when it paints. The tests find its one text in the PDF
// to tell that the painting reached the paper.
class GraphView : public owl::TWindow, public VPrintWindowAbstract {
public:
    owl::TPrintout* CreatePrintout() override {
        return new VPrintoutGenericGraph("Graph", this, VPrintoutGeneric::kProportional);
    }
    explicit GraphView(owl::TWindow* parent) : owl::TWindow(parent, "Graph") {
        Attr.Style = owl::WS_CHILD | owl::WS_VISIBLE;
        Attr.W = 400;
        Attr.H = 200;
    }
    void Paint(owl::TDC& dc, bool, const owl::TRect&) override { dc.TextOut(20, 20, "Satellites in view"); }
};

// A printable screen view that makes a print view over the host.
class Printable : public VPrintableWindowAbstract {
public:
    // Must be set before printing: calling an empty std::function throws std::bad_function_call.
    std::function<owl::TWindow*()> make;
    owl::TWindow* CreatePrintWindow() override { return make(); }
};

class Printing : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Saved before the ASSERT below can leave SetUp early, since TearDown runs even then and
        // puts this presenter back.
        previous_ = vSetMessageBoxPresenter(&boxes_);
        host_ = std::make_unique<owl::TDialog>(nullptr, owl::TDialogRes{"Host", 300, 250, false, {}});
        ASSERT_TRUE(host_->Create());
        // A settings file in the test's own folder keeps one test's paper choice from reaching
        // another test or the user's settings.
        VPrinterKelvane::SetSettingsFile((dir_ / "TRELVUN.INI").string());
    }
    void TearDown() override {
        VPrinterKelvane::SetSettingsFile("");
        // The host goes while the recorder is still in place, so a box raised by its destruction
        // is recorded too. The recorder must be unhooked before the fixture's members are
        // destroyed.
        host_.reset();
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    // Answers the print dialog: the file, then OK.
    void ChooseFile(const std::string& pdf, bool allPages = false) {
        // The step runs later, when the dialog is up, so it holds copies: the caller's strings may
        // be temporaries that are gone by then.
        owl::PushModalStep([pdf, allPages](owl::TWindow& dialog) {
            dialog.SetDlgItemText(IDC_PRINT_FILE, pdf);
            if (allPages) {
                // A check set by code is not a click, so the other choice is cleared by hand.
                dialog.CheckDlgButton(IDC_PRINT_CURRENT, false);
                dialog.CheckDlgButton(IDC_PRINT_ALL, true);
            }
            static_cast<owl::TDialog&>(dialog).PressButton(owl::IDOK);
        });
    }

    // A printable view whose print view is a graph over the host.
    Printable GraphFactory() {
        Printable view;
        // Captures the fixture, so the returned factory must not outlive the test. The view needs
        // host_ as its parent and is created before it is handed over.
        view.make = [this] {
            auto* w = new GraphView(host_.get());
            w->Create();
            return w;
        };
        return view;
    }

    testsupport::TempDir dir_;
    std::unique_ptr<owl::TDialog> host_;
    VRecordingMessageBoxPresenter boxes_;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(Printing, TextPrintoutFillsAsManyPagesAsItsLinesNeed) {
    const VPrintServerHandle service;
    owl::TPrinter* printer = service->GetPrinter();
    ASSERT_NE(dynamic_cast<VPrinterKelvane*>(printer), nullptr);
    Printable view;
    int lines = 0;
    // Captures lines by reference, so the same factory gives a longer view on the second print.
    view.make = [&] {
        auto* w = new TextView(host_.get(), printer, lines);
        w->Create();
        return w;
    };
    // A one-line print tells how many lines the view puts on a page; then
    // print a page and one line more.
    lines = 1;
    const std::string probe = (dir_ / "probe.pdf").string();
    ChooseFile(probe);
    service->PrintFromFactory(&view);
    // Fatal on failure, because the second print's length rests on this measurement.
    ASSERT_EQ(PdfPages(probe), 1);
    // The static starts at 0, so a view that was never painted stops here as well as a page that
    // holds too few lines.
    ASSERT_GT(TextView::lastPerPage, 10);
    // The smallest count that needs a second page: with 60 to a page, 61 lines give (61 + 59) / 60
    // = 2.
    lines = TextView::lastPerPage + 1;

    const std::string pdf = (dir_ / "listing.pdf").string();
    ChooseFile(pdf);
    service->PrintFromFactory(&view);
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(PdfPages(pdf), 2);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Line 1\n"), std::string::npos);
    EXPECT_NE(text.find("Line " + std::to_string(lines)), std::string::npos);
    // Nothing is painted past the last line, even though page 2 has room for more.
    EXPECT_EQ(text.find("Line " + std::to_string(lines + 1)), std::string::npos);
    EXPECT_NE(text.find('\f'), std::string::npos);  // the page break
}

TEST_F(Printing, GraphPrintoutIsOnePageAndKeepsThePaperChoice) {
    const VPrintServerHandle service;
    // The paper choice belongs to the concrete printer class, so the service's general pointer is
    // cast and checked first.
    auto* printer = dynamic_cast<VPrinterKelvane*>(service->GetPrinter());
    ASSERT_NE(printer, nullptr);
    Printable view = GraphFactory();
    const std::string pdf = (dir_ / "graph.pdf").string();
    ChooseFile(pdf, true);  // all pages asked: a graph still has one
    service->PrintFromFactory(&view);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_NE(PdfText(pdf).find("Satellites in view"), std::string::npos);

    // Changed after the first print, so the same service must take up the new choice for the next
    // one.
    printer->GetChoice().landscape = true;
    const std::string wide = (dir_ / "wide.pdf").string();
    ChooseFile(wide);
    service->PrintFromFactory(&view);
    EXPECT_EQ(PdfPages(wide), 1);
    // pdfinfo gives width before height in points; A4 on its side is about 842 by 595.
    EXPECT_NE(RunCommand("pdfinfo '" + wide + "'").find("842 x 595"), std::string::npos);
    // The choice is in the settings for the next run of the program.
    VPrinterKelvane again;
    EXPECT_TRUE(again.GetChoice().landscape);
}

// Fit must enlarge one axis of the logical extent until it has the page's proportions. A 400 by
// 200 window on a 2480 by 3508 page keeps its width and gets a height of about 400 * 3508 / 2480 =
// 566, with the origin near -183 so that the window is centred.
TEST(GraphFit, TheWholeWindowShowsWithItsProportionsOnEveryPage) {
    struct Case {
        const char* what;
        owl::TSize client, page;
    };
    // The slightly wide window matters: 400 by 300 is wider than high, yet less so than the
    // landscape page, so it is the width that grows, to about 424. Choosing the axis by the
    // window's shape alone would fail here.
    const Case cases[] = {
        {"wide window, portrait page", {400, 200}, {2480, 3508}},
        {"tall window, portrait page", {200, 400}, {2480, 3508}},
        {"slightly wide window, landscape page", {400, 300}, {3508, 2480}},
        {"very wide window, landscape page", {1000, 200}, {3508, 2480}},
        {"tall window, landscape page", {300, 500}, {3508, 2480}},
        {"square window, square page", {300, 300}, {1000, 1000}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the checks are the same for each.
        SCOPED_TRACE(c.what);
        owl::TSize extent;
        owl::TPoint origin;
        VPrintoutGenericGraph::Fit(c.client, c.page, owl::TRect(0, 0, c.page.cx, c.page.cy),
                                   VPrintoutGeneric::kProportional, extent, origin);
        // The logical extent holds the whole window and has the page's proportions.
        EXPECT_GE(extent.cx + 1, c.client.cx);
        // The 1 allows for an extent rounded down to whole units.
        EXPECT_GE(extent.cy + 1, c.client.cy);
        // One axis keeps the window's own size, so the window is printed as large as the page
        // permits.
        EXPECT_TRUE(extent.cx == c.client.cx || extent.cy == c.client.cy);
        EXPECT_NEAR(static_cast<double>(extent.cx) / extent.cy, static_cast<double>(c.page.cx) / c.page.cy, 0.01);
        // The window sits in the middle of the axis that grew.
        EXPECT_NEAR(-origin.x * 2, extent.cx - c.client.cx, 1);
        // The origin is minus half the growth. Halving an odd growth loses a unit, hence the
        // tolerance.
        EXPECT_NEAR(-origin.y * 2, extent.cy - c.client.cy, 1);
    }
    owl::TSize extent;
    owl::TPoint origin;
    // Stretched mode gives up the proportions: the extent is the window itself and each axis gets
    // its own scale.
    VPrintoutGenericGraph::Fit({400, 300}, {3508, 2480}, owl::TRect(0, 0, 3508, 2480), VPrintoutGeneric::kStretched,
                               extent, origin);
    EXPECT_EQ(extent, owl::TSize(400, 300));
}

// A graph of a frame round its client area and a solid square.
class FramedGraph : public GraphView {
public:
    using GraphView::GraphView;
    void Paint(owl::TDC& dc, bool, const owl::TRect&) override {
        const owl::TRect client = GetClientRect();
        // Kept because the test needs the size that was in force while painting to work out the
        // scale.
        painted = client;
        dc.SelectObject(owl::TPen(owl::TColor::Black, 4));
        // With no brush the rectangle is an outline, so the page's middle column stays free of
        // fill.
        dc.SelectObject(owl::TBrush::Null());
        // Inset by half the pen's width of 4, so the stroke lies inside the client area and its
        // outer edge marks the window's edge.
        dc.Rectangle(owl::TRect(2, 2, client.right - 2, client.bottom - 2));
        dc.RestoreObjects();
        // 100 units each way. The test measures it in pixels to get the scale, so its size and the
        // divisor there must change together.
        dc.FillRect(owl::TRect(150, 100, 250, 200), owl::TBrush(owl::TColor(255, 0, 0)));
        dc.TextOut(20, 20, "Satellites in view");
        // Outside the client area: not on the screen, so not on the page either.
        const owl::TRect beside(client.right + 5, 0, client.right + 60, client.bottom);
        // Blue is used nowhere else in the view, so a blue pixel on the page means that painting
        // was not clipped to the client area.
        dc.FillRect(beside, owl::TBrush(owl::TColor(0, 0, 255)));
    }
    static inline owl::TRect painted;
};

TEST_F(Printing, LandscapeGraphFitsThePageWithoutStretching) {
    const VPrintServerHandle service;
    auto* printer = dynamic_cast<VPrinterKelvane*>(service->GetPrinter());
    ASSERT_NE(printer, nullptr);
    printer->GetChoice().landscape = true;
    Printable view;
    view.make = [this] {
        auto* w = new FramedGraph(host_.get());
        w->Create();
        return w;
    };
    const std::string pdf = (dir_ / "landscape.pdf").string();
    ChooseFile(pdf);
    service->PrintFromFactory(&view);
    ASSERT_EQ(PdfPages(pdf), 1);
    EXPECT_NE(PdfText(pdf).find("Satellites in view"), std::string::npos);
    const std::string png = (dir_ / "landscape").string();
    // pdftoppm adds ".png" to the name by itself, so the name is passed without it.
    RunCommand("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + png + "'");
    const char* keep = std::getenv("ORBELLE_BUILD_DIR");
    // The picture is copied before the pixel checks, so it is there to look at when they fail.
    // Overwriting lets a repeated run succeed, where copy_file would otherwise throw.
    if (keep) {
        std::filesystem::create_directories(std::filesystem::path(keep) / "screenshots");
        std::filesystem::copy_file(png + ".png", std::filesystem::path(keep) / "screenshots" / "landscape-graph.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    wxImage page;
    ASSERT_TRUE(page.LoadFile(wxString::FromUTF8(png + ".png"), wxBITMAP_TYPE_PNG));
    EXPECT_GT(page.GetWidth(), page.GetHeight());
    // The red square prints square, and the frame's four sides are all on the page.
    int left = page.GetWidth(), right = -1, top = page.GetHeight(), bottom = -1;
    // Lowest positions start at the page size and highest ones at -1, so a colour that is never
    // found leaves its range reversed and fails the later checks.
    int frameTop = page.GetHeight(), frameBottom = -1, blue = 0;
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x) {
            const int r = page.GetRed(x, y), g = page.GetGreen(x, y), b = page.GetBlue(x, y);
            // The limits leave a gap between the colours; blended pixels at the edges count as
            // none of them.
            if (b > 200 && r < 60 && g < 60)
                ++blue;
            if (r > 200 && g < 60 && b < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            } else if (r < 60 && g < 60 && b < 60 && x == page.GetWidth() / 2) {
                // Taken from the page's middle column, which crosses the frame's top and bottom
                // sides but not its uprights.
                frameTop = std::min(frameTop, y);
                frameBottom = std::max(frameBottom, y);
            }
        }
    // Also makes sure that the square was found before its width serves as the scale.
    ASSERT_GT(right, left);
    // A stretched print would make the sides differ; 2 pixels allow for rounding at the edges.
    EXPECT_NEAR(right - left, bottom - top, 2);
    EXPECT_EQ(blue, 0);
    // The window, less wide against its height than the page, shows whole:
    // its frame is as high as the window at the square's scale.
    const owl::TRect window = FramedGraph::painted;
    ASSERT_GT(window.Width(), window.Height());
    // Compares width to height ratios by cross-multiplying, which keeps to whole numbers. A 400 by
    // 300 window on a 585 by 413 picture gives 165200 < 175500, so height is what limits the
    // scale.
    ASSERT_LT(window.Width() * page.GetHeight(), window.Height() * page.GetWidth());
    // The square's 100 units give the pixels per unit. If it is 130 pixels wide, a window 300
    // units high should have a frame of about 390 pixels.
    EXPECT_NEAR(frameBottom - frameTop + 1, window.Height() * (right - left + 1) / 100.0, 4);
}

TEST_F(Printing, UnwritableOutputReportsThePrinterText) {
    const VPrintServerHandle service;
    Printable view = GraphFactory();
    // The folder "missing" is never made, so the output file can't be opened.
    ChooseFile((dir_ / "missing" / "graph.pdf").string());
    service->PrintFromFactory(&view);
    // Fatal on failure, as the next lines index the first box.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Print Management");
    // rfind from position 0 is a test for how the text starts; what follows it is checked apart,
    // for the file name.
    EXPECT_EQ(boxes_.Boxes()[0].text.rfind("Either there is no selected printer, or the selected printer is invalid.", 0),
              0u);
    EXPECT_NE(boxes_.Boxes()[0].text.find("missing/graph.pdf"), std::string::npos);
}

TEST_F(Printing, AssertionWhilePaintingIsReportedAndTheViewDeleted) {
    struct Failing : GraphView {
        using GraphView::GraphView;
        // Writes through the pointer without a check, so the factory sets it straight after new,
        // before anything could delete the view.
        ~Failing() override { *deleted = true; }
        // Throws from inside the print job. The exception must be caught on the way out of
        // PrintFromFactory, or the test ends there.
        void Paint(owl::TDC&, bool, const owl::TRect&) override { vThrowAssert("prtview", 12); }
        bool* deleted = nullptr;
    };
    const VPrintServerHandle service;
    bool deleted = false;
    Printable view;
    view.make = [&] {
        auto* w = new Failing(host_.get());
        w->deleted = &deleted;
        w->Create();
        return w;
    };
    ChooseFile((dir_ / "fail.pdf").string());
    service->PrintFromFactory(&view);
    EXPECT_TRUE(deleted);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    const std::string& text = boxes_.Boxes()[0].text;
    EXPECT_NE(text.find("<"), std::string::npos);
    EXPECT_NE(text.find("prtview"), std::string::npos);
}

// The suite's dialog offers the current pages (all pages only when the
// printout knows its count) and Help; the printer set-up shows no range.
TEST_F(Printing, DialogOffersTheCurrentPagesAndSetupHasNoRange) {
    // Copied out while the dialog is open, because its controls can't be asked once it has closed.
    struct Shown {
        std::string current;
        bool allEnabled = false, currentEnabled = false, currentChecked = false, help = false;
    };
    // The queued step keeps a reference to shown and the bare picture pointer, so both must last
    // until the dialog has run.
    auto look = [](const char* picture, Shown& shown) {
        owl::PushModalStep([picture, &shown](owl::TWindow& w) {
            // A cast to a reference throws when some other window is up, instead of reading the
            // wrong controls.
            auto& d = dynamic_cast<VPrintKelvaneDlg&>(w);
            EXPECT_TRUE(owl::uitest::Screenshot(d, owl::uitest::ScreenshotPath(picture)));
            shown.current = d.GetDlgItemText(IDC_PRINT_CURRENT);
            shown.allEnabled = owl::IsWindowEnabled(d.GetDlgItem(IDC_PRINT_ALL));
            shown.currentEnabled = owl::IsWindowEnabled(d.GetDlgItem(IDC_PRINT_CURRENT));
            shown.currentChecked = d.IsDlgButtonChecked(IDC_PRINT_CURRENT);
            shown.help = d.GetDlgItem(IDC_PRINT_HELP)->IsShown();
            // Cancelling ends the dialog without a print, so no file name is needed.
            d.PressButton(owl::IDCANCEL);
        });
    };
    const VPrintServerHandle service;
    Printable view = GraphFactory();
    Shown print;
    look("print-dialog.png", print);
    service->PrintFromFactory(&view);
    // The "&" is part of the control's text: it marks the access key.
    EXPECT_EQ(print.current, "Curr&ent");
    EXPECT_TRUE(print.currentEnabled);
    EXPECT_TRUE(print.currentChecked);
    EXPECT_FALSE(print.allEnabled) << "a graph printout gives no page count";
    EXPECT_TRUE(print.help);

    Shown setup;
    look("print-setup-dialog.png", setup);
    // The same dialog class opened for set-up, where neither range choice may be enabled.
    service->PrinterSetup(host_.get());
    EXPECT_FALSE(setup.allEnabled);
    EXPECT_FALSE(setup.currentEnabled);
    EXPECT_TRUE(setup.help);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(Printing, CancelledDialogPrintsNothingAndSaysNothing) {
    const VPrintServerHandle service;
    Printable view = GraphFactory();
    // No file name is given; the dialog is left by Cancel straight away.
    owl::PushModalStep([](owl::TWindow& d) { static_cast<owl::TDialog&>(d).PressButton(owl::IDCANCEL); });
    service->PrintFromFactory(&view);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
