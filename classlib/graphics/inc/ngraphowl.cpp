/*
 * Turns shapes into pixels on a raster in memory. The drawing methods ask the virtual Target()
 * where to draw: the back buffer once there is one, otherwise the window image, while NBitmap
 * answers with its own image and so inherits the same shape code. Attach has to come before
 * CreateBackBuffer, and Flush then copies the back buffer to the window image and presents it. Pen
 * position, colours and fill style are state that persists between calls.
 */
#include "classlib/graphics/inc/ngraphowl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Red lands in bits 16 to 23 and the top byte stays zero: {255, 0, 0} becomes 0x00FF0000.
uint32_t Pack(NColor c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }
NColor Unpack(uint32_t v) { return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

}  // namespace

// The parameters hide the members, so the pixel count goes through this-> to use the clamped
// sizes. It relies on width and height being declared before pixels, and it multiplies in size_t
// so that large sizes do not overflow 32 bits.
NRaster::NRaster(int32_t width, int32_t height, NColor fill)
    : width(std::max(0, width)), height(std::max(0, height)),
      pixels(static_cast<size_t>(this->width) * static_cast<size_t>(this->height), Pack(fill)) {}

void NRaster::SetPixel(int32_t x, int32_t y, NColor c) {
    if (Contains(x, y))
        pixels[static_cast<size_t>(y) * width + x] = Pack(c);
}

// Outside the raster the answer is black, which cannot be told from a black pixel.
NColor NRaster::GetPixel(int32_t x, int32_t y) const {
    return Contains(x, y) ? Unpack(pixels[static_cast<size_t>(y) * width + x]) : NColor{};
}

void NRaster::Fill(NColor c) { std::fill(pixels.begin(), pixels.end(), Pack(c)); }

// Right and bottom are exclusive: {80, 60, 90, 70} covers columns 80 to 89 and rows 60 to 69.
void NRaster::FillRect(const NRect& r, NColor c) {
    int32_t left = std::max(0, r.left), right = std::min(width, r.right);
    int32_t top = std::max(0, r.top), bottom = std::min(height, r.bottom);
    uint32_t v = Pack(c);
    for (int32_t y = top; y < bottom; ++y)
        std::fill(pixels.begin() + static_cast<size_t>(y) * width + left,
                  pixels.begin() + static_cast<size_t>(y) * width + right, v);
}

// --- surface ---

NGraphSys::NGraphSys() = default;
NGraphSys::~NGraphSys() = default;

// The target is not owned and must outlive its use here, since Flush calls it. Attaching again
// makes new white images, so what was drawn before is lost. A null target changes nothing.
bool NGraphSys::Attach(NSurfaceTarget* target) {
    if (!target)
        return false;
    window = target;
    NPoint size = target->GetClientSize();
    width = std::max(0, size.x);
    height = std::max(0, size.y);
    windowImage = std::make_unique<NRaster>(width, height);
    if (backBuffer)
        return CreateBackBuffer(width, height);
    return true;
}

bool NGraphSys::CreateBackBuffer(int32_t, int32_t) {
    if (!windowImage)
        return false;
    backBuffer = std::make_unique<NRaster>(width, height);
    return true;
}

NRaster* NGraphSys::Target() const {
    if (backBuffer)
        return backBuffer.get();
    return windowImage.get();
}

void NGraphSys::MoveTo(int32_t x, int32_t y) { position = {x, y}; }

// The position moves even when there is no raster, so a following LineTo starts from the right
// place.
void NGraphSys::LineTo(int32_t x, int32_t y) {
    if (NRaster* r = Target())
        DrawLine(*r, position.x, position.y, x, y);
    position = {x, y};
}

void NGraphSys::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void NGraphSys::DrawLine(NRaster& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Bresenham; like the platform's LineTo, the end point is not drawn.
    int64_t dx = std::llabs(int64_t{x2} - x1), dy = -std::llabs(int64_t{y2} - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    int64_t x = x1, y = y1;
    // The longer axis advances on each step, so this many steps are enough to arrive.
    int64_t limit = std::max(dx, -dy) + 1;
    for (int64_t i = 0; i < limit && !(x == x2 && y == y2); ++i) {
        r.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), penColor);
        int64_t e2 = 2 * err;
        // From (0, 0) to (3, 1), dx is 3, dy is -1 and err starts at 2. The steps see e2 = 4, 2
        // and 6; only the second is within dx and moves y, which draws (0, 0), (1, 0) and (2, 1).
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void NGraphSys::Polyline(const NPoint* points, int32_t last) {
    if (!points || last < 1)
        return;
    MoveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i <= last; ++i)
        LineTo(points[i].x, points[i].y);
}

// Fills by the even-odd rule, one pixel row at a time, then draws the outline. At least three
// points are needed.
void NGraphSys::Polygon(const NPoint* points, int32_t last) {
    NRaster* r = Target();
    if (!r || !points || last < 2)
        return;
    if (fillStyle == kSolid) {
        int32_t top = points[0].y, bottom = points[0].y;
        for (int32_t i = 1; i <= last; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        top = std::max(top, 0);
        bottom = std::min(bottom, r->Height() - 1);
        std::vector<double> xs;
        for (int32_t y = top; y <= bottom; ++y) {
            xs.clear();
            // Rows are sampled at pixel centres. Vertices have whole coordinates and never lie on
            // such a line, so a crossing is not counted twice and a crossing edge has a.y != b.y
            // for the division.
            double cy = y + 0.5;
            for (int32_t i = 0; i <= last; ++i) {
                const NPoint& a = points[i];
                const NPoint& b = points[i == last ? 0 : i + 1];
                if ((a.y <= cy) != (b.y <= cy))
                    xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // A pixel belongs to the span when its centre does. For the triangle (10, 10), (40,
            // 10), (10, 40), row 15 is cut at 10 and 34.5, which fills columns 10 to 33.
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                r->FillRect({static_cast<int32_t>(std::ceil(xs[k] - 0.5)), y,
                             static_cast<int32_t>(std::ceil(xs[k + 1] - 0.5)), y + 1},
                            fillColor);
        }
    }
    // The outline comes after the fill so that the pen stays on top. The end pixel that DrawLine
    // leaves out is the start of the next edge, and the last edge returns to point 0.
    for (int32_t i = 0; i <= last; ++i) {
        const NPoint& b = points[i == last ? 0 : i + 1];
        DrawLine(*r, points[i].x, points[i].y, b.x, b.y);
    }
}

void NGraphSys::SetPixel(int32_t x, int32_t y, NColor c) {
    if (NRaster* r = Target())
        r->SetPixel(x, y, c);
}

NColor NGraphSys::GetPixel(int32_t x, int32_t y) const {
    const NRaster* r = Target();
    return r ? r->GetPixel(x, y) : NColor{};
}

void NGraphSys::TextOut(int32_t x, int32_t y, const std::string& text) {
    NRaster* r = Target();
    if (r && textRenderer)
        textRenderer->Draw(*r, x, y, text, textColor, font);  // backgrounds stay transparent
}

void NGraphSys::FillViewport(N3DViewport viewport) {
    if (NRaster* r = Target())
        r->FillRect(viewport.screen, fillColor);
}

// The back buffer keeps its pixels, so later drawing adds to the same picture. Without a back
// buffer nothing is presented.
void NGraphSys::Flush() {
    if (!backBuffer || !windowImage)
        return;
    *windowImage = *backBuffer;
    if (window)
        window->Present(*windowImage);
}

void NGraphSys::DrawEllipse(NRaster& r, NRect box, bool fill) {
    if (box.right - box.left < 1 || box.bottom - box.top < 1)
        return;
    // Centre and radii are measured between the outer pixels: a box from 50 to 70 gives centre
    // 59.5 and radius 9.5, so the outline touches columns 50 and 69.
    double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
    // A box one row high has ry 0 and gets the full width; from t * t = 1 on the width is 0, which
    // keeps the root's argument from going negative.
    auto halfWidth = [&](double y) {
        double t = ry > 0 ? (y - cy) / ry : 0;
        return t * t >= 1 ? 0.0 : rx * std::sqrt(1 - t * t);
    };
    for (int32_t y = box.top; y < box.bottom; ++y) {
        double w = halfWidth(y);
        auto left = static_cast<int32_t>(std::lround(cx - w)), right = static_cast<int32_t>(std::lround(cx + w));
        if (fill)
            r.FillRect({left, y, right + 1, y + 1}, fillColor);
        r.SetPixel(left, y, penColor);
        r.SetPixel(right, y, penColor);
    }
    // Columns close the outline where it runs flat.
    for (int32_t x = box.left; x < box.right; ++x) {
        double t = rx > 0 ? (x - cx) / rx : 0;
        double h = t * t >= 1 ? 0.0 : ry * std::sqrt(1 - t * t);
        r.SetPixel(x, static_cast<int32_t>(std::lround(cy - h)), penColor);
        r.SetPixel(x, static_cast<int32_t>(std::lround(cy + h)), penColor);
    }
}

// The caller's fill style is put back at the end; whether the inside is filled follows from the
// flag given to DrawEllipse.
void NGraphSys::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t style = GetFillStyle();
    SetFillStyle(kHollow);
    if (NRaster* r = Target())
        DrawEllipse(*r, {left, top, right, bottom}, false);
    SetFillStyle(style);
}

void NGraphSys::FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t style = GetFillStyle();
    SetFillStyle(kSolid);
    if (NRaster* r = Target())
        DrawEllipse(*r, {left, top, right, bottom}, true);
    SetFillStyle(style);
}

// --- bitmap ---

NBitmap::NBitmap(int32_t width, int32_t height) { Resize(width, height); }

// The old pixels are dropped for a white image. The sizes are read back from the raster because it
// turns negative ones into 0.
void NBitmap::Resize(int32_t w, int32_t h) {
    image = std::make_unique<NRaster>(w, h);
    width = image->Width();
    height = image->Height();
}

NRaster* NBitmap::Target() const { return image.get(); }

// Polygon takes the index of the last point, so three points are passed on as 2.
void NBitmap::DrawPolygon(const NPoint* points, int32_t count) { Polygon(points, count - 1); }

void NBitmap::GetSize(NPoint& size) const {
    if (image)
        size = {image->Width(), image->Height()};
}

void NBitmap::DrawTo(int32_t x, int32_t y, NBitmap* target) const {
    if (!target || !target->image || !image)
        return;
    // Pixels that fall outside the target are dropped by its SetPixel, so the copy may overhang at
    // any edge.
    for (int32_t row = 0; row < image->Height(); ++row)
        for (int32_t col = 0; col < image->Width(); ++col)
            target->image->SetPixel(x + col, y + row, image->GetPixel(col, row));
}
