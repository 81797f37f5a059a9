/*
 * Holds a picture as packed pixels, loads it from an image file and resamples it. The constructor
 * settles whether a picture is valid: it either has width times height pixels or is empty with
 * both sizes zero. Scaled and other users can therefore rely on IsOK before they index the pixels.
 */
#include "win/owlext/owndraw/dib.h"

#include <wx/image.h>

TDib::TDib(int width, int height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    if (pixels_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) || width_ <= 0 ||
        height_ <= 0) {
        width_ = height_ = 0;
        pixels_.clear();
    }
}

std::unique_ptr<TDib> TDib::Load(const std::string& path) {
    // The PNG handler serves as the sign that the image handlers are registered, so they are set
    // up once, on first need.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY) || !image.IsOk())
        return nullptr;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight()));
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels.push_back(static_cast<uint32_t>(image.GetRed(x, y)) << 16 |
                             static_cast<uint32_t>(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y));
    return std::make_unique<TDib>(image.GetWidth(), image.GetHeight(), std::move(pixels));
}

std::vector<uint32_t> TDib::Scaled(int width, int height) const {
    std::vector<uint32_t> out;
    if (!IsOK() || width <= 0 || height <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Integer division picks the source pixel and stays below the source size. Widening 2 to 4
    // reads columns 0 0 1 1; shrinking 4 to 2 reads 0 and 2.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(pixels_[static_cast<std::size_t>(y * height_ / height) * static_cast<std::size_t>(width_) +
                                  static_cast<std::size_t>(x * width_ / width)]);
    return out;
}
