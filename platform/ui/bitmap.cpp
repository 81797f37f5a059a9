#include "platform/ui/bitmap.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "platform/ui/dc.h"

namespace owl {

namespace {

wxBitmap WhiteBitmap(int width, int height, int depth) {
    wxBitmap bitmap;
    bitmap.Create(std::max(1, width), std::max(1, height), depth);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    return bitmap;
}

}  // namespace

TBitmap::TBitmap(int width, int height) : Bitmap(std::make_unique<wxBitmap>(WhiteBitmap(width, height, 24))) {}

TBitmap::TBitmap(const TDC& dc, int width, int height)
    : Bitmap(std::make_unique<wxBitmap>(WhiteBitmap(width, height, dc.GetWxDC().GetDepth() > 0 ? dc.GetWxDC().GetDepth() : 24))) {}

TBitmap::TBitmap(const TDib& dib) {
    wxImage image(std::max(1, dib.Width()), std::max(1, dib.Height()));
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 255, 255, 255);
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            TColor c = dib.GetPixel(x, y);
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    Bitmap = std::make_unique<wxBitmap>(image, 24);
}

TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;
TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return Bitmap ? Bitmap->GetWidth() : 0; }
int TBitmap::Height() const { return Bitmap ? Bitmap->GetHeight() : 0; }
bool TBitmap::IsOK() const { return Bitmap && Bitmap->IsOk(); }

TDib::TDib(int width, int height)
    : TDib(width, height,
           std::vector<uint32_t>(static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height)),
                                 0xFFFFFF)) {}

TDib::TDib(int width, int height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    if (pixels_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) || width_ <= 0 ||
        height_ <= 0) {
        width_ = height_ = 0;
        pixels_.clear();
    }
}

namespace {

std::vector<uint32_t> PixelsOf(const wxImage& image) {
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight()));
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels.push_back(static_cast<uint32_t>(image.GetRed(x, y)) << 16 |
                             static_cast<uint32_t>(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y));
    return pixels;
}

}  // namespace

TDib::TDib(const TBitmap& bitmap) : TDib(0, 0, {}) {
    if (!bitmap.IsOK())
        return;
    wxImage image = bitmap.GetWxBitmap().ConvertToImage();
    *this = TDib(image.GetWidth(), image.GetHeight(), PixelsOf(image));
}

std::unique_ptr<TDib> TDib::Load(const std::string& path) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY) || !image.IsOk())
        return nullptr;
    return std::make_unique<TDib>(image.GetWidth(), image.GetHeight(), PixelsOf(image));
}

TColor TDib::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return TColor::Black;
    uint32_t rgb = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    return TColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

std::vector<uint32_t> TDib::Scaled(int width, int height) const {
    std::vector<uint32_t> out;
    if (!IsOK() || width <= 0 || height <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(pixels_[static_cast<std::size_t>(y * height_ / height) * static_cast<std::size_t>(width_) +
                                  static_cast<std::size_t>(x * width_ / width)]);
    return out;
}

}  // namespace owl
