/*
 * Draws nine symbols in a 3 x 3 window and lets the user pick one. Mouse clicks go through Pick,
 * which sets the current cell and calls the owner back, whereas SetCurrent only changes the
 * display. Painting depends on two pieces of state, the current index and the focus flag, so each
 * change to them invalidates the window. Cell is the one source of the layout, for painting and
 * for hit tests alike.
 */
#include "win/apps/trelvun/options/symgrid.h"

#include <cmath>

#include "platform/ui/dc.h"

using namespace owl;

namespace {

constexpr unsigned kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
constexpr int kSymbolPixels = 10;
const TColor kCurrentColour(255, 128, 128);
const TColor kOtherColour(128, 255, 128);

}  // namespace

VSymbolGrid::VSymbolGrid(TWindow* parent, int id, const TRect& pixels) : TWindow(parent) {
    Attr.Id = id;
    Attr.X = pixels.left;
    Attr.Y = pixels.top;
    Attr.W = pixels.Width();
    Attr.H = pixels.Height();
}

void VSymbolGrid::SetCurrent(int index) {
    // An index outside the grid is ignored, so current_ can be used as a cell number without a
    // check.
    if (index < 0 || index >= kSymbolCount || index == current_)
        return;
    current_ = index;
    if (IsWindow())
        Invalidate();
}

void VSymbolGrid::Pick(int index) {
    SetCurrent(index);
    // Passes current_ rather than index, so a refused index reports the symbol still in force.
    // Picking the current cell again also calls back.
    if (onPick_)
        onPick_(current_);
}

TRect VSymbolGrid::Cell(int index) const {
    const TRect client = GetClientRect();
    // Whole-number division: a client width of 100 gives cells of 33, and the last pixel column
    // belongs to no cell.
    const int w = client.Width() / 3, h = client.Height() / 3;
    const int col = index % 3, row = index / 3;
    return TRect(col * w, row * h, (col + 1) * w, (row + 1) * h);
}

void VSymbolGrid::Paint(TDC& dc, bool, const TRect&) {
    for (int i = 0; i < kSymbolCount; ++i) {
        TRect cell = Cell(i);
        dc.FillRect(cell, TBrush(TColor::White));
        dc.SelectObject(TPen(TColor(128, 128, 128)));
        dc.SelectObject(TBrush(TColor::White));
        dc.Rectangle(TRect(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1));
        // Gives back the grey pen and white brush before vDrawPlanSymbol selects its own.
        dc.RestoreObjects();
        vDrawPlanSymbol(dc, i, cell, i == current_ ? kCurrentColour : kOtherColour);
    }
    if (focused_) {
        const TRect cell = Cell(current_);
        dc.SelectObject(TPen(TColor::Black, 1, PS_DOT));
        dc.SelectObject(TBrush(TColor::White));
        // Polyline does not close a figure, so the first corner is repeated as the fifth point.
        const TPoint frame[] = {{cell.left + 3, cell.top + 3}, {cell.right - 4, cell.top + 3},
                                {cell.right - 4, cell.bottom - 4}, {cell.left + 3, cell.bottom - 4},
                                {cell.left + 3, cell.top + 3}};
        dc.Polyline(frame, 5);
        dc.RestoreObjects();
    }
}

void VSymbolGrid::EvLButtonDown(unsigned, const TPoint& point) {
    for (int i = 0; i < kSymbolCount; ++i)
        if (Cell(i).Contains(point)) {
            Pick(i);
            break;
        }
    // Taken even when the click hit no cell, so the arrow keys work afterwards.
    SetFocus();
}

void VSymbolGrid::EvKeyDown(unsigned key, unsigned, unsigned) {
    switch (key) {
    case kKeyLeft: Move(VGridMove::Left); break;
    case kKeyRight: Move(VGridMove::Right); break;
    case kKeyUp: Move(VGridMove::Up); break;
    case kKeyDown: Move(VGridMove::Down); break;
    default: break;
    }
}

void VSymbolGrid::EvSetFocus(HWND) {
    focused_ = true;
    Invalidate();
}

void VSymbolGrid::EvKillFocus(HWND) {
    focused_ = false;
    Invalidate();
}

// Draws one symbol around the middle of box in fixed pixel sizes, however large the cell is. An
// unknown index draws nothing.
void vDrawPlanSymbol(TDC& dc, int index, const TRect& box, TColor color) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2, r = kSymbolPixels / 2;
    dc.SelectObject(TPen(color, 2));
    dc.SelectObject(TBrush(color));
    auto cross = [&] {
        dc.MoveTo(cx - r, cy - r);
        // LineTo leaves out its end point, hence one pixel more: with cx 20 and r 5 the stroke
        // covers 15 to 25.
        dc.LineTo(cx + r + 1, cy + r + 1);
        dc.MoveTo(cx + r, cy - r);
        dc.LineTo(cx - r - 1, cy + r + 1);
    };
    auto triangle = [&](int s) {
        const TPoint p[] = {{cx, cy - s}, {cx + s, cy + s}, {cx - s, cy + s}, {cx, cy - s}};
        // An outline only; Polyline does not fill, so a circle drawn beforehand stays visible
        // inside.
        dc.Polyline(p, 4);
    };
    auto circle = [&] {
        // The white brush stays selected after the circle, so the small square drawn inside it is
        // white with a coloured edge, while kSymbolSquare alone is filled with the colour.
        dc.SelectObject(TBrush(TColor::White));
        dc.Ellipse(TRect(cx - r - 2, cy - r - 2, cx + r + 3, cy + r + 3));
    };
    switch (index) {
    case kSymbolPoint: dc.Ellipse(TRect(cx - 2, cy - 2, cx + 3, cy + 3)); break;
    case kSymbolDiagonalCross: cross(); break;
    case kSymbolStar:
        cross();
        dc.MoveTo(cx, cy - r - 1);
        dc.LineTo(cx, cy + r + 2);
        dc.MoveTo(cx - r - 1, cy);
        dc.LineTo(cx + r + 2, cy);
        break;
    case kSymbolTriangle: triangle(r); break;
    case kSymbolCircle: circle(); break;
    case kSymbolSquare: dc.Rectangle(TRect(cx - r, cy - r, cx + r + 1, cy + r + 1)); break;
    // The circle must come first, as its white filling would cover the triangle. The size is 5 / 2
    // + 1 = 3, small enough to fit inside.
    case kSymbolCircleTriangle: circle(); triangle(r / 2 + 1); break;
    case kSymbolCircleSquare:
        circle();
        dc.Rectangle(TRect(cx - r / 2, cy - r / 2, cx + r / 2 + 1, cy + r / 2 + 1));
        break;
    case kSymbolCircleCross: circle(); cross(); break;
    default: break;
    }
    dc.RestoreObjects();
}
