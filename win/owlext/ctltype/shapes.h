#pragma once
// Painters of symbol shapes: each draws one shape of a given size around a
// centre in a colour, with a solid pen of width 1 (and a solid brush for the
// filled shapes) unless told to keep the device context's own tools.

#include "platform/ui/dc.h"

class TShape {
public:
    TShape(owl::TDC& dc, int x, int y, owl::TColor color, int size = 10);
    virtual ~TShape() = default;
    virtual void Draw() = 0;
    // Uses the device context's current pen and brush instead of its own.
    void KeepDeviceTools(bool keep) { keep_ = keep; }

protected:
    void SelectTools(bool filled);
    void RestoreTools();
    // From a to b, leaving b itself unpainted.
    void Line(int ax, int ay, int bx, int by);
    // The outline of a circle of radius r around the centre.
    void Circle(int r);
    void Cross();
    void DiagonalCross();
    void SquareOutline(int left, int top, int right, int bottom);

    owl::TDC& dc_;
    int x_, y_;
    owl::TColor color_;
    int size_;
    int half_;
    bool keep_ = false;

private:
    bool selected_ = false;
};

// The corners P1 and P2 of the triangle inside a circle of radius r around
// (x, y): truncated toward zero, as the circled-triangle painters use them.
owl::TPoint TriangleCornerRight(int x, int y, int r);
owl::TPoint TriangleCornerLeft(int x, int y, int r);

class TDessinePoint : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCroix : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCroixX : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineStar : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineTriangle : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCarre : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineDiamant : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCarreCroixX : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCercle : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCercleCroix : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCercleCroixX : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCircleSquare : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class TDessineCircleTriangle : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class PDrawCircleSoliTriangle : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class PDrawSolidSquare : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class PDrawSolidTriangle : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};

class VDrawSolidCircle : public TShape {
public:
    using TShape::TShape;
    void Draw() override;
};
