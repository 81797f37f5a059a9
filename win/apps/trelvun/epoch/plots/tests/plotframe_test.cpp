// Each plot in the program's MDI child: the tab shows its kind's caption and
// icon, its menu joins the main frame's while it is active, and the main
// window keeps room for 180 x 200 pixels of plot.
#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include <algorithm>
#include <set>

#include "platform/ui/application.h"
#include "platform/ui/mdi.h"
#include "platform/ui/testing/guitest.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/plotframe.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/epoch/plots/tests/plotfixture.h"
#include "win/apps/trelvun/epoch/tests/displayprojection.h"

namespace {

using namespace owl;

// The pop-up's items as text, "-" a separator.
std::string PopupText(TFrameWindow& frame, const std::string& label) {
    // The native menu bar is read, so this is the menu after merging. A frame without a bar and a
    // bar without the pop-up both give "(none)".
    wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    const int at = bar ? bar->FindMenu(label) : wxNOT_FOUND;
    if (at == wxNOT_FOUND) return "(none)";
    std::string text;
    // GetItemLabelText drops the "&" marks and shortcuts, so "&Az./El. Table" is compared as
    // "Az./El. Table".
    for (wxMenuItem* item : bar->GetMenu(static_cast<size_t>(at))->GetMenuItems())
        text += (text.empty() ? "" : ",") + (item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString());
    return text;
}

// The sizes are compared first, because std::equal reads as many bytes from the second picture as
// the first one has. Three bytes a pixel are red, green and blue; transparency is not compared.
bool SamePixels(const wxBitmap& a, const wxBitmap& b) {
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + 3 * x.GetWidth() * x.GetHeight(), y.GetData());
}

// Builds the main frame with its own menu over a computed project; tests add plots as MDI children
// through Open.
class PlotFrames : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Comes before any plot is opened, since the plots draw the epochs held by the document.
        ASSERT_TRUE(fixture.document->ComputeEpoch());
        client = new TMDIClient;
        frame = new TDecoratedMDIFrame("Plots", 0, *client);
        frame->Attr.W = 900;
        frame->Attr.H = 700;
        // The six numbers say how many pop-ups belong to each OWL menu group: File is in the
        // first, View in the fourth, Help in the sixth. They must add up to the pop-ups listed,
        // and View's group is where a child's own View takes its place.
        frame->SetMenuDescr(TMenuDescr(TMenuRes{{{"&File", 0, {{"Print Set&up...", CM_PRINTSETUP, {}}}},
                                                 {"&View", 0, {{"&Az./El. Table", 160, {}}}},
                                                 {"&Help", 0, {{"&About", 193, {}}}}}},
                                       1, 0, 0, 1, 0, 1));
        app.SetMainWindow(frame);
        ASSERT_TRUE(frame->Create());
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(uitest::WaitUntilPainted(*frame));
    }

    // Returns only once the data is painted and the texts are set, so callers can check at once.
    // The reference is good until the child is closed.
    VEpochGraphDecoration& Open(VEpochPlotKind kind) {
        auto* child = new VGraphicViewMDIChild(*client, "Test");
        auto* view = pNewPrintableGraphView(kind, projectDocument, child, fixture.project, *fixture.document);
        child->SetClientWindow(view);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros work only in functions that
        // return void.
        EXPECT_TRUE(child->Create());
        EXPECT_TRUE(uitest::WaitUntil([&] { return view->GetDataPaints() > 0; }, "the plot's data painted"));
        // A page laid out after the plot was built small still gets the plot's texts.
        EXPECT_TRUE(uitest::WaitUntil([&] { return view->GetSiteCaption()->GetText() == "Lausanne"; },
                                      "the plot's texts"));
        return *view;
    }

    // Declared first, so the string table is in place before the other members are built and is
    // put back after they are gone.
    plotfixture::Texts texts;
    plotfixture::Project fixture;
    TApplication app{"plots"};
    TDocument projectDocument;
    TMDIClient* client = nullptr;
    TDecoratedMDIFrame* frame = nullptr;
};

TEST_F(PlotFrames, EachKindHasItsCaptionIconAndMenu) {
    const struct {
        VEpochPlotKind kind;
        const char* caption;
        int icon;
        const char* view;
    } cases[] = {
        {VEpochPlotKind::kDop, "DOP Plots", 1012, "Az./El. Table,-,GDOP,PDOP,HDOP,VDOP,TDOP,-,Obstructions"},
        {VEpochPlotKind::kRectangular, "Rectangular Sky Plot", 1013, "Az./El. Table,-,Obstructions"},
        {VEpochPlotKind::kPolar, "Polar Sky Plot", 1014, "Az./El. Table,-,Obstructions"},
        {VEpochPlotKind::kCount, "Total Satellites Visible", 1016, "Az./El. Table,-,Plan View,Obstructions"},
        {VEpochPlotKind::kVisible, "Visible Satellites", 1015, "Az./El. Table,-,Plan View,Obstructions"},
    };
    auto* book = dynamic_cast<wxNotebook*>(client->GetHandle());
    ASSERT_NE(book, nullptr);
    std::set<std::string> distinct;
    // The children stay open from one case to the next, so each new one must become active, and
    // all five tabs are there for the screenshot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        VEpochGraphDecoration& view = Open(c.kind);
        auto& child = dynamic_cast<VGraphicViewMDIChild&>(*view.GetParent());
        EXPECT_EQ(client->GetActiveMDIChild(), &child);
        const int page = book->FindPage(child.GetHandle());
        EXPECT_EQ(book->GetPageText(static_cast<size_t>(page)).ToStdString(), c.caption);
        EXPECT_EQ(child.GetIconId(), c.icon);
        // The index is -1 for a tab without a picture, which must not reach GetBitmap.
        const int image = book->GetPageImage(static_cast<size_t>(page));
        ASSERT_GE(image, 0);
        EXPECT_TRUE(SamePixels(book->GetImageList()->GetBitmap(image), PlotIcon(c.icon)));
        const wxImage picture = PlotIcon(c.icon).ConvertToImage();
        // Takes 768 bytes, so the icons must stay at least 16 x 16 pixels: GetData gives a bare
        // pointer with no length.
        distinct.insert(std::string(reinterpret_cast<const char*>(picture.GetData()), 16 * 16 * 3));
        EXPECT_EQ(PopupText(*frame, "View"), c.view);
        EXPECT_EQ(PopupText(*frame, "File"), "Print Setup...") << "other pop-ups stay the frame's";
        // The value scale is built, and so painted, before the one along the bottom.
        if (view.GetVScale()) {
            const auto& decorations = static_cast<const VGraphNode&>(view).GetChildren();
            // Gives the position among the children, or their number when d is not one of them; a
            // missing value scale therefore fails the comparison below.
            auto at = [&](const VGraphDecoration* d) {
                return std::find_if(decorations.begin(), decorations.end(),
                                    [&](const auto& owned) { return owned.get() == d; }) - decorations.begin();
            };
            EXPECT_LT(at(view.GetVScale()), at(view.GetHScale()));
        }
    }
    EXPECT_EQ(distinct.size(), std::size(cases)) << "every kind has its own picture";
    const std::string shot = (plotfixture::outDir() / "plot-tabs.png").string();
    EXPECT_TRUE(uitest::Screenshot(*frame, shot));

    // A curve chosen in the merged menu reaches the DOP plot once it is active.
    auto& dopChild = dynamic_cast<TMDIChild&>(*client->GetMDIChildren().front());
    client->Activate(dopChild);
    EXPECT_NE(PopupText(*frame, "View").find("GDOP"), std::string::npos);
    // The command goes to the main frame and has to reach the active child. It toggles the curve,
    // and the second one is also needed to restore it: the setting is static and would carry over
    // to other DOP plots.
    frame->EvCommand(CM_GDOP, nullptr, 0);
    EXPECT_FALSE(VEpochGraphDopView::IsCurveShown(0));
    frame->EvCommand(CM_GDOP, nullptr, 0);
    EXPECT_TRUE(VEpochGraphDopView::IsCurveShown(0));
    // The Az./El. table's frame has the menu of the satellite-count plots.
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    // A plain TMDIChild, unlike in Open, so the View pop-up expected here cannot come from
    // VGraphicViewMDIChild.
    auto* tableChild = new TMDIChild(*client, "Az./El. Table");
    tableChild->SetClientWindow(
        new VEpochAzElView(projectDocument, tableChild, fixture.project, *fixture.document, projection));
    ASSERT_TRUE(tableChild->Create());
    EXPECT_EQ(PopupText(*frame, "View"), "Az./El. Table,-,Plan View,Obstructions");
    // Closing every view leaves the frame's own menu.
    client->CloseChildren();
    EXPECT_EQ(PopupText(*frame, "View"), "Az./El. Table");
}

// The main window's minimum size, which the window manager keeps when the
// user drags it smaller, leaves the plot 180 x 200 pixels.
TEST_F(PlotFrames, MainWindowKeepsRoomForThePlot) {
    VEpochGraphDecoration& view = Open(VEpochPlotKind::kPolar);
    const wxSize smallest = frame->GetHandle()->GetMinSize();
    // wxWidgets gives -1 when no minimum size is set, and the move below would then prove nothing.
    ASSERT_GT(smallest.x, 0);
    frame->MoveWindow(0, 0, smallest.x, smallest.y);
    TWindow& page = *view.GetParent();
    // Until the tabs are laid out again the page keeps its width from the 900-pixel frame and is
    // wider than the shrunken one; measuring then would pass on the old size.
    ASSERT_TRUE(uitest::WaitUntil([&] { return page.GetClientRect().Width() < frame->GetClientRect().Width(); },
                                  "the tabs laid out for the smallest main window"));
    uitest::WaitUntilPainted(view);
    const TRect plot = page.GetClientRect();
    // Measures the tab page that holds the plot, not the main window, so the room taken by
    // borders, menu and tabs is already gone.
    EXPECT_GE(plot.Width(), VGraphicViewMDIChild::kMinimumSize.cx);
    EXPECT_GE(plot.Height(), VGraphicViewMDIChild::kMinimumSize.cy);
    EXPECT_TRUE(uitest::Screenshot(*frame, (plotfixture::outDir() / "plot-smallest.png").string()));
}

}  // namespace
