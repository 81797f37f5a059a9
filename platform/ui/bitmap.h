#pragma once
// Pictures: a device bitmap a memory device context draws on (TBitmap), and a
// device-independent one whose pixels the program reads and writes (TDib).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdiobjects.h"

class wxBitmap;

namespace owl {

class TDC;
class TDib;

class TBitmap {
public:
    // White, in true colour.
    TBitmap(int width, int height);
    // With the colour depth of a device context, white.
    TBitmap(const TDC& dc, int width, int height);
    explicit TBitmap(const TDib& dib);
    TBitmap(TBitmap&&) noexcept;
    TBitmap& operator=(TBitmap&&) noexcept;
    ~TBitmap();

    int Width() const;
    int Height() const;
    bool IsOK() const;
    wxBitmap& GetWxBitmap() { return *Bitmap; }
    const wxBitmap& GetWxBitmap() const { return *Bitmap; }

private:
    std::unique_ptr<wxBitmap> Bitmap;
};

// Pixels are 0x00RRGGBB, row by row from the top; always true colour (no
// colour table).
class TDib {
public:
    // White.
    TDib(int width, int height);
    // A picture without pixels when their count is not width x height.
    TDib(int width, int height, std::vector<uint32_t> pixels);
    // What a bitmap holds; read it after the device context drawing on it lets it go.
    explicit TDib(const TBitmap& bitmap);
    // Reads a PNG or BMP file; null when it cannot be read.
    static std::unique_ptr<TDib> Load(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether the picture holds pixels.
    bool IsOK() const { return width_ > 0 && height_ > 0; }
    // Entries of the colour table: none, every pixel holds its colour.
    int NumColors() const { return 0; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    // Black outside the picture.
    TColor GetPixel(int x, int y) const;
    // The picture stretched or shrunk to a size (nearest pixel).
    std::vector<uint32_t> Scaled(int width, int height) const;

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace owl
