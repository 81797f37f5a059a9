/*
 * Checks how the graph DC managers choose pens, brushes, palettes and text colours for devices of
 * different colour depth. A fake DC reports chosen capabilities while still drawing to a small
 * bitmap, so monochrome, palette and true-colour devices can be tried without hardware. The tests
 * also fix the calling rule: a selection must be undone with Deselect before the next one on the
 * same manager.
 */
#include "win/wingraph/dcmanag.h"

#include <gtest/gtest.h>

#include <climits>

#include "indep/except/vxbase.h"
#include "platform/ui/testing/guitest.h"

namespace {

using owl::TColor;

// A bitmap that reports the capabilities of another device.
class CapsDC : public owl::TMemoryDC {
public:
    // The defaults describe a device without a palette that reports -1 as its number of colours.
    CapsDC(int bits, int rasterCaps = 0, int numColors = -1)
        : owl::TMemoryDC(4, 4), bits(bits), rasterCaps(rasterCaps), numColors(numColors) {}
    int GetDeviceCaps(int index) const override {
        switch (index) {
        case owl::BITSPIXEL: return bits;
        // Zero bits also means zero planes, so the depth gives no colour count and the code under
        // test has to use the other capabilities.
        case owl::PLANES: return bits > 0 ? 1 : 0;
        case owl::RASTERCAPS: return rasterCaps;
        case owl::NUMCOLORS: return numColors;
        default: return owl::TMemoryDC::GetDeviceCaps(index);
        }
    }

private:
    int bits, rasterCaps, numColors;
};

// The per-plot managers pick the selection by colour count this way.
TColor SelectByCount(VGraphDCManagerSatellites& m, owl::TDC& dc, uint8_t index) {
    int count = m.GetColorCount(dc);
    if (count < 16)
        return m.SelectSatelliteMono(dc, index);
    if (count < 256)
        return m.SelectSatelliteStyled(dc, index);
    return m.SelectSatelliteColor(dc, index);
}

class DCManagerTest : public owl::uitest::GuiTest {};

// The count comes from the depth where there is one, as 24 bits give 16777216. With zero bits, a
// palette device uses its reported 20 colours and any other falls to 2. The device's -1 at 32 bits
// becomes INT_MAX in the manager, so comparisons such as count < 16 still work.
TEST_F(DCManagerTest, ColourCountOfDevices) {
    struct {
        int bits, rasterCaps, numColors, deviceCount, managerCount;
    } const cases[] = {
        {32, 0, -1, -1, INT_MAX}, {24, 0, -1, 16777216, 16777216}, {8, 0x100, 256, 256, 256},
        {4, 0, 16, 16, 16},       {1, 0, 2, 2, 2},                 {0, 0x100, 20, 20, 20},
        {0, 0, -1, 2, 2},
    };
    VGraphDCManager m(TColor::White, TColor::Black, owl::TRANSPARENT);
    for (const auto& c : cases) {
        CapsDC dc(c.bits, c.rasterCaps, c.numColors);
        EXPECT_EQ(vDeviceColorCount(dc), c.deviceCount) << c.bits;
        EXPECT_EQ(m.GetColorCount(dc), c.managerCount) << c.bits;
    }
}

// Satellite 15 is followed from true colour down to monochrome. As colours run out, pen style and
// then hatch take over the job of telling satellites apart.
TEST_F(DCManagerTest, PenAndBrushBySatelliteAtEachColourCount) {
    struct {
        int bits;
        TColor colour;
        int penOnlyStyle;  // a manager without a brush
        int hatch;         // a manager with a brush (its pen is solid)
    } const cases[] = {
        {24, {255, 255, 0}, owl::PS_SOLID, -1},         // satellite 15's own colour
        {8, {255, 255, 0}, owl::PS_SOLID, -1},          // the same at 256 colours
        {4, {255, 0, 0}, owl::PS_DASH, -1},             // styled: red, second pen style
        {1, TColor::Black, owl::PS_DASHDOTDOT, owl::HS_VERTICAL},  // monochrome
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        CapsDC dc(c.bits);
        // Of the three flags, the second adds a brush and the third allows inverted satellites.
        VGraphDCManagerSatellites pens(TColor::White, TColor::Black, owl::TRANSPARENT, true, false, false);
        EXPECT_EQ(SelectByCount(pens, dc, 15), c.colour);
        ASSERT_TRUE(pens.GetSelectedPen());
        EXPECT_EQ(pens.GetSelectedPen()->Color, c.colour);
        EXPECT_EQ(pens.GetSelectedPen()->Style, c.penOnlyStyle);
        EXPECT_EQ(pens.GetSelectedPen()->Width, 0);
        EXPECT_FALSE(pens.GetSelectedBrush());
        pens.Deselect(dc);
        // Deselect must also forget the pen, not just take it out of the DC.
        EXPECT_FALSE(pens.GetSelectedPen());

        VGraphDCManagerSatellites both(TColor::White, TColor::Black, owl::TRANSPARENT, true, true, false);
        SelectByCount(both, dc, 15);
        // With a brush to carry the distinction, the pen stays solid even where a manager without
        // a brush would use dashes.
        EXPECT_EQ(both.GetSelectedPen()->Style, owl::PS_SOLID);
        ASSERT_TRUE(both.GetSelectedBrush());
        EXPECT_EQ(both.GetSelectedBrush()->Color, c.colour);
        EXPECT_EQ(both.GetSelectedBrush()->Hatch, c.hatch);
        both.Deselect(dc);
    }
}

// The hatch must depend on the satellite number alone. Using two managers and selecting satellite
// 1 again after 3 would expose a hatch handed out in order of use.
TEST_F(DCManagerTest, MonochromeHatchFollowsTheSatelliteNotTheOrder) {
    CapsDC dc(1);
    VGraphDCManagerSatellites m(TColor::White, TColor::Black, owl::TRANSPARENT, true, true, false);
    VGraphDCManagerSatellites other(TColor::White, TColor::Black, owl::TRANSPARENT, true, true, false);
    // Hatches repeat every five satellites: 1 and 6 share one, and 5 has the vertical hatch that
    // 15 gets in the test above.
    const std::pair<uint8_t, int> selections[] = {
        {1, owl::HS_BDIAGONAL}, {2, owl::HS_CROSS}, {3, owl::HS_DIAGCROSS}, {1, owl::HS_BDIAGONAL},
        {6, owl::HS_BDIAGONAL}, {5, owl::HS_VERTICAL},
    };
    for (auto [satellite, hatch] : selections) {
        // A legend sample and the bars of one satellite come from different managers.
        for (VGraphDCManagerSatellites* manager : {&m, &other}) {
            manager->SelectSatelliteMono(dc, satellite);
            EXPECT_EQ(manager->GetSelectedBrush()->Hatch, hatch) << int(satellite);
            manager->Deselect(dc);
        }
    }
}

TEST_F(DCManagerTest, InvertedSatellitesAndAssertions) {
    CapsDC dc(24);
    VGraphDCManagerSatellites inverse(TColor::White, TColor::Black, owl::TRANSPARENT, true, false, true);
    // Inverted numbers start after the 61 plain ones, so 62 is satellite 1 inverted and has the
    // same colour; the drawing mode makes the difference.
    EXPECT_EQ(inverse.SelectSatelliteColor(dc, 62), VGraphDCManagerSatellites::SatelliteColor(1));
    // SetROP2 returns the previous mode, so setting the expected mode again reads it without
    // changing it.
    EXPECT_EQ(owl::SetROP2(dc, owl::R2_NOTCOPYPEN), owl::R2_NOTCOPYPEN);
    inverse.Deselect(dc);
    EXPECT_EQ(owl::SetROP2(dc, owl::R2_COPYPEN), owl::R2_COPYPEN);

    VGraphDCManagerSatellites plain(TColor::White, TColor::Black, owl::TRANSPARENT, true, false, false);
    // Without the inverted flag 62 is out of range. Zero is refused because numbering starts at 1,
    // and 123 lies beyond even the 122 numbers that include the inverted ones.
    EXPECT_THROW(plain.SelectSatelliteColor(dc, 62), VXAssert);
    EXPECT_THROW(plain.SelectSatelliteColor(dc, 0), VXAssert);
    EXPECT_THROW(plain.SelectSatelliteStyled(dc, 123), VXAssert);

    VGraphDCManager base(TColor::White, TColor::Black, owl::TRANSPARENT);
    EXPECT_EQ(base.Select(dc, 7), TColor::Black);
    // A second Select without Deselect asserts; after Deselect the same manager can be used again.
    EXPECT_THROW(base.Select(dc, 7), VXAssert);
    base.Deselect(dc);
    EXPECT_NO_THROW(base.Select(dc, 7));
    base.Deselect(dc);
}

// Colours repeat after 40, so 41 equals 1 and 60 equals 20, while the last entry, 61, is black
// instead of repeating 21.
TEST_F(DCManagerTest, SatelliteTablesRepeatAndEndInBlack) {
    EXPECT_EQ(VGraphDCManagerSatellites::SatelliteColor(41), VGraphDCManagerSatellites::SatelliteColor(1));
    EXPECT_EQ(VGraphDCManagerSatellites::SatelliteColor(60), VGraphDCManagerSatellites::SatelliteColor(20));
    EXPECT_EQ(VGraphDCManagerSatellites::SatelliteColor(40), TColor(255, 200, 128));
    EXPECT_EQ(VGraphDCManagerSatellites::SatelliteColor(61), TColor::Black);
}

TEST_F(DCManagerTest, PaletteOnlyOnPaletteDevices) {
    VGraphDCManagerSatellites m(TColor::White, TColor::Black, owl::TRANSPARENT, true, false, true);
    CapsDC trueColour(24);
    EXPECT_EQ(m.GetPalette(trueColour), nullptr);
    CapsDC palette(8, 0x100, 256);
    const VGraphPalette* p = m.GetPalette(palette);
    ASSERT_NE(p, nullptr);
    // The same pointer on a second call shows that the manager keeps its palette, so callers do
    // not own or free it.
    EXPECT_EQ(p, m.GetPalette(palette));
    // 61 plain entries and 61 inverted ones. Entry 61, counted from zero, is therefore the first
    // inverted one and holds the complement of (64, 128, 144), which is (191, 127, 111).
    ASSERT_EQ(p->size(), 122u);
    EXPECT_EQ((*p)[61], TColor(255 - 64, 255 - 128, 255 - 144));
}

TEST_F(DCManagerTest, TextColoursAreRestored) {
    CapsDC dc(24);
    VGraphDCManager m(TColor(1, 2, 3), TColor(4, 5, 6), owl::TRANSPARENT);
    // Values that differ from the manager's, so that a missed restore would show.
    dc.SetTextColor(TColor(9, 9, 9));
    dc.SetBkMode(owl::OPAQUE);
    {
        VSetRestoreTextColors scope(dc, m);
        // The setter returns the previous colour; passing the same colour checks it and leaves it
        // in place. The manager's second colour is the text colour.
        EXPECT_EQ(dc.SetTextColor(TColor(4, 5, 6)), TColor(4, 5, 6));
        EXPECT_EQ(dc.SetBkMode(owl::TRANSPARENT), owl::TRANSPARENT);
    }
    // Once the scope has ended, the colour and background mode set before it must be back.
    EXPECT_EQ(dc.SetTextColor(TColor::Black), TColor(9, 9, 9));
    EXPECT_EQ(dc.SetBkMode(owl::OPAQUE), owl::OPAQUE);
}

}  // namespace
