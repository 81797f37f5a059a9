/*
 * Puts three swatches on a dialog and reads back the colour each one paints. The module builds the
 * dialog resource in code, and the dialog binds one swatch to each of its static controls; two of
 * them work on one palette that the test owns. The second test checks that the constructors refuse
 * a bad palette index or a null pointer.
 */
#include "win/owlext/stcdclor/stcdclor.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/eventtrace.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"

namespace {

using owl::TControlKind;
constexpr int IDD_COLOURS = 7700, IDC_OWN = 101, IDC_ANIMATED = 102, IDC_SELECT = 103;
const owl::TColor kOrange(255, 128, 0), kTeal(0, 128, 128), kNavy(0, 0, 128);

class Module : public owl::TModule {
public:
    Module() : owl::TModule("swatch test") {
        AddDialog(IDD_COLOURS, owl::TDialogRes{"Colours", 150, 50, false, {
                                                   {TControlKind::Static, IDC_OWN, "", 6, 6, 40, 30},
                                                   {TControlKind::Static, IDC_ANIMATED, "", 54, 6, 40, 30},
                                                   {TControlKind::Static, IDC_SELECT, "", 102, 6, 40, 30},
                                               }});
    }
};

class Colours : public owl::TDialog {
public:
    // The palette needs at least 256 entries, as the animated swatch takes entry 255; the select
    // swatch starts on entry 3.
    Colours(owl::TModule* module, TPalette* palette) : owl::TDialog(nullptr, IDD_COLOURS, module) {
        own = new TStaticDensiteCouleur(this, IDC_OWN, kOrange, 7);
        animated = new TStaticCouleurAnimee(this, IDC_ANIMATED, kTeal, palette, 255);
        select = new VStaticColorSelect(this, IDC_SELECT, palette, 3, 0);
    }
    TStaticDensiteCouleur* own;
    TStaticCouleurAnimee* animated;
    VStaticColorSelect* select;
};

class Swatches : public owl::uitest::GuiTest {};

// The colour a swatch paints in the middle of its client area.
owl::TColor Painted(TStaticCouleurBase& swatch) {
    // Painting into a memory DC of the client area's size makes the result independent of what is
    // on the screen.
    const owl::TRect r = swatch.GetClientRect();
    owl::TMemoryDC dc(r.Width(), r.Height());
    swatch.Paint(dc, true, r);
    return dc.GetPixel(r.Width() / 2, r.Height() / 2);
}

TEST_F(Swatches, EachShowsItsColourAndAShareOfThePalette) {
    Module module;
    TPalette palette(256);
    // Set before the dialog exists, so the select swatch must show navy without any call to
    // SetColor.
    palette.Set(3, kNavy);
    Colours dialog(&module, &palette);
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog.own));
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog.select));
    EXPECT_EQ(Painted(*dialog.own), kOrange);
    EXPECT_EQ(Painted(*dialog.select), kNavy);

    // Counted before the change, so that only a later paint can end the wait below.
    const unsigned paints = owl::GetEventTrace(*dialog.own).Paints;
    dialog.own->SetColor(kTeal);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return owl::GetEventTrace(*dialog.own).Paints > paints; },
                                       "the swatch painted anew"));
    EXPECT_EQ(Painted(*dialog.own), kTeal);

    dialog.animated->SetColor(kOrange);
    // Entries start with flags 0, so the 1 comes from the swatch.
    EXPECT_EQ(palette.Entries[255].Flags, 1);
    EXPECT_EQ(Painted(*dialog.animated), kOrange);

    // The select swatch changes its shared entry, and can show another one.
    dialog.select->SetColor(kTeal);
    EXPECT_EQ(palette.Color(3), kTeal);
    // The animated swatch made entry 255 orange above; seeing orange here shows that both use the
    // same palette.
    dialog.select->Select(255);
    EXPECT_EQ(Painted(*dialog.select), kOrange);
    EXPECT_TRUE(owl::uitest::Screenshot(dialog, owl::uitest::ScreenshotPath("colour-swatches.png")));
}

TEST_F(Swatches, PaletteIndexMustLieInsideThePalette) {
    Module module;
    TPalette palette(256);
    owl::TDialog dialog(nullptr, IDD_COLOURS, &module);
    EXPECT_NO_THROW(TStaticCouleurAnimee(&dialog, IDC_ANIMATED, kTeal, &palette, 255));
    // With 256 entries, 255 is the last index and 256 the first one outside.
    EXPECT_THROW(TStaticCouleurAnimee(&dialog, IDC_ANIMATED, kTeal, &palette, 256), VXAssert);
    EXPECT_THROW(TStaticCouleurAnimee(&dialog, IDC_ANIMATED, kTeal, nullptr, 0), VXInvalidPtr);
    EXPECT_THROW(TStaticDensiteCouleur(nullptr, IDC_OWN, kTeal, 0), VXInvalidPtr);
}

}  // namespace
