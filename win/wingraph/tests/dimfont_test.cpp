#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "win/wingraph/tests/fakemeasure.h"

namespace {

VGraphFontManager PendingFont() {
    VGraphFontManager f;
    f.height = kFontHeightPending;
    return f;
}

TEST(FontSizer, FitsTheFullHeightWithOneMeasurementAndCapsInPoints) {
    FakeMeasureScope fake;
    VGraphFontManager f = PendingFont();
    *FakeMeasureDevice::measurements() = 0;
    // 28 high with leading 4 is 18 points at 96 dpi, below the cap.
    ASSERT_TRUE(VGraphFontSizer(380, 28, 0, 1).FitText(0, "Site 1", f, 50, 2));
    EXPECT_EQ(f.height, 28);
    EXPECT_EQ(*FakeMeasureDevice::measurements(), 2);  // one probe, one acceptance
    // A tall box: the fitted font is 50 points or more, so the cap's 67 pixels win.
    VGraphFontManager tall = PendingFont();
    ASSERT_TRUE(VGraphFontSizer(1000, 100, 0, 1).FitText(0, "Site 1", tall, 50, 2));
    EXPECT_EQ(tall.height, 67);
}

TEST(FontSizer, SharedDescriptionKeepsTheSmallestHeightInEitherOrder) {
    FakeMeasureScope fake;
    for (bool smallFirst : {false, true}) {
        VGraphFontManager f = PendingFont();
        int first = smallFirst ? 24 : 30, second = smallFirst ? 30 : 24;
        ASSERT_TRUE(VGraphFontSizer(400, first, 0, 1).FitText(0, "x", f, 50, 2));
        ASSERT_TRUE(VGraphFontSizer(400, second, 0, 1).FitText(0, "x", f, 50, 2));
        EXPECT_EQ(f.height, 24);
    }
}

TEST(FontSizer, BisectionFindsTheGreatestFittingHeight) {
    FakeMeasureScope fake;
    VGraphFontManager f = PendingFont();
    // 10 characters at 0.6 h each in 120 pixels: h = 20 fits, 21 does not.
    ASSERT_TRUE(VGraphFontSizer(120, 60, 0, 1).FitText(0, "0123456789", f, 50, 2));
    EXPECT_EQ(f.height, 20);
}

TEST(FontSizer, BoxAndCharCountCases) {
    FakeMeasureScope fake;
    VGraphFontManager f = PendingFont();
    // No characters: no width limit, the height is the box's.
    ASSERT_TRUE(VGraphFontSizer(10, 12, 0, 1).FitBox(0, f, 14, 2));
    EXPECT_EQ(f.height, 12);
    // 4 characters in 24 pixels: 6 per character against a mean of 9 at 12 high.
    VGraphFontManager g = PendingFont();
    ASSERT_TRUE(VGraphFontSizer(24, 12, 4, 1).FitBox(0, g, 14, 2));
    EXPECT_EQ(g.height, 8);
    // An empty text fits as a box.
    VGraphFontManager h = PendingFont();
    ASSERT_TRUE(VGraphFontSizer(24, 12, 4, 1).FitText(0, "", h, 14, 2));
    EXPECT_EQ(h.height, 8);
    // Vertical text exchanges the box's roles.
    VGraphFontManager v = PendingFont();
    ASSERT_TRUE(VGraphFontSizer(12, 24, 4, 1).FitBox(900, v, 14, 2));
    EXPECT_EQ(v.height, 8);
}

TEST(FontSizer, FailuresLeaveTheDescriptionAlone) {
    FakeMeasureScope fake;
    VGraphFontManager f = PendingFont();
    EXPECT_FALSE(VGraphFontSizer(0, 28, 0, 1).FitText(0, "abc", f, 50, 2));
    EXPECT_FALSE(VGraphFontSizer(380, 0, 3, 1).FitBox(0, f, 50, 2));
    EXPECT_EQ(f.height, kFontHeightPending);
    EXPECT_THROW(VGraphFontSizer(380, 28, 3, 1).FitText(450, "abc", f, 50, 2), VXAssert);
    EXPECT_THROW(VGraphFontSizer(380, 28, 3, 1).FitText(0, "abc", f, 50, 0), VXAssert);
}

TEST(FontSizer, UnmeasurableHeightsEndTheSearchWithTheBestSoFar) {
    // Heights above 9 cannot be measured: the search must end, keeping 9.
    FakeMeasureScope fake([](int h) { return h > 9; });
    VGraphFontManager f = PendingFont();
    ASSERT_TRUE(VGraphFontSizer(380, 28, 0, 1).FitText(0, "abc", f, 50, 2));
    EXPECT_LE(f.height, 9);
    FakeMeasureScope never([](int) { return true; });
    VGraphFontManager g = PendingFont();
    EXPECT_FALSE(VGraphFontSizer(380, 28, 0, 1).FitText(0, "abc", g, 50, 2));
    EXPECT_EQ(g.height, kFontHeightPending);
}

TEST(FontSizer, PrinterMeasuresAtItsOwnResolution) {
    FakeMeasureScope fake;
    VGraphFontManager f = PendingFont();
    ASSERT_TRUE(VGraphFontSizer(4000, 1000, 0, 0).FitText(0, "x", f, 50, 2));
    EXPECT_EQ(f.height, 208);  // 50 points at 300 dpi (scale 225)
}

}  // namespace
