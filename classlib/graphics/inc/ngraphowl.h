#pragma once
// The drawing surface of the 3-D library: a raster back buffer in memory with
// pens, brushes, text colour and a font, drawn on by models and scenes and
// copied to its target (a window) in one operation. NBitmap draws into a
// bitmap of its own size. Text is drawn by a renderer the target supplies.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct NColor {
    uint8_t red = 0, green = 0, blue = 0;
    constexpr NColor() = default;
    constexpr NColor(uint8_t r, uint8_t g, uint8_t b) : red(r), green(g), blue(b) {}
    friend constexpr bool operator==(NColor, NColor) = default;
};

struct NPoint {
    int32_t x = 0, y = 0;
};

struct NRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const NRect&, const NRect&) = default;
};

// A 3-D view's window rectangle and screen rectangle; only the screen one is drawn.
struct N3DViewport {
    NRect window;
    NRect screen;
};

// Pixels, row by row from the top, drawing clipped to the raster.
class NRaster {
public:
    NRaster(int32_t width = 0, int32_t height = 0, NColor fill = {255, 255, 255});
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void SetPixel(int32_t x, int32_t y, NColor c);
    NColor GetPixel(int32_t x, int32_t y) const;
    void Fill(NColor c);
    void FillRect(const NRect& r, NColor c);
    // 0x00RRGGBB per pixel.
    const std::vector<uint32_t>& Pixels() const { return pixels; }
    std::vector<uint32_t>& Pixels() { return pixels; }

private:
    int32_t width, height;
    std::vector<uint32_t> pixels;
};

struct NFontDesc {
    int32_t height = 12;
    bool bold = false;
};

// Draws texts on a raster; the window layer supplies one.
class NTextRenderer {
public:
    virtual ~NTextRenderer() = default;
    virtual void Draw(NRaster& raster, int32_t x, int32_t y, const std::string& text, NColor colour,
                      const NFontDesc& font) = 0;
};

// Where a surface shows its pixels: a window's client area.
class NSurfaceTarget {
public:
    virtual ~NSurfaceTarget() = default;
    virtual NPoint GetClientSize() const = 0;
    virtual void Present(const NRaster& image) = 0;
};

class NGraphSys {
public:
    enum : int32_t { kSolid = 0, kHollow = 1 };

    NGraphSys();
    virtual ~NGraphSys();
    NGraphSys(const NGraphSys&) = delete;
    NGraphSys& operator=(const NGraphSys&) = delete;

    // Takes the target's size; a back buffer is made again at the new size.
    virtual bool Attach(NSurfaceTarget* target);
    // The buffer is always made at the attached size.
    virtual bool CreateBackBuffer(int32_t width, int32_t height);
    virtual void Reserved() {}
    virtual NColor GetPenColor() const { return penColor; }
    virtual NColor GetFillColor() const { return fillColor; }
    virtual int32_t GetFillStyle() const { return fillStyle; }
    virtual void SetPenColor(NColor c) { penColor = c; }
    virtual void SetFillColor(NColor c) { fillColor = c; }
    virtual void SetFillStyle(int32_t style) { fillStyle = style; }
    virtual void SetTextColor(NColor c) { textColor = c; }
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void LineTo(int32_t x, int32_t y);
    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Points 0..last (last + 1 points).
    virtual void Polygon(const NPoint* points, int32_t last);
    virtual void Polyline(const NPoint* points, int32_t last);
    virtual void SetPixel(int32_t x, int32_t y, NColor c);
    virtual NColor GetPixel(int32_t x, int32_t y) const;
    virtual void TextOut(int32_t x, int32_t y, const std::string& text);
    virtual void FillViewport(N3DViewport viewport);
    virtual void Flush();
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void SetFontBold(bool bold) { font.bold = bold; }
    virtual int32_t GetFontHeight() const { return font.height; }
    virtual void SetFontHeight(int32_t height) { font.height = height; }

    void SetTextRenderer(std::shared_ptr<NTextRenderer> renderer) { textRenderer = std::move(renderer); }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool HasBackBuffer() const { return backBuffer != nullptr; }
    // What the target shows (after Flush) and what drawing goes to.
    const NRaster* GetWindowImage() const { return windowImage.get(); }
    const NRaster* GetTargetRaster() const { return Target(); }

protected:
    virtual NRaster* Target() const;
    void DrawLine(NRaster& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawEllipse(NRaster& r, NRect box, bool fill);

    NSurfaceTarget* window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<NRaster> windowImage;
    std::unique_ptr<NRaster> backBuffer;
    NColor penColor{0, 0, 0};
    NColor fillColor{255, 255, 255};
    int32_t fillStyle = kSolid;
    NColor textColor{0, 0, 0};
    NFontDesc font;
    NPoint position;
    std::shared_ptr<NTextRenderer> textRenderer;
};

// A surface of its own size, not attached to any window.
class NBitmap : public NGraphSys {
public:
    NBitmap(int32_t width, int32_t height);
    void Resize(int32_t width, int32_t height);
    void DrawPolygon(const NPoint* points, int32_t count);
    void GetSize(NPoint& size) const;
    // Copies this bitmap into the target at (x, y).
    void DrawTo(int32_t x, int32_t y, NBitmap* target) const;

protected:
    NRaster* Target() const override;

private:
    std::unique_ptr<NRaster> image;
};
