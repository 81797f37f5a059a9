/*
 * Small integer value types for positions and areas, shared by the drawing and layout code. The
 * rectangle's methods leave it unchanged and return new values.
 */
#pragma once
// Points, sizes and rectangles in the platform's integer convention: a
// rectangle's right and bottom edges lie just outside it.

namespace owl {

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    TRect() = default;
    TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    TRect(TPoint origin, TSize size)
        : left(origin.x), top(origin.y), right(origin.x + size.cx), bottom(origin.y + size.cy) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TPoint TopLeft() const { return {left, top}; }
    TPoint BottomRight() const { return {right, bottom}; }
    TSize Size() const { return {Width(), Height()}; }
    // Crossed edges count as empty too, for instance left 5 and right 3.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // With edges 0 and 10, coordinate 9 is inside and 10 is not.
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    TRect OffsetBy(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Moves each edge, so the width changes by twice dx: a width of 10 inflated by -1 becomes 8.
    TRect InflatedBy(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace owl
