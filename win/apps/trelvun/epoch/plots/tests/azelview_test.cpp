// The Az./El. table in a window over the sample project: the lines shown,
// the folded save and the printout.
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/azelprint.h"

#include <gtest/gtest.h>

#include <cctype>

#include <wx/wx.h>

#include "platform/os/atomicfile.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/command.h"
#include "win/apps/trelvun/epoch/plots/tests/plotfixture.h"
#include "win/apps/trelvun/epoch/tests/displayprojection.h"

namespace {

// Puts the Az./El. table into real windows over a computed sample project and compares the lines
// it holds with what reaches the screen, the saved text and the PDF. Tests that show a window
// compute the epochs first, build the view inside a frame, make that frame the application's main
// window and wait for the lines before reading them. An epoch line is taken throughout as a
// 12-character label followed by cells of 8 characters. The Save As test needs no window and calls
// the view directly.
class AzElView : public owl::uitest::GuiTest {
protected:
    // A member, so that the string table and UTC times are in place before a test body builds its
    // view; the earlier string table returns when the fixture is destroyed.
    plotfixture::Texts texts;
};

// The table is a character grid: on the screen each cell must begin at the
// same pixel in the heading and in every epoch line, or values stand under
// the wrong satellite.
TEST_F(AzElView, CellsStandUnderTheirSatelliteOnTheScreen) {
    plotfixture::Project fixture(false, 2, 10);
    ASSERT_TRUE(fixture.document->ComputeEpoch());
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    owl::TApplication app("azel");
    owl::TDocument projectDocument;
    auto* frame = new owl::TFrameWindow(nullptr, "Az./El.");
    auto* view = new VEpochAzElView(projectDocument, frame, fixture.project, *fixture.document, projection);
    frame->SetClientWindow(view);
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->MoveWindow(0, 0, 1000, 600);
    frame->ShowWindow(owl::SW_SHOW);
    // The lines are awaited and not read at once; more than 20 means that the table itself has
    // arrived and not just a first few lines.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetCount() > 20; }, "the table's lines"));
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*view));
    int heading = -1;
    // Stops at the first line that starts with "Time "; heading stays -1 when there is none, which
    // the assertion below catches.
    for (int i = 0; i < view->GetCount() && heading < 0; ++i)
        if (view->GetString(i).rfind("Time ", 0) == 0) heading = i;
    ASSERT_GE(heading, 0);
    wxClientDC dc(view->GetHandle());
    dc.SetFont(view->GetHandle()->GetFont());
    // Measured with the font the window itself uses, since equal character counts give equal
    // positions only when the glyphs on both lines are equally wide.
    auto pixels = [&](const std::string& text) { return dc.GetTextExtent(wxString::FromUTF8(text)).x; };
    const std::string names = view->GetString(heading);
    // Starts two lines below the heading, past the line between it and the epochs, and runs to the
    // end, so nothing may follow the table.
    for (int i = heading + 2; i < view->GetCount(); ++i) {
        const std::string line = view->GetString(i);
        // Must stop the test: substr below throws when a line is shorter than the column asked
        // for.
        ASSERT_EQ(line.size(), names.size()) << line;
        // Compares the text before each cell: columns 12, 20, 28 and so on, the label and then one
        // more cell each time.
        for (size_t at = 12; at < line.size(); at += 8)
            EXPECT_EQ(pixels(line.substr(0, at)), pixels(names.substr(0, at))) << "line " << i << " column " << at;
    }
    EXPECT_TRUE(owl::uitest::Screenshot(*view, owl::uitest::ScreenshotPath("azel-table.png")));
}

TEST_F(AzElView, ShowsSavesFoldedAndPrints) {
    plotfixture::Project fixture(true, 12, 10);  // long enough for a pass behind the obstruction at north
    ASSERT_TRUE(fixture.document->ComputeEpoch());  // the shell computes before it opens the table
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    owl::TApplication app("azel");
    owl::TDocument projectDocument;
    auto* frame = new owl::TFrameWindow(nullptr, "Az./El.");
    auto* view = new VEpochAzElView(projectDocument, frame, fixture.project, *fixture.document, projection);
    frame->SetClientWindow(view);
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(owl::SW_SHOW);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetCount() > 20; }, "the table's lines"));
    EXPECT_EQ(view->GetString(0), "Orbelle 4.21");
    EXPECT_TRUE(view->HasObstructions());
    const size_t width = view->GetString(view->GetCount() - 1).size();  // an epoch line: label and cells
    EXPECT_EQ((width - 12) % 8, 0u);
    // More than ten cells, so a line is over 92 characters and has to be split when folded to 76.
    EXPECT_GT(width, 12u + 8u * 10u);

    testsupport::TempDir dir;
    ASSERT_TRUE(view->SaveFolded((dir / "azel.txt").string()));
    // An unreadable file becomes an empty text, which then fails the checks on width and line
    // count.
    const std::string saved = os::ReadWholeFile(dir / "azel.txt").value_or("");
    size_t lines = 0, longest = 0;
    bool inTables = false;  // header lines reach 120 characters; the tables fold to 76
    // Counts only lines ended by CR LF. Once a line starts with "PRN", it and every line after it
    // count towards the longest.
    for (size_t at = 0, next; (next = saved.find("\r\n", at)) != std::string::npos; at = next + 2) {
        inTables = inTables || saved.compare(at, 3, "PRN") == 0;
        if (inTables) longest = std::max(longest, next - at);
        ++lines;
    }
    // Equality, not a limit: 76 is the label and eight cells, 12 + 8 * 8, so a fold that broke
    // earlier would fail too.
    EXPECT_EQ(longest, 76u);
    EXPECT_GT(lines, static_cast<size_t>(view->GetCount()));

    const std::string pdf = (plotfixture::outDir() / "azel-view.pdf").string();
    std::string error;
    ASSERT_TRUE(view->PrintToPdf(pdf, error)) << error;
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:"), std::string::npos);

    // Without obstructions nothing is bracketed as hidden.
    auto bracketed = [&] {
        for (int i = 0; i < view->GetCount(); ++i) {
            const std::string line = view->GetString(i);
            // The leading digit picks out epoch lines, so brackets in other lines do not count.
            // The cast is needed because std::isdigit is undefined for negative char values.
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find('[') != std::string::npos)
                return true;  // an epoch line with a hidden satellite
        }
        return false;
    };
    // Checked before the switch as well, or the check after it would pass on a table that never
    // had a hidden satellite.
    EXPECT_TRUE(bracketed());
    view->SetShowObstructions(false);
    // Read without waiting, so SetShowObstructions must have rebuilt the lines by the time it
    // returns.
    EXPECT_FALSE(bracketed());
}

// The table on the screen prints through a print view of its own: never
// shown, its tables folded to 76 characters, 80 columns by its lines for the
// printer; its printout is the PDF.
TEST_F(AzElView, PrintsThroughAHiddenPrintView) {
    plotfixture::Project fixture(true, 12, 10);
    ASSERT_TRUE(fixture.document->ComputeEpoch());
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    owl::TApplication app("azel");
    VEpochAzElDoc tableDocument;
    auto* frame = new owl::TFrameWindow(nullptr, "Az./El.");
    auto* view = new VAzElPrintableView(tableDocument, frame, fixture.project, *fixture.document, projection);
    frame->SetClientWindow(view);
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(owl::SW_SHOW);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetCount() > 20; }, "the table's lines"));
    const int shown = view->GetCount();

    // The caller owns the window; print is only a second view of the same object and must not be
    // used after the reset below.
    std::unique_ptr<owl::TWindow> window(view->CreatePrintWindow());
    auto* print = dynamic_cast<VAzElPrintView*>(window.get());
    ASSERT_NE(print, nullptr);
    // The print view has a native window although it is not shown.
    ASSERT_NE(print->GetHandle(), nullptr);
    EXPECT_FALSE(print->GetHandle()->IsShown());
    // The print view must take over the screen's setting, or paper and screen would bracket
    // different satellites.
    EXPECT_EQ(print->GetShowObstructions(), view->GetShowObstructions());
    int columns = 0, lines = 0;
    print->GetTextExtent(columns, lines);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(lines, print->GetCount());
    EXPECT_GT(lines, shown) << "the folded tables take more lines";
    size_t longest = 0;
    bool inTables = false;
    for (int i = 0; i < print->GetCount(); ++i) {
        const std::string line = print->GetString(i);
        inTables = inTables || line.rfind("PRN", 0) == 0;
        if (inTables) longest = std::max(longest, line.size());
    }
    EXPECT_EQ(longest, 76u);

    std::unique_ptr<owl::TPrintout> printout(print->CreatePrintout());
    const std::string pdf = (plotfixture::outDir() / "azel-print-view.pdf").string();
    std::string error;
    ASSERT_TRUE(bPrintAzElPrintout(*printout, pdf, error)) << error;
    // Casting to a reference throws std::bad_cast if the printout is of another type, which fails
    // the test.
    const int pages = dynamic_cast<VAzElPrintout&>(*printout).GetPageCount();
    EXPECT_GT(pages, 1);
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    // Without this stop, npos + 6 would wrap round to 5 and std::stoi would read from the wrong
    // place.
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(at + 6)), pages) << info;
    const std::string text = testsupport::commandOutput("pdftotext -layout '" + pdf + "' -");
    for (const char* expected : {"Orbelle 4.21", "PRN", "Mask Angle:"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    // Destroys the print view first, so that the count below shows the screen's view does not
    // depend on it.
    window.reset();
    EXPECT_EQ(view->GetCount(), shown) << "the screen keeps its unfolded table";
}

// Save As offers the text and then the project; a project's extension saves
// the project, and without a way to save one nothing is saved.
TEST_F(AzElView, SaveAsOffersTheProjectAsSecondType) {
    // The epochs are not computed and the view gets no parent or window: filters, extensions and
    // saving need none of these.
    plotfixture::Project fixture(false, 2, 10);
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    VEpochAzElDoc tableDocument;
    VAzElPrintableView view(tableDocument, nullptr, fixture.project, *fixture.document, projection);
    char filter[256], extension[8];
    view.GetSaveFilter(filter, sizeof filter);
    EXPECT_STREQ(filter, "Az./El. Table (*.TXT)|*.txt|Orbelle Project (*.OVB)|*.OVB");
    view.GetOtherExtension(extension, sizeof extension);
    EXPECT_STREQ(extension, ".OVB");
    // No save function is set yet. SaveOtherFormat has to answer false here, as calling an empty
    // std::function throws.
    EXPECT_FALSE(view.SaveOtherFormat("/tmp/never.OVB"));
    std::string saved;
    // Only records the path and reports success, so no project file is written; the view must pass
    // on both the path and the result.
    view.SetSaveProject([&](const char* path) {
        saved = path;
        return true;
    });
    EXPECT_TRUE(view.SaveOtherFormat("/tmp/Copy.OVB"));
    EXPECT_EQ(saved, "/tmp/Copy.OVB");
}

}  // namespace
