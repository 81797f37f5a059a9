/*
 * Checks drawing, text measuring, fonts and printing by what comes out: pixels read back from a
 * saved PNG, extents compared with one another, and PDFs examined with the pdfinfo and pdftotext
 * programs. Those programs must be installed, and so must the DejaVu fonts the tests name. Exact
 * text sizes depend on the font rendering, so they are held to ranges or compared between fonts
 * and contexts. Output goes to temporary folders, except where a missing folder is meant to make
 * the writing fail.
 */
#include "platform/ui/dc.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "platform/ui/gadgetwindow.h"
#include "platform/ui/printer.h"
#include "platform/ui/wxhost.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

// Collects the command's output in pieces of at most 255 characters; the pipe is closed by pclose,
// which also waits for the command to end. If popen fails the result is empty. The text goes
// through the shell, so callers quote their paths, and they add 2>&1 to have error messages in the
// result too.
std::string Shell(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[256];
    while (pipe && fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    return out;
}

// The value of a "Name:   value" line of pdfinfo's report.
std::string Field(const std::string& report, const std::string& name) {
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, and the
        // colon keeps a name from matching a longer one.
        if (line.rfind(name + ":", 0) != 0)
            continue;
        // For "Pages:   2" the search starts at 6, just after the colon, and finds the value at 9.
        // A line with nothing but blanks there gives an empty string.
        size_t v = line.find_first_not_of(' ', name.size() + 1);
        return v == std::string::npos ? std::string() : line.substr(v);
    }
    return {};
}

class DcTest : public uitest::GuiTest {};

TEST_F(DcTest, MemoryDrawingIsSavedAsPng) {
    testsupport::TempDir dir;
    TMemoryDC dc(120, 80);
    dc.SelectObject(TBrush(TColor::LtRed));
    dc.SelectObject(TPen(TColor::LtRed));
    dc.Rectangle(TRect(10, 10, 50, 40));
    dc.SelectObject(TPen(TColor::LtBlue, 3));
    dc.MoveTo(0, 70);
    dc.LineTo(119, 70);
    dc.SetTextColor(TColor::Black);
    dc.TextOut(60, 10, "Orbelle");
    // The middle of the rectangle, well away from its edges.
    EXPECT_EQ(dc.GetPixel(30, 25), TColor::LtRed);
    std::string path = (dir / "drawing.png").string();
    ASSERT_TRUE(dc.SaveAsPng(path));

    wxImage img(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    EXPECT_EQ(img.GetWidth(), 120);
    EXPECT_EQ(img.GetHeight(), 80);
    EXPECT_EQ(img.GetRed(30, 25), 255);
    EXPECT_EQ(img.GetGreen(30, 25), 0);
    EXPECT_EQ(img.GetBlue(60, 70), 255);
    EXPECT_EQ(img.GetRed(5, 5), 255);  // background stays white
    EXPECT_EQ(img.GetGreen(5, 5), 255);
    // Some of the text's pixels are dark.
    int dark = 0;
    // This area starts where the text was put and holds neither the rectangle, which ends at 50,
    // nor the line at 70. Glyph edges may be smoothed, so pixels with red below 100 are counted
    // instead of exact black.
    for (int x = 60; x < 119; ++x)
        for (int y = 10; y < 30; ++y)
            dark += img.GetRed(x, y) < 100;
    EXPECT_GT(dark, 20);
}

TEST_F(DcTest, SavingToAMissingFolderFails) {
    TMemoryDC dc(10, 10);
    EXPECT_FALSE(dc.SaveAsPng("/nonexistent-folder/x.png"));
}

TEST_F(DcTest, TextMetricsComeFromTheLayerFont) {
    TMemoryDC dc(10, 10);
    dc.SelectObject(TFont("DejaVu Sans", -20));
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    EXPECT_GE(tm.tmHeight, 18);
    EXPECT_LE(tm.tmHeight, 26);
    TSize w = dc.GetTextExtent("WWWW");
    TSize i = dc.GetTextExtent("iiii");
    EXPECT_GT(w.cx, 2 * i.cx);  // a proportional face, as DejaVu Sans is
}

// Measured extents are kept: each font and each scale still gets its own.
TEST_F(DcTest, TextExtentFollowsTheFontAndTheScale) {
    TMemoryDC dc(10, 10);
    dc.SelectObject(TFont("DejaVu Sans", -20));
    const TSize small = dc.GetTextExtent("G12");
    dc.SelectObject(TFont("DejaVu Sans", -31));
    EXPECT_GT(dc.GetTextExtent("G12").cx, small.cx);
    // Back to the first font after another was measured: the extent must be the one for this font,
    // not the latest.
    dc.SelectObject(TFont("DejaVu Sans", -20));
    EXPECT_EQ(dc.GetTextExtent("G12"), small);
    // At another scale the hinting differs by a pixel or so.
    TMemoryDC fresh(10, 10);
    // This context measures nothing before its scale is set, so it serves as the reference for dc
    // at scale 2.
    fresh.SelectObject(TFont("DejaVu Sans", -20));
    fresh.GetWxDC().SetUserScale(2, 2);
    dc.GetWxDC().SetUserScale(2, 2);
    EXPECT_EQ(dc.GetTextExtent("G12"), fresh.GetTextExtent("G12"));
    dc.GetWxDC().SetUserScale(1, 1);
    EXPECT_EQ(dc.GetTextExtent("G12"), small);
}

// Fonts are made once per description; each field of it must still count.
TEST_F(DcTest, EachFontDescriptionGivesItsOwnFont) {
    const TFont base("DejaVu Sans", -20);
    // After the base itself, each case differs from it in one field: face, height, weight, then
    // italic.
    const TFont cases[] = {base, TFont("DejaVu Serif", -20), TFont("DejaVu Sans", -31),
                           TFont("DejaVu Sans", -20, 700),
                           TFont("DejaVu Sans", -20, 400, true)};
    for (const TFont& want : cases) {
        SCOPED_TRACE(want.Face + " " + std::to_string(want.Height) + " " + std::to_string(want.Weight) +
                     (want.Italic ? " italic" : ""));
        // Asked for first, so that a lookup ignoring the changed field would hand out the base
        // font again.
        ToWxFont(base);
        const wxFont got = ToWxFont(want);
        EXPECT_EQ(got.GetFaceName().ToStdString(), want.Face);
        EXPECT_EQ(got.GetWeight(), want.Weight);
        EXPECT_EQ(got.GetStyle() == wxFONTSTYLE_ITALIC, want.Italic);
        EXPECT_TRUE(got.IsSameAs(ToWxFont(want)));
        // Equal for the first case only; the others must not share the base's font.
        EXPECT_EQ(got.IsSameAs(ToWxFont(base)), want == base);
    }
}

// Lets the test change the inherited font of a window that has already measured one. Use only
// stores the font and announces nothing, so the measuring calls must notice the change themselves.
class FontChangingBar : public TGadgetWindow {
public:
    void Use(const TFont& font) { Font = font; }
};

TEST_F(DcTest, AGadgetWindowMeasuresTheFontItHasNow) {
    FontChangingBar bar;
    bar.Use(TFont("DejaVu Sans", -12));
    const int small = bar.GetFontHeight(), smallWidth = bar.GetAveCharWidth();
    bar.Use(TFont("DejaVu Sans", -40));
    // The heights asked for are 12 and 40, 28 apart; a difference above 20 leaves room for the
    // face's own metrics.
    EXPECT_GT(bar.GetFontHeight(), small + 20);
    EXPECT_GT(bar.GetAveCharWidth(), smallWidth);
    bar.Use(TFont("DejaVu Sans", -12));
    EXPECT_EQ(bar.GetFontHeight(), small);
}

// A printout of pages 1 and 2 that adds up the page numbers it is asked to print, so that the test
// can tell from the sum which pages were drawn.
class TwoPages : public TPrintout {
public:
    TwoPages() : TPrintout("Two pages") {}
    bool HasPage(int page) override { return page <= 2; }
    void PrintPage(int page, TRect& rect, unsigned) override {
        TPrintDC& dc = *GetPrintDC();
        dc.SelectObject(TFont("DejaVu Sans", -100));
        dc.TextOut(300, 300, "Page " + std::to_string(page));
        // Without a brush the rectangle stays unfilled and does not cover the text drawn just
        // before.
        dc.SelectObject(TBrush::Null());
        // A negative inflation shrinks: the frame lies 150 units inside the page rectangle on each
        // side.
        dc.Rectangle(rect.InflatedBy(-150, -150));
        Pages += page;
    }
    int Pages = 0;
};

TEST_F(DcTest, TwoPagePrintoutBecomesATwoPagePdf) {
    testsupport::TempDir dir;
    TPrinter printer;
    printer.GetSetup().OutputFile = (dir / "printout.pdf").string();
    TwoPages printout;
    ASSERT_TRUE(printer.Print(nullptr, printout, false)) << printer.GetError();
    EXPECT_EQ(printer.GetPagesPrinted(), 2);
    // 1 + 2: with two pages counted above, each was printed once.
    EXPECT_EQ(printout.Pages, 3);
    std::string info = Shell("pdfinfo '" + printer.GetSetup().OutputFile + "' 2>&1");
    EXPECT_EQ(Field(info, "Pages"), "2") << info;
    EXPECT_EQ(Field(info, "Title"), "Two pages") << info;
    // The lone dash makes pdftotext write to its standard output, where Shell can read it.
    std::string text = Shell("pdftotext '" + printer.GetSetup().OutputFile + "' - 2>&1");
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
}

// The earlier printout stays until the new one is whole: one never ended
// leaves it, and the folder holds nothing else afterwards.
TEST_F(DcTest, APrintoutReplacesTheEarlierFileOnlyWhenItEnds) {
    testsupport::TempDir dir;
    const std::string path = (dir / "printout.pdf").string();
    // Opens the file anew at each call, so it gives what is on the disk at that moment, or an
    // empty string when there is no file.
    auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The unnamed stream is closed at the end of this statement, so the text is on the disk before
    // any printing starts.
    std::ofstream(path) << "earlier";
    {
        TPrintDC dc(path);
        ASSERT_TRUE(dc.IsOk());
        dc.StartDoc("Never ended");
        dc.StartPage();
        dc.TextOut(300, 300, "Page 1");
        dc.EndPage();
        EXPECT_EQ(contents(), "earlier");
    }
    // The context went without EndDoc, so its page is dropped and the earlier file stays.
    EXPECT_EQ(contents(), "earlier");
    {
        TPrintDC dc(path);
        dc.StartDoc("Ended");
        dc.StartPage();
        dc.TextOut(300, 300, "Page 1");
        EXPECT_EQ(contents(), "earlier");
        // Called with the page still open; this is the step after which the new file stands in the
        // old one's place.
        ASSERT_TRUE(dc.EndDoc());
    }
    // A PDF begins with these five characters.
    EXPECT_EQ(contents().substr(0, 5), "%PDF-");
    // Counts the folder's entries: the printout alone, with no working file left from either run.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(DcTest, PrintingToAnUnwritableFileFailsWithAMessage) {
    TPrinter printer;
    printer.GetSetup().OutputFile = "/nonexistent-folder/out.pdf";
    TwoPages printout;
    EXPECT_FALSE(printer.Print(nullptr, printout, false));
    // The message must name the file, so that the user can tell which path failed.
    EXPECT_NE(printer.GetError().find("/nonexistent-folder/out.pdf"), std::string::npos);
}

}  // namespace
