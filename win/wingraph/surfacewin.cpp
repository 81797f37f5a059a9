/*
 * Shows a raster in a child window, saves one as PNG and draws text into one. Present only stores
 * the raster and requests a repaint; the drawing happens when Paint is called. The text renderer
 * has no glyph code of its own: it lets a memory DC draw the text, then reads the pixels back and
 * blends them into the raster.
 */
#include "win/wingraph/surfacewin.h"

#include <algorithm>

#include "platform/ui/dcdraw.h"

VSurfaceWindow::VSurfaceWindow(owl::TWindow* parent) : owl::TWindow(parent) { Attr.Style |= owl::WS_CHILD; }

NPoint VSurfaceWindow::GetClientSize() const {
    owl::TRect r = GetClientRect();
    return {r.Width(), r.Height()};
}

void VSurfaceWindow::Present(const NRaster& image) {
    shown = image;
    // Before the window exists there is nothing to invalidate, and the stored raster appears with
    // the first Paint. No background erase is requested.
    if (IsWindow())
        Invalidate(false);
}

void VSurfaceWindow::Paint(owl::TDC& dc, bool, const owl::TRect&) {
    owl::DrawImage(dc, shown.Pixels().data(), shown.Width(), shown.Height(), 0, 0);
    ++paintCount;
}

bool bSaveRasterAsPng(const NRaster& raster, const std::string& path) {
    owl::TMemoryDC dc(raster.Width(), raster.Height());
    // A failed draw ends the expression early, so no file is written from an empty bitmap.
    return owl::DrawImage(dc, raster.Pixels().data(), raster.Width(), raster.Height(), 0, 0) && dc.SaveAsPng(path);
}

void VRasterTextRenderer::Draw(NRaster& raster, int32_t x, int32_t y, const std::string& text, NColor colour,
                               const NFontDesc& font) {
    if (text.empty() || font.height <= 0)
        return;
    owl::TFont f("DejaVu Sans", font.height, font.bold ? 700 : 400);
    owl::TSize extent;
    {
        // The text has to be measured with the font selected before the real bitmap can be sized,
        // so a 1 by 1 DC serves for measuring.
        owl::TMemoryDC probe(1, 1);
        probe.SelectObject(f);
        extent = probe.GetTextExtent(text);
    }
    if (extent.cx <= 0 || extent.cy <= 0)
        return;
    // Black text on white gives the coverage of each pixel.
    owl::TMemoryDC dc(extent.cx, extent.cy);
    dc.SelectObject(f);
    dc.SetBkMode(owl::TRANSPARENT);
    dc.SetTextColor(owl::TColor::Black);
    dc.TextOut(0, 0, text);
    for (int row = 0; row < extent.cy; ++row)
        for (int col = 0; col < extent.cx; ++col) {
            // Black on white makes the channels equal, so green alone is enough: 255 gives
            // coverage 0, 0 gives 255.
            int coverage = 255 - dc.GetPixel(col, row).Green();
            if (coverage <= 0 || !raster.Contains(x + col, y + row))
                continue;
            NColor under = raster.GetPixel(x + col, y + row);
            // Weighted mean of text and background: 200 over 100 at coverage 51 gives (10200 +
            // 20400) / 255 = 120.
            auto mix = [coverage](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>((a * coverage + b * (255 - coverage)) / 255);
            };
            raster.SetPixel(x + col, y + row, {mix(colour.red, under.red), mix(colour.green, under.green),
                                               mix(colour.blue, under.blue)});
        }
}
