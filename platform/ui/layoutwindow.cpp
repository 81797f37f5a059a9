/*
 * Positions child windows from stored constraints. SetupWindow and EvSize both lead to Layout,
 * which goes through the children, has Place turn each one's four constraints into a rectangle,
 * and moves the child there. The rectangles of one pass are collected so that later children can
 * be placed against earlier ones.
 */
#include "platform/ui/layoutwindow.h"

namespace owl {

// By default a child goes to the top left corner and keeps its own size.
TLayoutMetrics::TLayoutMetrics() {
    X = {lmAbsolute, lmParent, lmLeft, 0};
    Y = {lmAbsolute, lmParent, lmTop, 0};
    Width = {lmAsIs, lmParent, lmWidth, 0};
    Height = {lmAsIs, lmParent, lmHeight, 0};
}

TLayoutWindow::TLayoutWindow(TWindow* parent, const std::string& title, TModule* module)
    : TWindow(parent, title, module) {
    Attr.Style = WS_VISIBLE | WS_CHILD;
}

void TLayoutWindow::SetChildLayoutMetrics(TWindow& child, const TLayoutMetrics& metrics) {
    // Stores a copy under the child's address, replacing an earlier entry. Nothing moves until the
    // next Layout.
    Metrics[&child] = metrics;
}

bool TLayoutWindow::GetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics) const {
    auto it = Metrics.find(&child);
    if (it == Metrics.end())
        return false;
    metrics = it->second;
    return true;
}

bool TLayoutWindow::RemoveChildLayoutMetrics(TWindow& child) { return Metrics.erase(&child) > 0; }

void TLayoutWindow::SetupWindow() {
    TWindow::SetupWindow();
    // Layout does nothing without a handle, so constraints set before creation first take effect
    // here.
    Layout();
}

void TLayoutWindow::EvSize(unsigned sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    Layout();
}

namespace {

// Takes an int because OtherEdge may hold a value of either TEdge or TWidthHeight; the latter
// starts at 5, after lmCenter, so the two never clash.
int EdgeOf(const TRect& r, int edge) {
    switch (edge) {
    case lmLeft: return r.left;
    case lmTop: return r.top;
    case lmRight: return r.right;
    case lmBottom: return r.bottom;
    case lmCenter: return (r.left + r.right) / 2;
    case lmWidth: return r.Width();
    case lmHeight: return r.Height();
    default: return 0;
    }
}

// Resolves one constraint to a coordinate (position) or a length (size).
int Resolve(const TLayoutConstraint& c, const TRect& rel, int current) {
    switch (c.Relationship) {
    case lmAbsolute: return c.Value;
    case lmSameAs: return EdgeOf(rel, c.OtherEdge) + c.Value;
    // Multiplies before dividing to keep precision: 25 percent of a width of 300 is 7500 / 100 =
    // 75.
    case lmPercentOf: return EdgeOf(rel, c.OtherEdge) * c.Value / 100;
    case lmAbove: return EdgeOf(rel, c.OtherEdge) - c.Value;
    case lmBelow: return EdgeOf(rel, c.OtherEdge) + c.Value;
    default: return current;
    }
}

}  // namespace

TRect TLayoutWindow::Place(const TLayoutMetrics& m, std::map<TWindow*, TRect>& placed) {
    TRect client = GetClientRect();
    auto relRect = [&](TWindow* w) -> TRect {
        if (w == lmParent)
            return client;
        auto it = placed.find(w);
        return it != placed.end() ? it->second : w->GetClientRect();
    };
    TRect r;
    r.left = Resolve(m.X, relRect(m.X.RelWin), 0);
    r.top = Resolve(m.Y, relRect(m.Y.RelWin), 0);
    // An lmAsIs size comes back as 0 here; Layout then puts in the child's present size.
    int w = Resolve(m.Width, relRect(m.Width.RelWin), 0);
    int h = Resolve(m.Height, relRect(m.Height.RelWin), 0);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

void TLayoutWindow::Layout() {
    if (!GetHandle())
        return;
    // Holds this pass's new rectangles, so a sibling's constraint follows where the child has just
    // been put.
    std::map<TWindow*, TRect> placed;
    // Children in creation order, so that a sibling is placed before those that refer to it.
    for (TWindow* child : GetChildren()) {
        auto it = Metrics.find(child);
        if (it == Metrics.end() || !child->GetHandle())
            continue;
        TRect r = Place(it->second, placed);
        if (it->second.Width.Relationship == lmAsIs)
            r.right = r.left + child->GetClientRect().Width();
        if (it->second.Height.Relationship == lmAsIs)
            r.bottom = r.top + child->GetClientRect().Height();
        // Recorded only after the as-is sizes are filled in, since siblings may refer to the right
        // or bottom edge.
        placed[child] = r;
        child->MoveWindow(r.left, r.top, r.Width(), r.Height(), true);
    }
}

}  // namespace owl
