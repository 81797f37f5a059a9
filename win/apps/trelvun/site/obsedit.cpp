#include "win/apps/trelvun/site/obsedit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/obstructions.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/winext/msgboxr.h"

VObstructionStateMachine::VObstructionStateMachine(VObstructionListPtr list, std::string name)
    : list_(std::move(list)), name_(std::move(name)) {}

void VObstructionStateMachine::SetGrid(VObstructionRedraw* grid) {
    if (!grid)
        vThrowAssert(__FILE__, __LINE__);
    grid_ = grid;
}

void VObstructionStateMachine::Redraw() {
    if (grid_)
        grid_->Redraw();
}

void VObstructionStateMachine::Warn(const std::string& text) const {
    iMessageBox(owner_, text.c_str(), sSiteText(kTextSiteCaption).c_str(), os::MB_OK | os::MB_ICONEXCLAMATION,
                nullptr);
}

int VObstructionStateMachine::MouseDown(const VPoint& p) {
    switch (state_) {
    case kDrawing:
        AddVertex(p);
        break;
    case kSelected:
        list_->UnselectAll();
        selected_ = -1;
        state_ = kIdle;
        [[fallthrough]];
    case kIdle:
        if (SelectAt(p))
            state_ = kSelected;
        else if (StartAt(p))
            state_ = kDrawing;
        break;
    }
    return state_;
}

int VObstructionStateMachine::Event(int code) {
    switch (code) {
    case kEventClear:
        if (state_ == kDrawing) {
            Discard();
            state_ = kIdle;
        }
        list_->RemoveAll();
        selected_ = -1;
        if (state_ == kSelected)
            state_ = kIdle;  // nothing is left to be selected
        Redraw();
        break;
    case kEventDelete:
        if (state_ == kSelected) {
            list_->Remove(selected_);
            selected_ = -1;
        } else if (state_ == kDrawing) {
            Discard();
        } else {
            break;
        }
        state_ = kIdle;
        Redraw();
        break;
    case kEventEnd:
        if (state_ == kDrawing) {
            Close();
            state_ = kIdle;
            Redraw();
        }
        break;
    case kEventCancel:
        if (state_ == kSelected) {
            list_->UnselectAll();
            selected_ = -1;
            state_ = kIdle;
            Redraw();
        } else if (state_ == kDrawing) {
            Discard();
            state_ = kIdle;
            Redraw();
        }
        break;
    default:
        break;
    }
    return state_;
}

bool VObstructionStateMachine::SelectAt(const VPoint& p) {
    // The region rule leaves an obstruction's right and top edges outside, so
    // a click one degree to the left still selects it.
    int index = list_->FindObstruction(p);
    if (index < 0)
        index = list_->FindObstruction({p.x - 1, p.y});
    if (index < 0)
        return false;
    list_->Select(index);
    selected_ = index;
    Redraw();
    return true;
}

bool VObstructionStateMachine::StartAt(const VPoint& p) {
    if (list_->GetCount() >= kMaxObstructions) {
        char text[128];
        std::snprintf(text, sizeof text, sSiteText(kTextTooManyObstructions).c_str(), kMaxObstructions);
        Warn(text);
        return false;
    }
    list_->UnselectAll();
    Redraw();
    drawn_ = std::make_unique<VObstructionData>(name_);
    if (p.y != 0)
        drawn_->AddVertex({p.x, 0});
    drawn_->AddVertex(p);
    return true;
}

void VObstructionStateMachine::AddVertex(const VPoint& p) {
    const int n = drawn_->GetPointCount();
    // Room is kept for the horizon point and the closing vertex End adds.
    if (p.y > 0 && n >= kMaxObstructionVertices - 2) {
        char text[128];
        std::snprintf(text, sizeof text, sSiteText(kTextTooManyVertices).c_str(), kMaxObstructionVertices);
        Warn(text);
        return;
    }
    if (n > 0 && drawn_->GetVertex(n - 1) == p)
        return;
    drawn_->AddVertex(p);
}

void VObstructionStateMachine::Close() {
    std::unique_ptr<VObstructionData> o = std::move(drawn_);
    if (!o || o->GetPointCount() <= 2)
        return;
    const VPoint last = o->GetVertex(o->GetPointCount() - 1);
    if (last.y > 0)
        o->AddVertex({last.x, 0});
    if (!(last == o->GetVertex(0)))
        o->AddVertex(o->GetVertex(0));
    if (!o->IsValid()) {
        Warn(sSiteText(kTextObstructionInvalid));
        return;
    }
    list_->Add(o.release());
}

// Geometry

VPoint VObstructionGridGeometry::PointAt(const VPixel& pixel, bool snap) const {
    VPoint p = FromScreen(pixel);
    if (!snap || p.x < 0)
        return p;
    auto nearest = [](int value, int step) {
        const int below = value / step * step;
        return value - below < step - (value - below) ? below : below + step;
    };
    return {nearest(p.x, 15), nearest(p.y, 5)};
}

std::vector<VPixel> VObstructionGridGeometry::Segment(const VPoint& a, const VPoint& b) const {
    // The edge the epochs take: across north when that way is shorter.
    const int sweep = static_cast<int>(SkyEdgeSweep(a.x, b.x));
    std::vector<VPixel> out{ToScreen(a)};
    if (IsPolar()) {
        const int n = std::abs(sweep) / 5;
        for (int k = 1; k < n; ++k) {
            const VPoint m{a.x + sweep * k / n, a.y + (b.y - a.y) * k / n};
            out.push_back(ToScreen(m));
        }
    }
    out.push_back(ToScreen({a.x + sweep, b.y}));
    return out;
}

void VPolarGridGeometry::Layout(int width, int height) {
    const int d = (width - height) / 2;
    const int plot = (width - d - 30) - (d + 30);
    centre_ = {width / 2, height / 2};
    radius_ = plot / 2.0;
}

namespace {

// Truncated toward zero, past the rounding noise of sin and cos (cos 90° is
// not quite 0).
int Truncated(double v) { return static_cast<int>(v + (v >= 0 ? 1e-9 : -1e-9)); }

}  // namespace

VPixel VPolarGridGeometry::ToScreen(const VPoint& p) const {
    const int e = p.y >= 90 ? 89 : p.y;
    const double a = p.x * M_PI / 180;
    const double r = (90 - e) / 90.0 * radius_;
    return {Truncated(centre_.x + std::sin(a) * r), Truncated(centre_.y - std::cos(a) * r)};
}

VPoint VPolarGridGeometry::FromScreen(const VPixel& pixel) const {
    if (!IsInside(pixel))
        return {-1, -1};
    const int dx = pixel.x - centre_.x, dy = pixel.y - centre_.y;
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
    const int e = static_cast<int>(std::floor(90 - distance * 90 / radius_));
    return {a, e};
}

bool VPolarGridGeometry::IsInside(const VPixel& pixel) const {
    const double dx = pixel.x - centre_.x, dy = pixel.y - centre_.y;
    return std::trunc(radius_) >= std::trunc(std::sqrt(dx * dx + dy * dy));
}

void VRectangularGridGeometry::Layout(int width, int height) {
    width_ = width - 2 * kLeft;
    height_ = height - 2 * kTop;
}

VPixel VRectangularGridGeometry::ToScreen(const VPoint& p) const {
    return {static_cast<int>(double(p.x) * width_ / 360) + kLeft, static_cast<int>(double(90 - p.y) * height_ / 90) + kTop};
}

VPoint VRectangularGridGeometry::FromScreen(const VPixel& pixel) const {
    if (!IsInside(pixel))
        return {-1, -1};
    return {static_cast<int>(double(pixel.x - kLeft) / width_ * 360),
            static_cast<int>(90 - double(pixel.y - kTop) / height_ * 90)};
}

bool VRectangularGridGeometry::IsInside(const VPixel& pixel) const {
    return width_ > 0 && height_ > 0 && pixel.x >= kLeft && pixel.x <= width_ + kLeft && pixel.y >= kTop &&
           pixel.y <= height_ + kTop;
}

std::unique_ptr<VObstructionGridGeometry> MakeObstructionGridGeometry(bool polar) {
    if (polar)
        return std::make_unique<VPolarGridGeometry>();
    return std::make_unique<VRectangularGridGeometry>();
}

// Style and buttons

VObstructionStyle ObstructionStyle(const VObstructionDataManager& list, int index) {
    const VObstructionData& o = list.GetAt(index);
    VObstructionStyle s;
    s.intensity = o.IsSelected() ? 255 : 128;
    if (list.IsReadOnly())
        return s;
    if (!o.IsValid()) {
        s.red = true;
        s.penWidth = 1;
        s.hatch = VObstructionStyle::kHollow;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        const VObstructionData& other = list.GetAt(i);
        if (other == o || !o.Overlaps(other))
            continue;
        s.red = true;
        s.hatch = VObstructionStyle::kForwardDiagonal;
        break;
    }
    return s;
}

VObstructionButtons ObstructionButtons(const VObstructionStateMachine& machine, const VObstructionDataManager& list) {
    VObstructionButtons b;
    const int state = machine.GetState();
    b.end = b.remove = state != VObstructionStateMachine::kIdle;
    b.endReadsReset = state == VObstructionStateMachine::kDrawing && machine.GetVertexCount() < 3;
    // No drawing counts as no vertices (not as -1, which would hide one obstruction).
    b.clear = list.GetCount() + std::max(machine.GetVertexCount(), 0) > 0;
    return b;
}

bool bObstructionsAcceptable(const VObstructionDataManager& list) {
    for (int i = 0; i < list.GetCount(); ++i)
        for (int j = 0; j < list.GetCount(); ++j)
            if (i != j && list.GetAt(i).Overlaps(list.GetAt(j)))
                return false;
    return list.AreAllValid();
}
