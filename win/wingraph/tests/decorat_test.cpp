// The decoration tree: layout passes, order, invalidation, legend shrink and
// dropped labels. Fonts are measured with the fake metrics so sizes are exact.
#include <gtest/gtest.h>

#include "indep/convert/dtserv.h"
#include "platform/ui/testing/guitest.h"
#include "win/wingraph/declegbx.h"
#include "win/wingraph/decscale.h"
#include "win/wingraph/graparea.h"
#include "win/wingraph/tests/fakemeasure.h"

namespace {

using owl::TRect;

// Records its layout steps in a shared log.
class Probe : public VGraphDecoration {
public:
    Probe(VGraphNode* parent, const VGraphDCManagerPtr& dcm, std::string name, std::string* log)
        : VGraphDecoration(parent, dcm, false), name(std::move(name)), log(log) {}
    // The question of pass 0, logged with a 0. A probe wants a layout when it is the requester or
    // when its client size differs from layoutSize, the size at its last layout.
    bool NeedsLayout(bool isRequester) override {
        *log += name + "0 ";
        return isRequester || GetClientSize() != layoutSize;
    }
    // The question of pass 1, put to decorations that pass 0 left unmarked. The answer is no, so a
    // probe is laid out on the strength of NeedsLayout alone.
    bool IsLayoutPending() override {
        *log += name + "1 ";
        return false;
    }
    void Layout() override {
        *log += name + "L ";
        ++layouts;
    }
    std::string name;
    std::string* log;
    int layouts = 0;
};

class DecorationTest : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        host.SetClientSize({800, 600});
        host.SetScreenSize({1024, 768});
    }
    // Members are destroyed in reverse order: the host goes first, with the decorations it
    // adopted, then the manager they share, and last the fake metrics.
    FakeMeasureScope fake;
    VGraphDCManagerPtr dcm{new VGraphDCManagerSatellites(owl::TColor::White, owl::TColor::Black, owl::TRANSPARENT,
                                                         true, true, false)};
    VGraphHost host;
};

TEST_F(DecorationTest, PassesChildrenFirstOnePassWhenNothingChanged) {
    std::string log;
    // Adopt takes the ownership and gives back a plain pointer, which is good only while the host
    // lives.
    Probe* outer = host.Adopt(std::make_unique<Probe>(&host, dcm, "P", &log));
    Probe* inner = outer->Adopt(std::make_unique<Probe>(outer, dcm, "C", &log));
    Probe* other = host.Adopt(std::make_unique<Probe>(&host, dcm, "Q", &log));
    outer->MoveWindow({0, 0, 100, 50});
    inner->MoveWindow({0, 0, 50, 20});
    other->MoveWindow({0, 60, 100, 90});
    // Create on the outer probe covers the inner one too, which is why C shows up in the log
    // without a call of its own.
    outer->Create();
    other->Create();

    // The call is made on one probe, yet Q is asked as well: a relayout goes through the whole
    // host and not just the caller's branch.
    outer->RelayoutTree(false);  // first layout: every size is new
    EXPECT_EQ(host.GetLastPassCount(), 3);
    EXPECT_EQ(log, "C0 P0 Q0 CL PL QL ");  // all marked in pass 0, so pass 1 asks none
    EXPECT_EQ(outer->GetLayoutSize(), owl::TSize(100, 50));

    log.clear();
    host.ClearInvalidRects();
    outer->RelayoutTree(false);
    EXPECT_EQ(host.GetLastPassCount(), 1);
    EXPECT_EQ(log, "C0 P0 Q0 ");
    EXPECT_TRUE(host.GetInvalidRects().empty());

    log.clear();
    // Its size has not changed since the last layout, so only the requester flag can mark it.
    other->RelayoutTree(true);  // a requester: three passes, only it is laid out
    EXPECT_EQ(host.GetLastPassCount(), 3);
    EXPECT_EQ(other->layouts, 2);
    EXPECT_EQ(outer->layouts, 1);
    ASSERT_EQ(host.GetInvalidRects().size(), 1u);
    EXPECT_EQ(host.GetInvalidRects()[0], TRect(0, 60, 100, 90));
}

TEST_F(DecorationTest, UncreatedDecorationsAndTheirChildrenAreSkipped) {
    std::string log;
    Probe* a = host.Adopt(std::make_unique<Probe>(&host, dcm, "A", &log));
    Probe* b = host.Adopt(std::make_unique<Probe>(&host, dcm, "B", &log));
    b->Adopt(std::make_unique<Probe>(b, dcm, "K", &log));
    a->Create();
    // A was never given a size, so the true flag gets it laid out. B was not created, which keeps
    // both B and its child K out of the log.
    a->RelayoutTree(true);
    EXPECT_EQ(log, "A0 AL ");
}

TEST_F(DecorationTest, TransparentDecorationRedrawsThroughItsParent) {
    std::string log;
    Probe* parent = host.Adopt(std::make_unique<Probe>(&host, dcm, "P", &log));
    parent->MoveWindow({100, 100, 300, 200});
    Probe* child = parent->Adopt(std::make_unique<Probe>(parent, dcm, "C", &log));
    child->MoveWindow({10, 20, 60, 40});
    child->SetTransparent();
    parent->Create();
    host.ClearInvalidRects();
    // Both values of the flag must give the same rectangle, the child's window moved by its
    // parent's corner: 100 + 10 = 110 and 100 + 20 = 120 at the top left.
    child->Invalidate(false);
    child->Invalidate(true);
    ASSERT_EQ(host.GetInvalidRects().size(), 2u);
    EXPECT_EQ(host.GetInvalidRects()[0], TRect(110, 120, 160, 140));
    EXPECT_EQ(host.GetInvalidRects()[1], TRect(110, 120, 160, 140));
    EXPECT_EQ(host.HitTest({120, 130}), nullptr);  // the mouse passes through
}

TEST_F(DecorationTest, CaptionTextChangeRelaysOutAndSharedFontsTakeTheSmallest) {
    VGraphFontPtr shared(new VGraphFontManager);
    auto* wide = host.Adopt(std::make_unique<VGraphDecorationHCaption>(&host, dcm, shared, "Title", owl::TA_CENTER,
                                                                        1, false));
    auto* narrow = host.Adopt(std::make_unique<VGraphDecorationHCaption>(&host, dcm, shared, "Title", owl::TA_CENTER,
                                                                          1, false));
    wide->MoveWindow({0, 0, 400, 30});
    narrow->MoveWindow({0, 40, 400, 60});
    EXPECT_EQ(shared->faceName, "Arial");
    EXPECT_EQ(shared->weight, FW_BOLD);
    wide->Create();
    narrow->Create();
    // One call lays out both captions, since both have new sizes. They fit the same font
    // description, and the smaller result stays whichever caption comes first.
    wide->RelayoutTree(false);
    EXPECT_EQ(shared->height, 19);  // the 20-high caption's box is 19 high
    wide->SetText("Title");
    EXPECT_EQ(host.GetLastPassCount(), 3);  // unchanged text: the last relayout was the one above
    host.ClearInvalidRects();
    wide->SetText("Another title");
    EXPECT_EQ(host.GetLastPassCount(), 3);
    // The longer text is 13 characters, 13 x 19 x 6 / 10 = 148 pixels wide at this height. That is
    // well within 400, so the low caption's height still sets the font.
    EXPECT_EQ(shared->height, 19);
    narrow->MoveWindow({0, 40, 400, 42});
    narrow->RelayoutTree(false);
    EXPECT_FALSE(narrow->IsTextVisible());  // box height 1
}

TEST_F(DecorationTest, BorderedLegendShrinksToItsRowsAfterHidingForTheMove) {
    VGraphFontPtr font(new VGraphFontManager);
    auto* legend = host.Adopt(std::make_unique<VGraphDecorationLineLegBox>(&host, dcm, font, 1, true));
    auto items = std::make_unique<VLegendBoxItems>();
    for (uint8_t i : {1, 2, 3})
        items->push_back({true, "Position dilution (G12)", i});  // 23 characters: the width limits the font
    legend->SetItems(std::move(items));
    legend->Create();
    legend->MoveWindow({10, 10, 410, 112});  // client 400 x 100 at the placement
    EXPECT_LT(legend->GetWindowRect().right, 0);  // out of sight until laid out
    legend->RelayoutTree(false);
    EXPECT_EQ(legend->GetTextLeft(), 187);
    EXPECT_EQ(legend->GetTopMargin(), 2);
    // At 12 high the fake font is 6 wide on average and 12 at most, a mean of 9. 23 x 9 = 207 fits
    // in the 400 - 187 = 213 pixels right of the text's start, while 13 high would need more than
    // 218.
    EXPECT_EQ(font->height, 12);
    // Needed 3 x 12 + 2 x 2 = 40 of 100: the box is 60 lower, at its placement.
    EXPECT_EQ(legend->GetWindowRect(), TRect(10, 10, 410, 52));
    // The placement keeps the full rectangle asked for, 102 high, although the window itself is
    // now 42 high.
    EXPECT_EQ(legend->GetPlacement(), TRect(10, 10, 410, 112));
    // The result tells whether the box has an item of that number: 9 is not among 1, 2 and 3.
    EXPECT_FALSE(legend->ShowItem(9, false));
    EXPECT_TRUE(legend->ShowItem(2, false));

    // The same rows again, one greyed: repainted, not laid out (a layout would refit the marked height).
    auto rows = [](const char* text) {
        auto items = std::make_unique<VLegendBoxItems>();
        // Numbers and order match the first set, and the flag is false for item 3 alone, so with
        // the same text only the greying differs.
        for (uint8_t i : {1, 2, 3})
            items->push_back({i != 3, text, i});
        return items;
    };
    font->height = 7;
    host.ClearInvalidRects();
    legend->SetItems(rows("Position dilution (G12)"));
    EXPECT_EQ(font->height, 7);
    EXPECT_FALSE(host.GetInvalidRects().empty());
    // The longest row goes from 23 to 17 characters, so the font has to be fitted again, which
    // overwrites the marker 7.
    legend->SetItems(rows("Position dilution"));  // shorter rows are laid out again
    EXPECT_NE(font->height, 7);
}

TEST_F(DecorationTest, LegendWithoutBorderNeverMovesItself) {
    VGraphFontPtr font(new VGraphFontManager);
    auto* legend = host.Adopt(std::make_unique<VGraphDecorationRegionLegBox>(&host, dcm, font, 1, false));
    // An empty list rather than none: the layout has to manage with no rows and a longest text of
    // 0.
    legend->SetItems(std::make_unique<VLegendBoxItems>());
    legend->Create();
    // A bordered box would shrink to its rows, here none at all; without a border the window keeps
    // the rectangle given here.
    legend->MoveWindow({0, 0, 200, 100});
    legend->RelayoutTree(false);
    EXPECT_EQ(legend->GetWindowRect(), TRect(0, 0, 200, 100));
    EXPECT_EQ(legend->MaxTextLength(), 0);
}

TEST_F(DecorationTest, TimeAxisDropsTickLabelsThatWouldCollideWithEdgeLabels) {
    // The time format belongs to the one server the whole process shares, so the test sets it back
    // to UTC at its end.
    VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatGPS);
    VGraphFontPtr labels(new VGraphFontManager), captions(new VGraphFontManager);
    auto* area = host.Adopt(std::make_unique<VGraphAreaLinePlot>(&host, dcm, false));
    // 2410 s to 14400 s of the week: the start label "2410" sits 590 s before the first tick.
    GPSINTERVAL span{GPSTEMPS(1218, 241000), GPSTEMPS(1218, 1440000)};
    // The span counts hundredths of a second: 241000 is 2410 s, the number expected as the start
    // label.
    auto params = std::make_unique<VTimeScaleParameters>(area, span, 0, "Time ", false, true, 0, 1);
    auto* scale = host.Adopt(std::make_unique<VGraphDecorationHScale>(&host, dcm, labels, captions,
                                                                       std::move(params), false, 1));
    area->MoveWindow({0, 0, 300, 200});
    scale->MoveWindow({0, 200, 300, 260});
    area->Create();
    scale->Create();
    owl::TMemoryDC dc(300, 260);
    host.SetClientSize({300, 260});
    // The drawn labels are gathered while the scale paints itself, so they can be read only after
    // this call.
    host.PaintTree(dc);
    const VRulerAbstract* ruler = scale->GetRuler();
    ASSERT_NE(ruler, nullptr);
    const auto& drawn = scale->GetDrawnLabels();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "2410");
    // The 590 s up to the first tick are about 15 of 300 pixels in a span of 11990 s, too few for
    // two labels side by side. The second tick is far enough away to keep its label.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), ruler->GetTickLabel(1)), 0);  // gives way to the start label
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), ruler->GetTickLabel(2)), 1);
    EXPECT_EQ(scale->GetCaption()->GetText(), "Time GPS Week : 1218");
    VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);
}

TEST_F(DecorationTest, ScaleGeometry) {
    VGraphFontPtr labels(new VGraphFontManager), captions(new VGraphFontManager);
    auto* area = host.Adopt(std::make_unique<VGraphAreaLinePlot>(&host, dcm, true));
    // The range is given backwards on purpose: the parameters put it in order, so (10, 0) is
    // stored as (0, 10).
    auto params = std::make_unique<VConstScaleParameters>(area, VMinMax(10, 0), 0, "Count", true, true, 0, 1);
    EXPECT_EQ(params->range, VMinMax(0, 10));
    auto* scale = host.Adopt(std::make_unique<VGraphDecorationHScale>(&host, dcm, labels, captions,
                                                                       std::move(params), false, 1));
    area->MoveWindow({100, 0, 500, 300});
    scale->MoveWindow({0, 300, 200, 340});
    EXPECT_EQ(scale->GetReferenceSize(), owl::TSize(128, 26));
    // The stored range has to survive until the layout below, which builds the ruler from it.
    scale->SetRange(VMinMax(0, 20));  // no window yet: stored only
    EXPECT_EQ(scale->GetRuler(), nullptr);
    // Ten pixels wider than the area on both sides, so axis and window edges differ and a mix-up
    // of the two would show.
    scale->MoveWindow({90, 300, 510, 340});
    area->Create();
    scale->Create();
    area->RelayoutTree(false);
    // The bordered area's client runs from 101 to 499 in the host: one pixel left of it, to its right edge.
    EXPECT_EQ(scale->GetAxisExtent().begin, 10);
    // Extents count from the scale's own left edge at 90: 101 - 1 - 90 = 10 and 499 - 90 = 409.
    EXPECT_EQ(scale->GetAxisExtent().end, 409);
    // The caption takes the lower half of the 40-high scale over its full width of 420, not just
    // the axis.
    EXPECT_EQ(scale->GetCaption()->GetWindowRect(), TRect(0, 20, 420, 40));
    ASSERT_NE(scale->GetRuler(), nullptr);
    EXPECT_EQ(scale->GetRuler()->GetRange(), VMinMax(0, 20));
    // The pixel is counted in the area's client and not in the scale: 10 is halfway through 0 to
    // 20, and half of the 398 pixels is 199.
    EXPECT_EQ(scale->ValueToPixel(10, area), 199);
}

}  // namespace
