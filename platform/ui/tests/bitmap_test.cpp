/*
 * Checks that pixels survive the way between plain vectors, TDib, TBitmap and the device contexts
 * that draw on them. Pixels are given as 0xRRGGBB values, row by row from the top. The Dib tests
 * need no running platform and use plain TEST; those that make bitmaps or contexts use the GuiTest
 * fixture, which starts it. Drawings are checked at a few points inside and outside the drawn
 * shape.
 */
#include "platform/ui/bitmap.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dc.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

TEST(Dib, ReadsPicturesAndRefusesWhatIsNone) {
    EXPECT_EQ(TDib::Load("/nonexistent/picture.png"), nullptr);
    // A 2 by 2 picture needs four pixels; three leave it not OK.
    EXPECT_FALSE(TDib(2, 2, {1, 2, 3}).IsOK());
    const TDib two(2, 1, {0x111111, 0x222222});
    // Both sides double, so each pixel is repeated twice across and the row twice down, without
    // blending: two values become four in a row and eight in all.
    EXPECT_EQ(two.Scaled(4, 2), (std::vector<uint32_t>{0x111111, 0x111111, 0x222222, 0x222222, 0x111111, 0x111111,
                                                        0x222222, 0x222222}));
}

TEST(Dib, PixelsAreReadAsColoursInsideThePictureOnly) {
    // The value at (x, y) is number y * 2 + x, so (0, 1) is the third one, 0x0000FF, and reads as
    // blue.
    const TDib dib(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x102030});
    EXPECT_EQ(dib.NumColors(), 0);
    struct Case {
        int x, y;
        TColor colour;
    } const cases[] = {
        {0, 0, TColor(255, 0, 0)}, {1, 0, TColor(0, 255, 0)}, {0, 1, TColor(0, 0, 255)}, {1, 1, TColor(0x10, 0x20, 0x30)},
        {-1, 0, TColor::Black},    {2, 0, TColor::Black},     {0, 2, TColor::Black},
    };
    // A coordinate of -1, or one equal to the width or height, is outside and reads as black.
    for (const Case& c : cases)
        EXPECT_EQ(dib.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    const TDib blank(3, 2);
    EXPECT_EQ(blank.Pixels(), std::vector<uint32_t>(6, 0xFFFFFF));
    EXPECT_FALSE(TDib(0, 5).IsOK());
}

class BitmapTest : public uitest::GuiTest {};

TEST_F(BitmapTest, DibAndBitmapKeepEveryPixel) {
    // The six values all differ, so swapped channels, rows or columns would show; 0x010203 also
    // catches a loss of the lowest bits.
    const TDib dib(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x010203, 0xFFFFFF, 0x000000});
    const TBitmap bitmap(dib);
    ASSERT_TRUE(bitmap.IsOK());
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(TDib(bitmap).Pixels(), dib.Pixels());
}

TEST_F(BitmapTest, BitmapsStartWhiteAtTheirSize) {
    TMemoryDC screenLike(4, 4);
    const TBitmap plain(5, 3);
    // The context is 4 by 4 but the bitmap 7 by 2: its size comes from the arguments, not from the
    // context.
    const TBitmap compatible(screenLike, 7, 2);
    EXPECT_EQ(TDib(plain).Pixels(), std::vector<uint32_t>(15, 0xFFFFFF));
    EXPECT_EQ(TDib(compatible).Pixels(), std::vector<uint32_t>(14, 0xFFFFFF));
}

// The dib begins with a green top-left pixel, which the context starts from.
TEST_F(BitmapTest, DibDcDrawsIntoTheDib) {
    std::vector<uint32_t> pixels(40 * 30, 0xFFFFFF);
    pixels[0] = 0x00FF00;
    TDib dib(40, 30, pixels);
    {
        TDibDC dc(dib);
        EXPECT_EQ(dc.GetSize(), TSize(40, 30));
        EXPECT_EQ(dc.GetPixel(0, 0), TColor(0, 255, 0));
        dc.SelectObject(TPen(TColor::LtRed));
        dc.SelectObject(TBrush(TColor::LtRed));
        dc.Rectangle(TRect(10, 10, 20, 20));
        dc.Flush();
        EXPECT_EQ(dib.GetPixel(15, 15), TColor::LtRed);
        EXPECT_EQ(dib.GetPixel(25, 25), TColor::White);
        // Drawn after the flush: reaches the dib when the context goes.
        dc.SelectObject(TPen(TColor::LtBlue));
        dc.MoveTo(0, 25);
        dc.LineTo(40, 25);
        // Still white: the flush copied only what had been drawn by then.
        EXPECT_EQ(dib.GetPixel(30, 25), TColor::White);
    }
    // Nothing was drawn over this pixel, so the start contents must have come through both copies
    // back.
    EXPECT_EQ(dib.GetPixel(0, 0), TColor(0, 255, 0));
    EXPECT_EQ(dib.GetPixel(15, 15), TColor::LtRed);
    EXPECT_EQ(dib.GetPixel(30, 25), TColor::LtBlue);
    EXPECT_EQ(dib.GetPixel(30, 5), TColor::White);
    EXPECT_EQ(dib.Width(), 40);
    EXPECT_EQ(dib.Height(), 30);
}

TEST_F(BitmapTest, BitmapSelectedIntoAMemoryDcTakesTheDrawing) {
    TMemoryDC dc(10, 10);
    dc.SelectObject(TPen(TColor::LtBlue));
    TBitmap picture(dc, 20, 16);
    dc.SelectObject(picture);
    EXPECT_EQ(dc.GetSize(), TSize(20, 16));
    // The pen chosen before the bitmap still draws.
    dc.MoveTo(0, 12);
    dc.LineTo(20, 12);
    EXPECT_EQ(dc.GetPixel(15, 12), TColor::LtBlue);
    // Puts the context's own 10 by 10 bitmap back; the drawing stays in picture, which is read
    // below both as a dib and through a new context.
    dc.RestoreBitmap();
    EXPECT_EQ(dc.GetSize(), TSize(10, 10));
    EXPECT_EQ(dc.GetPixel(5, 5), TColor::White) << "the context's own bitmap is untouched";
    const TDib drawn(picture);
    EXPECT_EQ(drawn.GetPixel(15, 12), TColor::LtBlue);
    EXPECT_EQ(drawn.GetPixel(15, 3), TColor::White);
    TMemoryDC onPicture(picture);
    EXPECT_EQ(onPicture.GetSize(), TSize(20, 16));
    EXPECT_EQ(onPicture.GetPixel(15, 12), TColor::LtBlue);
}

TEST_F(BitmapTest, ScreenDcMeasuresTheLayerFontAtNinetySixDpi) {
    TScreenDC screen;
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_GT(screen.GetDeviceCaps(HORZRES), 8);
    EXPECT_GT(screen.GetDeviceCaps(VERTRES), 8);
    TMemoryDC memory(10, 10);
    for (TDC* dc : {static_cast<TDC*>(&screen), static_cast<TDC*>(&memory)})
        dc->SelectObject(TFont("DejaVu Sans", -20));
    EXPECT_EQ(screen.GetTextExtent("Satellites 12"), memory.GetTextExtent("Satellites 12"));
    TEXTMETRIC tm;
    ASSERT_TRUE(screen.GetTextMetrics(tm));
    // The font asks for a height of 20, and the measured height may differ by a few pixels, hence
    // a range.
    EXPECT_GE(tm.tmHeight, 18);
    EXPECT_LE(tm.tmHeight, 26);
}

}  // namespace
