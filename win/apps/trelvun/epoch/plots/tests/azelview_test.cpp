// The Az./El. table in a window over the sample project: the lines shown,
// the folded save and the printout.
#include "win/apps/trelvun/epoch/plots/azelview.h"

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

class AzElView : public owl::uitest::GuiTest {
protected:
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
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetCount() > 20; }, "the table's lines"));
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*view));
    int heading = -1;
    for (int i = 0; i < view->GetCount() && heading < 0; ++i)
        if (view->GetString(i).rfind("Time ", 0) == 0) heading = i;
    ASSERT_GE(heading, 0);
    wxClientDC dc(view->GetHandle());
    dc.SetFont(view->GetHandle()->GetFont());
    auto pixels = [&](const std::string& text) { return dc.GetTextExtent(wxString::FromUTF8(text)).x; };
    const std::string names = view->GetString(heading);
    for (int i = heading + 2; i < view->GetCount(); ++i) {
        const std::string line = view->GetString(i);
        ASSERT_EQ(line.size(), names.size()) << line;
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
    EXPECT_GT(width, 12u + 8u * 10u);

    testsupport::TempDir dir;
    ASSERT_TRUE(view->SaveFolded((dir / "azel.txt").string()));
    const std::string saved = os::ReadWholeFile(dir / "azel.txt").value_or("");
    size_t lines = 0, longest = 0;
    bool inTables = false;  // header lines reach 120 characters; the tables fold to 76
    for (size_t at = 0, next; (next = saved.find("\r\n", at)) != std::string::npos; at = next + 2) {
        inTables = inTables || saved.compare(at, 3, "PRN") == 0;
        if (inTables) longest = std::max(longest, next - at);
        ++lines;
    }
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
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find('[') != std::string::npos)
                return true;  // an epoch line with a hidden satellite
        }
        return false;
    };
    EXPECT_TRUE(bracketed());
    view->SetShowObstructions(false);
    EXPECT_FALSE(bracketed());
}

}  // namespace
