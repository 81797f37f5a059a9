#pragma once
// A small picture held as pixels (0x00RRGGBB, row by row from the top), as
// the lists draw it beside their lines.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDib {
public:
    TDib(int width, int height, std::vector<uint32_t> pixels);
    // Reads a PNG or BMP file; null when it cannot be read.
    static std::unique_ptr<TDib> Load(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether the picture holds pixels.
    bool IsOK() const { return width_ > 0 && height_ > 0; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    // The picture stretched or shrunk to a size (nearest pixel).
    std::vector<uint32_t> Scaled(int width, int height) const;

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};
