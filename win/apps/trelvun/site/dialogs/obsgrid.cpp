/*
 * Turns mouse positions into whole degrees of azimuth and elevation and draws the sky plot with
 * the obstructions on it. The abstract class handles the mouse, the painting order and the
 * outlines; the two derived grids supply the layout, the conversions and their own lines. A click
 * goes through PointAt to the shared state machine, and the dialog hears of the result by message.
 * Layout must run before any conversion, since it sets the sizes they use. lastVertex_ and
 * lastPointer_ carry the rubber band from a mouse event to the next Paint, and an x of -1 there
 * means no position.
 */
#include "win/apps/trelvun/site/dialogs/obsgrid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include <wx/settings.h>

#include "platform/ui/dc.h"
#include "platform/ui/dcdraw.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

// The desktop's button face, as the dialog behind the labels is painted.
TColor ObstructionGridFace() {
    // Asked for at each painting, so a change of the desktop's colours shows at the next one.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    return TColor(face.Red(), face.Green(), face.Blue());
}
const TColor kLightGrey(192, 192, 192);
const TColor kLightRed(255, 0, 0);
constexpr int kTick = 6;

TPoint P(const VPixel& p) { return {p.x, p.y}; }

// Truncated toward zero, past the rounding noise of sin and cos (cos 90° is
// not quite 0).
int Truncated(double v) { return static_cast<int>(v + (v >= 0 ? 1e-9 : -1e-9)); }

}  // namespace

// Common to both grids

VObstructionGridAbstract::VObstructionGridAbstract(TWindow* parent, VObstructionListPtr list,
                                                   VObstructionMachinePtr machine)
    : TControlWindow(parent, IDC_OBS_GRID), list_(std::move(list)), machine_(std::move(machine)) {}

// The client size is known only once the base class has set the window up.
void VObstructionGridAbstract::SetupWindow() {
    TControlWindow::SetupWindow();
    const TRect client = GetClientRect();
    Layout(client.Width(), client.Height());
}

void VObstructionGridAbstract::EvSize(unsigned, const TSize&) {
    const TRect client = GetClientRect();
    Layout(client.Width(), client.Height());
    Invalidate();
}

void VObstructionGridAbstract::Redraw() {
    // The grid object exists before its window does: the dialog makes it in its constructor.
    if (IsWindow())
        Invalidate();
}

void VObstructionGridAbstract::Send(int event) {
    machine_->Event(event);
    // The event may have ended the drawing, so the old pointer position is forgotten; otherwise a
    // new drawing could show a band to it before the mouse moves.
    lastVertex_ = lastPointer_ = {-1, -1};
    Redraw();
}

// Snapping rounds azimuth to 15 degrees and elevation to 5. Azimuth 22 is 7 above 15 and 8 below
// 30, so it becomes 15; 23 becomes 30. Near the right edge 359 becomes 360, not 0.
VPoint VObstructionGridAbstract::PointAt(const VPixel& pixel, bool snap) const {
    VPoint p = FromScreen(pixel);
    // A point off the plot must skip the rounding, which would turn -1, -1 into the real point 0,
    // 0.
    if (!snap || p.x < 0)
        return p;
    auto nearest = [](int value, int step) {
        const int below = value / step * step;
        return value - below < step - (value - below) ? below : below + step;
    };
    return {nearest(p.x, 15), nearest(p.y, 5)};
}

// Two ends are enough where an edge is drawn straight; the polar grid overrides this with a curve.
std::vector<VPixel> VObstructionGridAbstract::Segment(const VPoint& a, const VPoint& b) const {
    return {ToScreen(a), ToScreen(b)};
}

void VObstructionGridAbstract::EvLButtonDown(unsigned, const TPoint& point) {
    const VPixel pixel{point.x, point.y};
    if (list_->IsReadOnly() || !IsInside(pixel))
        return;
    const VPoint p = PointAt(pixel, snap_);
    // The machine may take a click without adding a vertex, so the counts before and after tell
    // whether one was added.
    const int before = machine_->GetVertexCount();
    const int state = machine_->MouseDown(p);
    const int after = machine_->GetVertexCount();
    if (state == VObstructionStateMachine::kSelected) {
        Redraw();
        GetParent()->SendMessage(WM_OBS_ENABLECONTROL, 1, IDC_OBS_DELETE);
    } else if (state == VObstructionStateMachine::kDrawing && after > before) {
        lastVertex_ = lastPointer_ = p;
        Redraw();
        // A vertex on the horizon closes the obstruction as if End were pressed, once there are at
        // least three. Clicks at (30, 0), (30, 20), (60, 20) and (60, 0) end at the fourth; the
        // first has y 0 too, but the count is then 1.
        if (p.y == 0 && after > 2)
            GetParent()->EvCommand(IDC_OBS_END, nullptr, BN_CLICKED);
    }
    // Sent last, so that after an automatic End the dialog reads the machine's final state.
    GetParent()->SendMessage(WM_OBS_STATECHANGED);
}

void VObstructionGridAbstract::EvMouseMove(unsigned, const TPoint& point) {
    const VPixel pixel{point.x, point.y};
    const VPoint p = PointAt(pixel, snap_);
    // Several pixels can give the same degrees, or the same snapped point, so moves that change
    // nothing cost no message and no redraw.
    if (p == lastPointer_)
        return;
    VPoint shown = p;
    // SendMessage returns only after the dialog has read the point, so the address of a local is
    // enough.
    GetParent()->SendMessage(WM_OBS_CURSOR, 0, reinterpret_cast<TParam2>(&shown));
    if (machine_->GetState() != VObstructionStateMachine::kDrawing)
        return;
    // The rubber band is drawn by Paint from the remembered position.
    lastPointer_ = IsInside(pixel) ? p : lastVertex_;
    Redraw();
}

void VObstructionGridAbstract::DrawSegment(TDC& dc, const VPoint& a, const VPoint& b) const {
    // The end azimuth is the start plus the sweep, so it may pass 360 or fall below 0. Segment can
    // then work from the plain difference of the two: from 350 with a sweep of 20 it gets 370,
    // which the polar grid draws where 10 lies.
    const std::vector<VPixel> points = Segment(a, {a.x + static_cast<int>(SkyEdgeSweep(a.x, b.x)), b.y});
    dc.MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        dc.LineTo(points[i].x, points[i].y);
}

// Each layer covers the one before: background, frame, grid lines or ticks, finished obstructions,
// then the drawing in progress.
void VObstructionGridAbstract::Paint(TDC& dc, bool, const TRect&) {
    dc.FillRect(GetClientRect(), TBrush(ObstructionGridFace()));
    DrawFrame(dc);
    if (showGrid_)
        DrawGrid(dc);
    else
        DrawTicks(dc);
    DrawObstructions(dc);
    DrawRubberBand(dc);
}

// The null brush makes the polar elevation circles plain rings; a filled one would cover the lines
// drawn before it. The line methods therefore restore the pen alone, and the brush lasts until
// RestoreObjects here.
void VObstructionGridAbstract::DrawGrid(TDC& dc) const {
    // Azimuth lines, minor and fine elevation lines, then the axes and the
    // major elevation lines over them.
    dc.SelectObject(TBrush::Null());
    DrawAzimuthLines(dc);
    DrawMinorElevationLines(dc);
    DrawFineElevationLines(dc);
    DrawAzimuthAxes(dc);
    DrawMajorElevationLines(dc);
    dc.RestoreObjects();
}

void VObstructionGridAbstract::DrawObstructions(TDC& dc) const {
    for (int i = 0; i < list_->GetCount(); ++i)
        DrawObstruction(dc, i);
}

void VObstructionGridAbstract::DrawObstruction(TDC& dc, int index) const {
    const VObstructionData& o = list_->GetAt(index);
    const VObstructionStyle style = ObstructionStyle(*list_, index);
    const uint8_t c = static_cast<uint8_t>(style.intensity);
    const TColor colour = style.red ? TColor(c, 0, 0) : TColor(0, 0, c);
    // Everything is computed before anything is drawn, so an obstruction
    // without memory for its outline is left out whole; the others still are.
    std::vector<TPoint> outline;
    try {
        for (const VPixel& p : Outline(o))
            outline.push_back(P(p));
    } catch (const std::bad_alloc&) {
        iMessageBox(GetHandle(), sSiteText(kTextObstructionMemory).c_str(), sSiteText(kTextSiteCaption).c_str(),
                    os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
        return;
    }
    DrawOutline(dc, outline, style, colour);
    dc.SelectObject(TPen(kLightRed));
    dc.SelectObject(TBrush(kLightRed));
    for (int i = 0; i < o.GetPointCount(); ++i) {
        const VPixel v = ToScreen(o.GetVertex(i));
        // The right and bottom bounds are left out by the drawing, so 3 before and 4 after centre
        // a dot of 7 pixels on the vertex.
        dc.Ellipse(TRect(v.x - 3, v.y - 3, v.x + 4, v.y + 4));
    }
    dc.RestoreObjects();
}

// Joins the edges into one row of points. Each edge drops its last point because the next edge
// starts with it, and the final vertex is added after the loop. In the rectangular grid four
// vertices give three edges of one kept point each, plus the last: four points. One vertex gives
// one point, none gives an empty outline.
std::vector<VPixel> VObstructionGridAbstract::Outline(const VObstructionData& o) const {
    std::vector<VPixel> outline;
    for (int i = 0; i + 1 < o.GetPointCount(); ++i) {
        const std::vector<VPixel> edge = Segment(o.GetVertex(i), o.GetVertex(i + 1));
        outline.insert(outline.end(), edge.begin(), edge.empty() ? edge.end() : edge.end() - 1);
    }
    if (o.GetPointCount() > 0)
        outline.push_back(ToScreen(o.GetVertex(o.GetPointCount() - 1)));
    return outline;
}

void VObstructionGridAbstract::DrawOutline(TDC& dc, const std::vector<TPoint>& outline,
                                           const VObstructionStyle& style, const TColor& colour) const {
    // Fewer than three points enclose no area. The fill uses a null pen because Polygon would also
    // stroke the side from the last point back to the first; the Polyline below draws the outline
    // without that side.
    if (outline.size() >= 3) {
        dc.SelectObject(TPen(colour, 1, PS_NULL));
        if (style.hatch == VObstructionStyle::kHollow)
            dc.SelectObject(TBrush::Null());
        else
            SelectHatchBrush(dc, colour, style.hatch == VObstructionStyle::kBackDiagonal ? HS_BDIAGONAL : HS_FDIAGONAL);
        dc.Polygon(outline.data(), static_cast<int>(outline.size()));
        dc.RestoreObjects();
    }
    dc.SelectObject(TPen(colour, style.penWidth));
    dc.Polyline(outline.data(), static_cast<int>(outline.size()));
    dc.RestoreObjects();
}

void VObstructionGridAbstract::DrawRubberBand(TDC& dc) const {
    const VObstructionData* drawn = machine_->GetCurrentObstruction();
    if (!drawn || drawn->GetPointCount() == 0)
        return;
    dc.SelectObject(TPen(kLightRed, 3));
    for (int i = 0; i + 1 < drawn->GetPointCount(); ++i)
        DrawSegment(dc, drawn->GetVertex(i), drawn->GetVertex(i + 1));
    const VPoint last = drawn->GetVertex(drawn->GetPointCount() - 1);
    // The band runs from the last vertex to the pointer and from there straight to the horizon. It
    // is left out when there is no pointer position or when it equals the last vertex, as it does
    // after the mouse leaves the plot.
    if (lastPointer_.x >= 0 && !(lastPointer_ == last)) {
        DrawSegment(dc, last, lastPointer_);
        DrawSegment(dc, lastPointer_, {lastPointer_.x, 0});
    }
    dc.RestoreObjects();
}

// Polar grid

void VObstructionPolarGrid::Layout(int width, int height) {
    // Half the surplus width goes to each side, and 30 pixels more are kept all round for the
    // labels. A client area of 400 by 300 gives d 50, plot 320 - 80 = 240, centre (200, 150) and
    // radius 120.
    const int d = (width - height) / 2;
    const int plot = (width - d - 30) - (d + 30);
    centre_ = {width / 2, height / 2};
    radius_ = plot / 2.0;
}

VPixel VObstructionPolarGrid::ToScreen(const VPoint& p) const {
    // Elevation 90 is drawn as 89, a small ring instead of the centre, so the azimuth still moves
    // the point.
    const int e = p.y >= 90 ? 89 : p.y;
    const double a = p.x * M_PI / 180;
    const double r = (90 - e) / 90.0 * radius_;
    // Azimuth 0 points up and grows clockwise, and screen y grows downwards, hence sin for x and
    // minus cos for y. With centre (200, 150) and radius 120, the point (90, 45) has r 60 and
    // lands on (260, 150).
    return {Truncated(centre_.x + std::sin(a) * r), Truncated(centre_.y - std::cos(a) * r)};
}

VPoint VObstructionPolarGrid::FromScreen(const VPixel& pixel) const {
    if (!IsInside(pixel))
        return {-1, -1};
    const int dx = pixel.x - centre_.x, dy = pixel.y - centre_.y;
    // With y growing downwards, atan2 gives 0 to the right and grows clockwise, so adding 90 makes
    // it an azimuth. In the upper left quarter t lies between -180 and -90 and needs a full turn
    // more, hence 450: dx -10, dy -10 gives -135, so 315. Just left of north the rounding can give
    // 360. The vertical line, the centre included, is settled without the angle.
    const double t = std::atan2(dy, dx) * 180 / M_PI;
    int a;
    if (dx > 0)
        a = static_cast<int>(std::floor(t + 90 + 0.5));
    else if (dx < 0)
        a = dy > 0 ? static_cast<int>(std::floor(t + 90 + 0.5))
                   : dy == 0 ? 270 : static_cast<int>(std::floor(t + 450 + 0.5));
    else
        a = dy < 0 ? 0 : 180;
    const double distance = std::trunc(std::sqrt(double(dx) * dx + double(dy) * dy));
    // The centre is 90 and the rim 0: with radius 120, a distance of 60 gives 45. IsInside has
    // already limited the distance to the radius, so the result is not negative.
    const int e = static_cast<int>(std::floor(90 - distance * 90 / radius_));
    return {a, e};
}

bool VObstructionPolarGrid::IsInside(const VPixel& pixel) const {
    const double dx = pixel.x - centre_.x, dy = pixel.y - centre_.y;
    // Both sides are truncated, as in FromScreen, so the pixels on the rim count as inside: radius
    // 120.5 and distance 120.9 compare as 120 and 120.
    return std::trunc(radius_) >= std::trunc(std::sqrt(dx * dx + dy * dy));
}

std::vector<VPixel> VObstructionPolarGrid::Segment(const VPoint& a, const VPoint& b) const {
    // Every 5 degrees of azimuth.
    const int sweep = b.x - a.x;
    std::vector<VPixel> out{ToScreen(a)};
    // An edge between two azimuths bends round the centre, so it is cut into n steps of at least 5
    // degrees, interpolated in whole degrees. From (0, 10) to (32, 20) n is 6: the first step is
    // (5, 11), the fifth (26, 18), and the exact end follows. Below 10 degrees the loop does not
    // run, so n of 0 never divides, and the result is the two ends.
    const int n = std::abs(sweep) / 5;
    for (int k = 1; k < n; ++k)
        out.push_back(ToScreen({a.x + sweep * k / n, a.y + (b.y - a.y) * k / n}));
    out.push_back(ToScreen({a.x + sweep, b.y}));
    return out;
}

TRect VObstructionPolarGrid::Circle(int e) const {
    const int r = static_cast<int>((90 - e) / 90.0 * radius_);
    // One is added because the right and bottom bounds are left out. With radius 120, elevation 45
    // gives r 60, a circle 121 pixels across.
    return TRect(centre_.x - r, centre_.y - r, centre_.x + r + 1, centre_.y + r + 1);
}

void VObstructionPolarGrid::DrawFrame(TDC& dc) const {
    dc.SetBkColor(ObstructionGridFace());
    dc.SetTextColor(TColor::Black);
    dc.SelectObject(TPen(TColor::Black));
    dc.SelectObject(TBrush(TColor::White));
    const int r = static_cast<int>(radius_);
    // Elevation 0 is the rim. The white disc must come before the grid lines, which it would
    // cover.
    dc.Ellipse(Circle(0));
    TextOutAligned(dc, centre_.x, centre_.y - r - kTick - 2, "0", TA_CENTER | TA_BOTTOM);
    TextOutAligned(dc, centre_.x + r + kTick + 3, centre_.y - 7, "90", TA_LEFT);
    TextOutAligned(dc, centre_.x, centre_.y + r + kTick + 2, "180", TA_CENTER);
    TextOutAligned(dc, centre_.x - r - kTick - 3, centre_.y - 7, "270", TA_RIGHT);
    dc.RestoreObjects();
}

void VObstructionPolarGrid::DrawTicks(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    const int r = static_cast<int>(radius_);
    // Up, right, down, left: the tick starts at the rim and runs outwards. DrawAzimuthAxes runs
    // out by the same length when the grid is shown.
    for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
        dc.MoveTo(centre_.x + dx * r, centre_.y + dy * r);
        dc.LineTo(centre_.x + dx * (r + kTick), centre_.y + dy * (r + kTick));
    }
    dc.RestoreObjects();
}

void VObstructionPolarGrid::DrawAzimuthLines(TDC& dc) const {
    dc.SelectObject(TPen(kLightGrey));
    // Each line is a whole diameter, so 15 also draws 195 and the loop can stop before 180. The
    // one at 90 is left to the axes.
    for (int a = 15; a < 180; a += 15) {
        if (a % 90 == 0)
            continue;
        const VPixel far = ToScreen({a, 0}), near = ToScreen({a + 180, 0});
        dc.MoveTo(far.x, far.y);
        dc.LineTo(near.x, near.y);
    }
    dc.RestorePen();
}

void VObstructionPolarGrid::DrawMinorElevationLines(TDC& dc) const {
    dc.SelectObject(TPen(kLightGrey));
    // Draws 10, 20, 40, 50, 70 and 80; 30 and 60 are major lines.
    for (int e = 10; e < 90; e += 10)
        if (e % 30 != 0)
            dc.Ellipse(Circle(e));
    dc.RestorePen();
}

void VObstructionPolarGrid::DrawFineElevationLines(TDC& dc) const {
    dc.SelectObject(TPen(kLightGrey, 1, PS_DOT));
    for (int e = 5; e < 90; e += 10)
        dc.Ellipse(Circle(e));
    dc.RestorePen();
}

void VObstructionPolarGrid::DrawAzimuthAxes(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    const int r = static_cast<int>(radius_);
    dc.MoveTo(centre_.x, centre_.y - r - kTick);
    // LineTo leaves out its end point, so one more pixel makes both ends equally long.
    dc.LineTo(centre_.x, centre_.y + r + kTick + 1);
    dc.MoveTo(centre_.x - r - kTick, centre_.y);
    dc.LineTo(centre_.x + r + kTick + 1, centre_.y);
    dc.RestorePen();
}

void VObstructionPolarGrid::DrawMajorElevationLines(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    for (int e : {30, 60})
        dc.Ellipse(Circle(e));
    dc.RestorePen();
}

// Rectangular grid

void VObstructionRectangularGrid::Layout(int width, int height) {
    // The same margin is kept on opposite sides, for the labels and ticks.
    width_ = width - 2 * kLeft;
    height_ = height - 2 * kTop;
}

// The plot spans azimuth 0 to 360 from left to right and elevation 90 to 0 from top to bottom.
// With a plot of 720 by 180, the point (90, 30) lies 180 pixels from its left and 120 from its
// top.
VPixel VObstructionRectangularGrid::ToScreen(const VPoint& p) const {
    return {static_cast<int>(double(p.x) * width_ / 360) + kLeft, static_cast<int>(double(90 - p.y) * height_ / 90) + kTop};
}

VPoint VObstructionRectangularGrid::FromScreen(const VPixel& pixel) const {
    if (!IsInside(pixel))
        return {-1, -1};
    // Both values are truncated to whole degrees. With a plot 720 wide, 181 pixels from its left
    // is 90.5, so 90. The right edge gives 360, not 0.
    return {static_cast<int>(double(pixel.x - kLeft) / width_ * 360),
            static_cast<int>(90 - double(pixel.y - kTop) / height_ * 90)};
}

bool VObstructionRectangularGrid::IsInside(const VPixel& pixel) const {
    // The size test also protects the divisions in FromScreen when the window is too small for its
    // margins. All four edges count as inside, so 360 and elevation 0 can be clicked.
    return width_ > 0 && height_ > 0 && pixel.x >= kLeft && pixel.x <= width_ + kLeft && pixel.y >= kTop &&
           pixel.y <= height_ + kTop;
}

void VObstructionRectangularGrid::DrawFrame(TDC& dc) const {
    dc.SetBkColor(ObstructionGridFace());
    dc.SetTextColor(TColor::Black);
    dc.SelectObject(TPen(TColor::Black));
    dc.SelectObject(TBrush(TColor::White));
    // Rectangle leaves out the right and bottom bounds, so one more puts the border on the pixels
    // of azimuth 360 and elevation 0.
    dc.Rectangle(TRect(kLeft, kTop, kLeft + width_ + 1, kTop + height_ + 1));
    for (int a = 0; a <= 360; a += 90) {
        const VPixel at = ToScreen({a, 0});
        TextOutAligned(dc, at.x, at.y + kTick + 2, std::to_string(a), TA_CENTER);
    }
    for (int e = 0; e <= 90; e += 30) {
        const VPixel at = ToScreen({0, e});
        TextOutAligned(dc, at.x - kTick - 3, at.y - 7, std::to_string(e), TA_RIGHT);
    }
    dc.RestoreObjects();
}

void VObstructionRectangularGrid::DrawTicks(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    for (int a = 0; a <= 360; a += 90) {
        const VPixel at = ToScreen({a, 0});
        dc.MoveTo(at.x, at.y);
        dc.LineTo(at.x, at.y + kTick);
    }
    for (int e = 0; e <= 90; e += 30) {
        const VPixel at = ToScreen({0, e});
        dc.MoveTo(at.x, at.y);
        dc.LineTo(at.x - kTick, at.y);
    }
    dc.RestoreObjects();
}

// The extra length below the horizon lets an axis end in its own tick; Horizontal does the same to
// the left of azimuth 0.
void VObstructionRectangularGrid::Vertical(TDC& dc, int a, int below) const {
    const VPixel top = ToScreen({a, 90}), bottom = ToScreen({a, 0});
    dc.MoveTo(top.x, top.y);
    dc.LineTo(bottom.x, bottom.y + below);
}

void VObstructionRectangularGrid::Horizontal(TDC& dc, int e, int before) const {
    const VPixel left = ToScreen({0, e}), right = ToScreen({360, e});
    dc.MoveTo(left.x - before, left.y);
    dc.LineTo(right.x, right.y);
}

void VObstructionRectangularGrid::DrawAzimuthLines(TDC& dc) const {
    dc.SelectObject(TPen(kLightGrey));
    // The multiples of 90 are left to DrawAzimuthAxes, which draws them in black and longer.
    for (int a = 15; a < 360; a += 15)
        if (a % 90 != 0)
            Vertical(dc, a, 0);
    dc.RestorePen();
}

void VObstructionRectangularGrid::DrawMinorElevationLines(TDC& dc) const {
    dc.SelectObject(TPen(kLightGrey));
    for (int e = 10; e < 90; e += 10)
        if (e % 30 != 0)
            Horizontal(dc, e, 0);
    dc.RestorePen();
}

void VObstructionRectangularGrid::DrawFineElevationLines(TDC& dc) const {
    dc.SelectObject(TPen(kLightGrey, 1, PS_DOT));
    for (int e = 5; e < 90; e += 10)
        Horizontal(dc, e, 0);
    dc.RestorePen();
}

void VObstructionRectangularGrid::DrawAzimuthAxes(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    // Includes 0 and 360, so the black sides of the frame are drawn again over the grey elevation
    // lines that end on them.
    for (int a = 0; a <= 360; a += 90)
        Vertical(dc, a, kTick);
    dc.RestorePen();
}

void VObstructionRectangularGrid::DrawMajorElevationLines(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    // Unlike the polar grid, this one draws 0 and 90 here too, as they need the run-out that
    // stands in for the ticks.
    for (int e = 0; e <= 90; e += 30)
        Horizontal(dc, e, kTick);
    dc.RestorePen();
}
