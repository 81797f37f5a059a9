// Every ruler example, as a table where the cases share a shape.
#include "win/wingraph/ruler.h"

#include <gtest/gtest.h>

#include "win/wingraph/tests/fakemeasure.h"

namespace {

// A 12-pixel label box: 2-character labels need 36 pixels each with the fake metrics.
constexpr owl::TSize kBox{100, 12};

// The height starts as the pending sentinel; a ruler given a pointer to this font replaces it with
// the size it fits, which the tests read back as 12.
VGraphFontManager Pending() {
    VGraphFontManager f;
    f.height = kFontHeightPending;
    return f;
}

// A step of 0 leaves the choice to the ruler; any other value is taken as given.
VRulerConstantSpec Step(double step) {
    VRulerConstantSpec spec;
    spec.step = step;
    return spec;
}

// Each test gets a fresh fixture, so `font` starts out pending every time. `fake` is declared
// first, so it is in place before the font and outlives it.
class RulerTest : public ::testing::Test {
protected:
    FakeMeasureScope fake;
    VGraphFontManager font = Pending();
};

// Ticks carry labels, marks lie between them without any. In both rows an edge is 2 where a tick
// lies on that end of the axis and 1 where a mark does. The vectors count from 0, the ruler's own
// indexes from 1.
struct ConstantCase {
    const char* name;
    double min, max, step;
    int pixelEnd;
    int ticks, marks, startEdge, endEdge;
    std::vector<int> tickPixels;
    std::vector<std::string> labels;
    std::vector<int> markPixels;
};

TEST_F(RulerTest, NumericRulerChoosesOrTakesTheStep) {
    const ConstantCase cases[] = {
        // Room for 5 labels: mantissa 2 gives 5 ticks, the most of 1..5.
        {"automatic", 0, 10, 0, 200, 6, 5, 2, 2, {0, 40, 80, 120, 160, 200}, {"0", "2", "4", "6", "8", "10"},
         {20, 60, 100, 140, 180}},
        // Given step: completion adds the tick on the maximum; half a step fits before the first.
        {"given", 1, 10, 2, 180, 5, 5, 1, 2, {20, 60, 100, 140, 180}, {"2", "4", "6", "8", "10"},
         {0, 40, 80, 120, 160}},
    };
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new font for each case, because the ruler writes the fitted height into it through the
        // pointer.
        VGraphFontManager f = Pending();
        VRulerConstant r({c.min, c.max}, kBox, {0, c.pixelEnd}, &f, false, Step(c.step), 0);
        EXPECT_EQ(f.height, 12);
        ASSERT_EQ(r.GetNumTicks(), c.ticks);
        EXPECT_EQ(r.GetNumMarks(), c.marks);
        EXPECT_EQ(r.GetStartEdge(), c.startEdge);
        EXPECT_EQ(r.GetEndEdge(), c.endEdge);
        // In the "given" case 9 units span 180 pixels, 20 each, so the tick for 2 lies at (2 - 1)
        // * 20 = 20 and the mark for 3 at 40.
        for (int i = 1; i <= c.ticks; ++i) {
            EXPECT_EQ(r.GetTickPos(i), c.tickPixels[i - 1]) << i;
            EXPECT_EQ(r.GetTickLabel(i), c.labels[i - 1]) << i;
        }
        for (int i = 1; i <= c.marks; ++i)
            EXPECT_EQ(r.GetMarkPos(i), c.markPixels[i - 1]) << i;
        // Indexes just outside 1..count give -1 or an empty label instead of failing.
        EXPECT_EQ(r.GetTickPos(0), -1);
        EXPECT_EQ(r.GetTickPos(c.ticks + 1), -1);
        EXPECT_EQ(r.GetTickLabel(0), "");
        EXPECT_EQ(r.GetTickLabel(c.ticks + 1), "");
        EXPECT_EQ(r.GetCaptionSuffix(), "");
    }
}

TEST_F(RulerTest, NumericRulerThatCannotLayOutThrowsWithItsText) {
    // Step 0.01 over 10 units asks for about 1000 ticks; 40 pixels hold one 36-pixel label;
    // whole-number labels cannot tell apart steps within 0.5. All three end in the same reason and
    // kind.
    struct {
        const char* name;
        double min, max, step;
        int pixelEnd, precision;
    } const cases[] = {
        {"more than 200 ticks", 0, 10, 0.01, 200, 2},
        {"room for one label", 0, 10, 0, 40, 0},
        {"precision too small for any step", 0, 0.5, 0, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VGraphFontManager f = Pending();
        try {
            VRulerConstant r({c.min, c.max}, kBox, {0, c.pixelEnd}, &f, false, Step(c.step), c.precision);
            ADD_FAILURE() << "no exception";
        } catch (const VXRuler& e) {
            EXPECT_EQ(e.GetReason(), 3);
            EXPECT_EQ(e.GetKind(), 1);
            EXPECT_STREQ(e.why().c_str(), "Calculated font size is too small!  Unable to display the constant scale.");
        }
    }
}

TEST_F(RulerTest, RulerMessagesNameTheKind) {
    EXPECT_STREQ(VXRuler(1, 2, false).why().c_str(),
                 "The minimum time span allowed by the time scale is 0.1 seconds.  Unable to display scale.");
    EXPECT_STREQ(VXRuler(0, 0, true).why().c_str(),
                 "Not enough precisions requested for labels.  Unable to display the discrete scale.");
    // A reason outside the known ones is refused while the exception is being built.
    EXPECT_THROW(VXRuler(4, 0, false), VXAssert);
}

TEST_F(RulerTest, DiscreteRulerPlacesItemsAndNamesSatellites) {
    // Each item holds its place on the axis, its number and whether that number names a satellite:
    // 40 becomes R3, while 7 without the flag stays "7". With 100 pixels per unit, place 3 lies at
    // 300.
    VRulerDiscreteHandle items(new VRulerDiscreteItems{{1, 5, 1}, {2, 40, 1}, {3, 7, 0}});
    VRulerDiscrete r({0, 4}, kBox, {0, 400}, &font, true, items, 0, 1);
    ASSERT_EQ(r.GetNumTicks(), 3);
    EXPECT_EQ(r.GetNumMarks(), 0);
    EXPECT_EQ(r.GetTickPos(1), 100);
    EXPECT_EQ(r.GetTickPos(3), 300);
    EXPECT_EQ(r.GetTickLabel(1), "G5");
    EXPECT_EQ(r.GetTickLabel(2), "R3");
    EXPECT_EQ(r.GetTickLabel(3), "7");
    EXPECT_EQ(r.GetTickLabel(0), "");
    EXPECT_EQ(r.GetTickLabel(4), "");
    EXPECT_EQ(r.GetTickPos(4), -1);
    EXPECT_EQ(r.GetLabelWidth(), 2);
}

TEST_F(RulerTest, DiscreteRulerEdgeCasesNeverThrow) {
    VRulerDiscrete empty({0, 4}, kBox, {0, 400}, &font, false, VRulerDiscreteHandle(new VRulerDiscreteItems), 0, 1);
    EXPECT_EQ(empty.GetNumTicks(), 0);
    VRulerDiscrete none({0, 4}, kBox, {0, 400}, &font, false, VRulerDiscreteHandle(), 0, 1);
    EXPECT_EQ(none.GetNumTicks(), 0);
    // Place 9 is beyond the range 0 to 4: construction still succeeds, and the misfit shows only
    // as false from Fit.
    VRulerDiscreteHandle outside(new VRulerDiscreteItems{{1, 1}, {9, 2}});
    VRulerDiscrete r({0, 4}, kBox, {0, 400}, &font, false, outside, 0, 1);
    EXPECT_FALSE(r.Fit(kBox));
}

TEST_F(RulerTest, ValueToClientRunsUpAVerticalAxis) {
    VRulerConstant v({0, 10}, kBox, {200, 0}, &font, true, Step(2), 0);
    // The value is scaled to the rectangle passed in, not to the ruler's own pixels: 50 - 5 / 10 *
    // 50 = 25. Far-off values stop at -16000, short of overflowing the integer.
    EXPECT_EQ(VRulerAbstract::ValueToClient(v, 5, {0, 0, 100, 50}), 25);
    EXPECT_EQ(VRulerAbstract::ValueToClient(v, 0, {0, 0, 100, 50}), 50);
    EXPECT_EQ(VRulerAbstract::ValueToClient(v, 1e9, {0, 0, 100, 50}), -16000);
    VRulerConstant h({0, 10}, kBox, {0, 200}, &font, false, Step(2), 0);
    EXPECT_EQ(VRulerAbstract::ValueToClient(h, 2.5, {0, 0, 100, 50}), 25);
}

TEST_F(RulerTest, ResizeKeepsTicksAndRefitsTheFont) {
    VRulerConstant r({0, 10}, kBox, {0, 200}, &font, false, Step(0), 0);
    ASSERT_EQ(r.GetNumTicks(), 6);
    // Set back to pending so that the 12 below can come only from Resize. The six ticks stay
    // although the axis doubles, so the second moves from 40 to 80.
    font.height = kFontHeightPending;
    EXPECT_TRUE(r.Resize({0, 400}, kBox));
    EXPECT_EQ(r.GetNumTicks(), 6);
    EXPECT_EQ(r.GetTickPos(2), 80);
    EXPECT_EQ(font.height, 12);
}

}  // namespace
