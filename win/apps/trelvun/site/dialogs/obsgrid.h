#pragma once
// The obstruction editor's sky grid in place of its placeholder control: the
// drawing and mouse handling common to both views, and the rectangular
// azimuth/elevation view and the polar sky view with their pixel geometry.

#include <vector>

#include "win/apps/trelvun/epoch/obstructions.h"
#include "win/apps/trelvun/site/obsedit.h"
#include "win/owlext/winctrl/winctrl.h"

namespace owl {
class TColor;
class TDC;
}  // namespace owl

inline constexpr int IDC_OBS_GRID = 2112;

using VObstructionMachinePtr = VXCountedPointer<VObstructionStateMachine>;

// Points are whole degrees; a pixel outside the plot gives (-1, -1).
class VObstructionGridAbstract : public TControlWindow, public VObstructionRedraw {
public:
    VObstructionGridAbstract(owl::TWindow* parent, VObstructionListPtr list, VObstructionMachinePtr machine);

    virtual VPixel ToScreen(const VPoint& p) const = 0;
    virtual VPoint FromScreen(const VPixel& pixel) const = 0;
    virtual void DrawAzimuthAxes(owl::TDC& dc) const = 0;
    virtual void DrawAzimuthLines(owl::TDC& dc) const = 0;
    virtual void DrawFrame(owl::TDC& dc) const = 0;
    virtual void DrawMajorElevationLines(owl::TDC& dc) const = 0;
    virtual void DrawMinorElevationLines(owl::TDC& dc) const = 0;
    virtual void DrawFineElevationLines(owl::TDC& dc) const = 0;
    virtual bool IsInside(const VPixel& pixel) const = 0;
    virtual void DrawGrid(owl::TDC& dc) const;
    virtual void DrawObstructions(owl::TDC& dc) const;
    virtual void DrawObstruction(owl::TDC& dc, int index) const;
    // An edge of the obstruction being drawn: across north when that is
    // shorter (SkyEdgeSweep); closing stores it split at north.
    virtual void DrawSegment(owl::TDC& dc, const VPoint& a, const VPoint& b) const;

    // Recomputes the geometry for a client area of that size.
    virtual void Layout(int width, int height) = 0;
    virtual bool IsPolar() const = 0;
    // The point under the pixel; with snap, the nearest multiple of 15
    // degrees of azimuth and of 5 of elevation (a tie goes up).
    VPoint PointAt(const VPixel& pixel, bool snap) const;
    // The pixels of an edge as it is drawn, straight in azimuth from a to b
    // (an edge being drawn may end a turn beyond the plot).
    virtual std::vector<VPixel> Segment(const VPoint& a, const VPoint& b) const;

    void Redraw() override;
    void SetShowGrid(bool on) { showGrid_ = on; }
    void SetSnap(bool on) { snap_ = on; }

    void Clear() { Send(VObstructionStateMachine::kEventClear); }
    void DeleteSelected() { Send(VObstructionStateMachine::kEventDelete); }
    void End() { Send(VObstructionStateMachine::kEventEnd); }
    void Cancel() { Send(VObstructionStateMachine::kEventCancel); }

    void SetupWindow() override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void EvLButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;

protected:
    // The frame's tick marks, drawn when the grid is hidden.
    virtual void DrawTicks(owl::TDC& dc) const = 0;
    // The pixels of an obstruction's outline; throws std::bad_alloc without
    // memory for them.
    virtual std::vector<VPixel> Outline(const VObstructionData& o) const;

private:
    void Send(int event);
    void DrawOutline(owl::TDC& dc, const std::vector<owl::TPoint>& outline, const VObstructionStyle& style,
                     const owl::TColor& colour) const;
    void DrawRubberBand(owl::TDC& dc) const;

    VPoint lastVertex_{-1, -1}, lastPointer_{-1, -1};
    VObstructionListPtr list_;
    VObstructionMachinePtr machine_;
    bool showGrid_ = true, snap_ = true;
};

class VObstructionPolarGrid : public VObstructionGridAbstract {
public:
    using VObstructionGridAbstract::VObstructionGridAbstract;

    VPixel ToScreen(const VPoint& p) const override;
    VPoint FromScreen(const VPixel& pixel) const override;
    void DrawAzimuthAxes(owl::TDC& dc) const override;
    void DrawAzimuthLines(owl::TDC& dc) const override;
    void DrawFrame(owl::TDC& dc) const override;
    void DrawMajorElevationLines(owl::TDC& dc) const override;
    void DrawMinorElevationLines(owl::TDC& dc) const override;
    void DrawFineElevationLines(owl::TDC& dc) const override;
    bool IsInside(const VPixel& pixel) const override;
    void Layout(int width, int height) override;
    bool IsPolar() const override { return true; }
    std::vector<VPixel> Segment(const VPoint& a, const VPoint& b) const override;

    VPixel Centre() const { return centre_; }
    double Radius() const { return radius_; }

protected:
    void DrawTicks(owl::TDC& dc) const override;

private:
    owl::TRect Circle(int elevation) const;

    VPixel centre_;
    double radius_ = 0;
};

class VObstructionRectangularGrid : public VObstructionGridAbstract {
public:
    static constexpr int kLeft = 30, kTop = 60;
    using VObstructionGridAbstract::VObstructionGridAbstract;

    VPixel ToScreen(const VPoint& p) const override;
    VPoint FromScreen(const VPixel& pixel) const override;
    void DrawAzimuthAxes(owl::TDC& dc) const override;
    void DrawAzimuthLines(owl::TDC& dc) const override;
    void DrawFrame(owl::TDC& dc) const override;
    void DrawMajorElevationLines(owl::TDC& dc) const override;
    void DrawMinorElevationLines(owl::TDC& dc) const override;
    void DrawFineElevationLines(owl::TDC& dc) const override;
    bool IsInside(const VPixel& pixel) const override;
    void Layout(int width, int height) override;
    bool IsPolar() const override { return false; }

    int PlotWidth() const { return width_; }
    int PlotHeight() const { return height_; }

protected:
    void DrawTicks(owl::TDC& dc) const override;

private:
    void Vertical(owl::TDC& dc, int azimuth, int below) const;
    void Horizontal(owl::TDC& dc, int elevation, int before) const;

    int width_ = 0, height_ = 0;
};
