#pragma once
// The 3-D drawing surface on the screen and on disk: a window that shows the
// surface's raster, a PNG writer, and the text renderer that draws labels on
// the raster with the layer's font.

#include <string>

#include "classlib/graphics/inc/ngraphowl.h"
#include "platform/ui/window.h"

class VSurfaceWindow : public owl::TWindow, public NSurfaceTarget {
public:
    explicit VSurfaceWindow(owl::TWindow* parent);
    NPoint GetClientSize() const override;
    void Present(const NRaster& image) override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    int GetPaintCount() const { return paintCount; }

private:
    NRaster shown;
    int paintCount = 0;
};

// Writes the raster as a PNG file; false when it cannot be written.
bool bSaveRasterAsPng(const NRaster& raster, const std::string& path);

// Draws text on a raster in DejaVu Sans, anti-aliased against what is there.
class VRasterTextRenderer : public NTextRenderer {
public:
    void Draw(NRaster& raster, int32_t x, int32_t y, const std::string& text, NColor colour,
              const NFontDesc& font) override;
};
