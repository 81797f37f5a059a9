/*
 * Draws symbol shapes on a device context around a centre point. Apart from the single-pixel
 * shape, each Draw selects a pen and brush, draws with the shared helpers or direct device-context
 * calls, and restores the tools. half_ is the size halved in integers, so sizes 10 and 11 both
 * reach 5 pixels from the centre.
 */
#include "win/owlext/ctltype/shapes.h"

#include <cmath>
#include <numbers>

TShape::TShape(owl::TDC& dc, int x, int y, owl::TColor color, int size)
    : dc_(dc), x_(x), y_(y), color_(color), size_(size), half_(size / 2) {}

// When the caller's tools are kept, selected_ stays false, and RestoreTools then leaves them alone
// as well.
void TShape::SelectTools(bool filled) {
    if (keep_)
        return;
    dc_.SelectObject(owl::TPen(color_, 1));
    dc_.SelectObject(filled ? owl::TBrush(color_) : owl::TBrush::Null());
    selected_ = true;
}

void TShape::RestoreTools() {
    if (!selected_)
        return;
    dc_.RestorePen();
    dc_.RestoreBrush();
    selected_ = false;
}

void TShape::Line(int ax, int ay, int bx, int by) {
    dc_.MoveTo(ax, ay);
    dc_.LineTo(bx, by);
}

void TShape::Circle(int r) {
    // If the ellipse cannot be drawn, one pixel at the centre marks the place.
    if (!dc_.Ellipse(owl::TRect(x_ - r, y_ - r, x_ + r, y_ + r)))
        dc_.SetPixel(x_, y_, color_);
}

// Each arm stops a pixel short at its right or lower end: around 20 with half size 5, it paints 15
// to 24.
void TShape::Cross() {
    Line(x_ - half_, y_, x_ + half_, y_);
    Line(x_, y_ - half_, x_, y_ + half_);
}

void TShape::DiagonalCross() {
    Line(x_ - half_, y_ - half_, x_ + half_, y_ + half_);
    Line(x_ + half_, y_ - half_, x_ - half_, y_ + half_);
}

void TShape::SquareOutline(int left, int top, int right, int bottom) {
    // The first corner is repeated to close the loop; each side starts on the corner that the side
    // before it left unpainted.
    const owl::TPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    for (int i = 0; i < 4; ++i)
        Line(corners[i].x, corners[i].y, corners[i + 1].x, corners[i + 1].y);
}

// The angle is measured from straight down, so sine gives x and cosine gives y. For (20, 20) and r
// 7 the offset is about 4.95, and 24.95 truncates to 24 on both axes.
owl::TPoint TriangleCornerRight(int x, int y, int r) {
    const double a = std::numbers::pi / 4;
    return owl::TPoint(static_cast<int>(r * std::sin(a) + x), static_cast<int>(r * std::cos(a) + y));
}

// Here the sine is negative: 20 - 4.95 is 15.05, which truncates to 15. The left corner thus lies
// 5 from the centre and the right one 4.
owl::TPoint TriangleCornerLeft(int x, int y, int r) {
    const double a = 7 * std::numbers::pi / 4;
    return owl::TPoint(static_cast<int>(r * std::sin(a) + x), static_cast<int>(r * std::cos(a) + y));
}

// A pixel needs neither pen nor brush, so KeepDeviceTools makes no difference here.
void TDessinePoint::Draw() { dc_.SetPixel(x_, y_, color_); }

void TDessineCroix::Draw() {
    SelectTools(false);
    Cross();
    RestoreTools();
}

void TDessineCroixX::Draw() {
    SelectTools(false);
    DiagonalCross();
    RestoreTools();
}

void TDessineStar::Draw() {
    SelectTools(false);
    DiagonalCross();
    Cross();
    RestoreTools();
}

void TDessineTriangle::Draw() {
    SelectTools(false);
    Line(x_, y_ - half_, x_ + half_, y_ + half_);
    Line(x_ + half_, y_ + half_, x_ - half_, y_ + half_);
    Line(x_ - half_, y_ + half_, x_, y_ - half_);
    RestoreTools();
}

void TDessineCarre::Draw() {
    SelectTools(false);
    SquareOutline(x_ - half_, y_ - half_, x_ + half_, y_ + half_);
    RestoreTools();
}

void TDessineDiamant::Draw() {
    SelectTools(false);
    // Polyline does not join its ends, so the top point is given twice.
    const owl::TPoint p[] = {{x_, y_ - half_}, {x_ + half_, y_}, {x_, y_ + half_}, {x_ - half_, y_}, {x_, y_ - half_}};
    dc_.Polyline(p, 5);
    RestoreTools();
}

void TDessineCarreCroixX::Draw() {
    SelectTools(false);
    DiagonalCross();
    SquareOutline(x_ - half_, y_ - half_, x_ + half_, y_ + half_);
    RestoreTools();
}

void TDessineCercle::Draw() {
    SelectTools(false);
    Circle(half_);
    RestoreTools();
}

void TDessineCercleCroix::Draw() {
    SelectTools(false);
    Circle(half_);
    Cross();
    RestoreTools();
}

void TDessineCercleCroixX::Draw() {
    SelectTools(false);
    // At half size 5 the cross reaches about 7.07 along the diagonals, so a radius of 7 passes
    // close to its ends.
    Circle(half_ + 2);
    DiagonalCross();
    RestoreTools();
}

void TDessineCircleSquare::Draw() {
    SelectTools(false);
    Circle(half_);
    // Left and top lie one pixel outside the circle's box: around 20 with half size 5, the square
    // runs from 14 to 25.
    SquareOutline(x_ - half_ - 1, y_ - half_ - 1, x_ + half_, y_ + half_);
    RestoreTools();
}

void TDessineCircleTriangle::Draw() {
    SelectTools(false);
    const int r = half_ + 2;
    Circle(r);
    const owl::TPoint p1 = TriangleCornerRight(x_, y_, r), p2 = TriangleCornerLeft(x_, y_, r);
    Line(x_, y_ - r, p1.x, p1.y);
    Line(p1.x, p1.y, p2.x, p2.y);
    Line(p2.x, p2.y, x_, y_ - r);
    RestoreTools();
}

void PDrawCircleSoliTriangle::Draw() {
    SelectTools(false);
    const int r = half_ + 2;
    Circle(r);
    // The circle needs a null brush and the triangle a solid one, so the first pair of tools is
    // restored before the second is selected.
    RestoreTools();
    SelectTools(true);
    const owl::TPoint p[] = {{x_, y_ - r}, TriangleCornerRight(x_, y_, r), TriangleCornerLeft(x_, y_, r)};
    dc_.Polygon(p, 3);
    RestoreTools();
}

void PDrawSolidSquare::Draw() {
    SelectTools(true);
    dc_.Rectangle(owl::TRect(x_ - half_, y_ - half_, x_ + half_, y_ + half_));
    RestoreTools();
}

void PDrawSolidTriangle::Draw() {
    SelectTools(true);
    // Polygon closes the figure itself, so three points are enough.
    const owl::TPoint p[] = {{x_, y_ - half_}, {x_ + half_, y_ + half_}, {x_ - half_, y_ + half_}};
    dc_.Polygon(p, 3);
    RestoreTools();
}

void VDrawSolidCircle::Draw() {
    SelectTools(true);
    if (!dc_.Ellipse(owl::TRect(x_ - half_, y_ - half_, x_ + half_, y_ + half_)))
        dc_.SetPixel(x_, y_, color_);
    RestoreTools();
}
