#include "win/options/tbpics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/module.h"
#include "win/options/tbcmds.h"

namespace {

constexpr int N = kToolbarPictureSize;

// The tool bar's face, so that a button shows only the drawing.
constexpr uint32_t kFace = 0xECECEC;
constexpr uint32_t kInk = 0x202020, kWhite = 0xFFFFFF, kGrey = 0x808080, kRed = 0xC03020, kGreen = 0x209030,
                   kBlue = 0x2050C0, kYellow = 0xE8C040, kNavy = 0x203070, kBrown = 0x905020;

class Canvas {
public:
    Canvas() : pixels_(N * N, kFace) {}

    void Dot(int x, int y, uint32_t c) {
        if (x >= 0 && x < N && y >= 0 && y < N)
            pixels_[static_cast<std::size_t>(y * N + x)] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Dot(x, y, c);
    }
    // A filled box with a frame of ink.
    void Box(int x0, int y0, int x1, int y1, uint32_t c, uint32_t frame = kInk) {
        Fill(x0, y0, x1, y1, frame);
        Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, c);
    }
    void Line(int x0, int y0, int x1, int y1, uint32_t c) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Dot(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void Path(std::initializer_list<std::pair<int, int>> points, uint32_t c) {
        const std::pair<int, int>* last = nullptr;
        for (const auto& p : points) {
            if (last)
                Line(last->first, last->second, p.first, p.second, c);
            last = &p;
        }
    }
    // Centre and radius in half pixels, so that a circle can sit between pixels.
    void Ring(int cx2, int cy2, int r2, uint32_t c, bool filled = false) {
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const int d = (2 * x + 1 - cx2) * (2 * x + 1 - cx2) + (2 * y + 1 - cy2) * (2 * y + 1 - cy2);
                if (d <= (r2 + 1) * (r2 + 1) && (filled || d >= (r2 - 1) * (r2 - 1)))
                    Dot(x, y, c);
            }
    }
    std::unique_ptr<owl::TDib> Picture() { return std::make_unique<owl::TDib>(N, N, std::move(pixels_)); }

private:
    std::vector<uint32_t> pixels_;
};

void Axes(Canvas& c) {
    c.Line(2, 1, 2, 16, kInk);
    c.Line(2, 16, 17, 16, kInk);
}

void Draw(int id, Canvas& c) {
    switch (id) {
    case 201:  // new project: a blank page with a folded corner
        c.Box(3, 1, 14, 16, kWhite);
        c.Fill(11, 1, 14, 4, kFace);
        c.Path({{10, 1}, {10, 5}, {14, 5}, {10, 1}}, kInk);
        break;
    case 202:  // open project: a folder
        c.Box(1, 4, 7, 7, kYellow);
        c.Box(1, 6, 16, 15, kYellow);
        c.Line(2, 7, 15, 7, 0xF8E8A0);
        break;
    case 203:  // save project: a diskette
        c.Box(2, 2, 15, 15, kNavy);
        c.Box(5, 2, 12, 7, kWhite);
        c.Box(5, 11, 12, 15, kGrey);
        c.Fill(9, 12, 10, 14, kNavy);
        break;
    case 204:  // print: a printer with its sheet
        c.Box(4, 1, 13, 8, kWhite);
        c.Box(1, 7, 16, 13, 0xB0B0B0);
        c.Dot(14, 9, kGreen);
        c.Box(4, 12, 13, 16, kWhite);
        c.Line(6, 14, 11, 14, kGrey);
        break;
    case 205:  // almanac: a book
        c.Box(3, 1, 14, 16, kBrown);
        c.Fill(12, 2, 13, 15, kWhite);
        c.Line(5, 5, 10, 5, 0xF0D080);
        c.Line(5, 7, 10, 7, 0xF0D080);
        break;
    case 206:  // send/receive: one arrow each way
        c.Path({{1, 5}, {15, 5}, {11, 1}}, kGreen);
        c.Line(15, 5, 11, 9, kGreen);
        c.Path({{16, 12}, {2, 12}, {6, 8}}, kBlue);
        c.Line(2, 12, 6, 16, kBlue);
        break;
    case 207:  // Bluetooth download: the rune on a blue tag
        c.Box(4, 0, 13, 17, kBlue, kNavy);
        c.Line(8, 3, 8, 14, kWhite);
        c.Path({{5, 6}, {11, 11}, {8, 14}}, kWhite);
        c.Path({{5, 11}, {11, 6}, {8, 3}}, kWhite);
        break;
    case 210:  // DOP graph: a curve over axes
        Axes(c);
        c.Path({{3, 12}, {6, 6}, {9, 10}, {12, 3}, {16, 9}}, kRed);
        break;
    case 211:  // rectangular sky plot: tracks rising and setting in a frame
        c.Box(1, 2, 16, 16, kWhite);
        c.Path({{2, 15}, {5, 7}, {8, 5}, {11, 9}, {13, 15}}, kBlue);
        c.Path({{6, 15}, {10, 11}, {15, 13}}, kRed);
        break;
    case 212:  // polar sky plot: the horizon, a ring of elevation and a track
        c.Ring(18, 18, 16, kWhite, true);
        c.Ring(18, 18, 16, kInk);
        c.Ring(18, 18, 8, kGrey);
        c.Line(9, 2, 9, 15, kGrey);
        c.Line(2, 9, 15, 9, kGrey);
        c.Path({{4, 12}, {7, 6}, {12, 4}}, kRed);
        break;
    case 213:  // visible satellites: a bar for each satellite's time in view
        Axes(c);
        c.Fill(4, 2, 10, 4, kBlue);
        c.Fill(8, 6, 16, 8, kRed);
        c.Fill(3, 10, 7, 12, kGreen);
        c.Fill(11, 10, 16, 12, kGreen);
        break;
    case 214:  // number of satellites: steps of a histogram
        Axes(c);
        c.Fill(4, 9, 6, 15, kBlue);
        c.Fill(7, 5, 9, 15, kBlue);
        c.Fill(10, 3, 12, 15, kBlue);
        c.Fill(13, 7, 15, 15, kBlue);
        break;
    case 220:  // visible satellites table: rows and columns
        c.Box(1, 2, 16, 15, kWhite);
        c.Fill(2, 3, 15, 5, kBlue);
        for (int y : {8, 11})
            c.Line(2, y, 15, y, kGrey);
        for (int x : {6, 11})
            c.Line(x, 6, x, 14, kGrey);
        break;
    case 240:  // control points: the survey mark
        c.Path({{9, 1}, {16, 15}, {1, 15}, {9, 1}}, kRed);
        c.Fill(8, 9, 9, 10, kInk);
        break;
    case 241:  // edit points: a point and a pencil
        c.Fill(1, 14, 3, 16, kRed);
        for (int i = 0; i < 3; ++i)
            c.Line(7 + i, 12, 14 + i, 5, kYellow);
        c.Fill(5, 12, 7, 13, kInk);
        c.Fill(14, 2, 16, 4, kRed);
        break;
    case 242:  // parameters: three sliders
        for (int row = 0; row < 3; ++row) {
            const int y = 3 + 5 * row, knob = (row == 1 ? 11 : row == 0 ? 5 : 8);
            c.Line(1, y, 16, y, kGrey);
            c.Box(knob - 1, y - 2, knob + 1, y + 2, kBlue);
        }
        break;
    case 243:  // coordinate system: two axes with their arrows and a point
        c.Path({{3, 1}, {3, 14}, {16, 14}}, kInk);
        c.Path({{1, 3}, {3, 1}, {5, 3}}, kInk);
        c.Path({{14, 12}, {16, 14}, {14, 16}}, kInk);
        c.Line(3, 14, 13, 4, kGrey);
        c.Fill(10, 6, 12, 8, kRed);
        break;
    case 246:  // options: a cog
        c.Fill(8, 0, 9, 17, kGrey);
        c.Fill(0, 8, 17, 9, kGrey);
        for (int i = 0; i < 2; ++i) {
            c.Line(2 + i, 2, 15, 15 - i, kGrey);
            c.Line(15 - i, 2, 2, 15 - i, kGrey);
        }
        c.Ring(18, 18, 12, kGrey, true);
        c.Ring(18, 18, 5, kFace, true);
        break;
    case 247:  // point selection: points, one of them ticked
        c.Fill(2, 2, 4, 4, kRed);
        c.Fill(12, 4, 14, 6, kRed);
        c.Fill(4, 12, 6, 14, kRed);
        c.Path({{8, 12}, {11, 15}, {16, 8}}, kGreen);
        c.Path({{8, 13}, {11, 16}, {16, 9}}, kGreen);
        break;
    default: break;
    }
}

}  // namespace

std::unique_ptr<owl::TDib> ToolbarPicture(int bitmapId) {
    // Separators and the end records have bitmap numbers but no picture.
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    const auto drawn = [&](const VToolbarCommand& c) {
        return c.bitmap == bitmapId && FindToolbarCommand(table, c.command) != nullptr;
    };
    if (std::none_of(table.begin(), table.end(), drawn))
        return nullptr;
    Canvas canvas;
    Draw(bitmapId, canvas);
    return canvas.Picture();
}

void vAddToolbarPictures(owl::TModule& module) {
    for (const VToolbarCommand& c : ToolbarCommandsTable(kToolbarCommandsId))
        if (!module.LoadBitmap(c.bitmap))
            if (auto picture = ToolbarPicture(c.bitmap))
                module.AddBitmap(c.bitmap, *picture);
}
