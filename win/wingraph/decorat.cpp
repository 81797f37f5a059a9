/*
 * Keeps a tree of decorations under a host and takes it through creation, layout, invalidation and
 * painting. Changes are collected as invalid rectangles and posted relayouts, and painting the
 * tree first brings the layout up to date. Each decoration then paints its background, border and
 * client area, followed by its children, so children lie over their parent. Areas may put off
 * showing their kept paint until the end of the tree paint; the host tracks what is painted over
 * them meanwhile. Positions are relative to the parent and are turned into host coordinates by
 * adding offsets up the tree.
 */
#include "win/wingraph/decorat.h"

#include "indep/except/vxbase.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/wxhost.h"
#include "win/wingraph/abstgrap.h"
#include "win/wingraph/dcserver.h"

namespace {

// Counts a paint in progress, also when an exception passes.
class VAutoIncDec {
public:
    explicit VAutoIncDec(int& counter) : counter(counter) { ++counter; }
    ~VAutoIncDec() { --counter; }

private:
    int& counter;
};

}  // namespace

VGraphNode::~VGraphNode() = default;

void VGraphNode::AdoptNode(std::unique_ptr<VGraphDecoration> child) { children.push_back(std::move(child)); }

// --- host ---

VGraphHost::VGraphHost()
    : screenSize{owl::GetSystemMetrics(owl::SM_CXSCREEN), owl::GetSystemMetrics(owl::SM_CYSCREEN)} {
    // Both sizes must be positive, as the region legend divides by them.
    if (screenSize.cx <= 0 || screenSize.cy <= 0)
        screenSize = {1024, 768};
}

// The children are destroyed here while the host's own members still exist; left to the base
// class, they would outlive them.
VGraphHost::~VGraphHost() { children.clear(); }

void VGraphHost::PaintTree(owl::TDC& dc) {
    RunPostedRelayouts();
    for (const auto& child : children)
        if (child->IsCreated()) {
            child->RelayoutTree(false);
            break;  // one relayout covers the whole tree
        }
    // The previous value is kept so that a paint started inside another does not end the outer
    // one's state.
    const bool nested = paintingTree;
    paintingTree = true;
    try {
        for (const auto& child : children)
            child->PaintNode(dc);
    } catch (...) {
        paintingTree = nested;
        // After a failed paint the waiting areas are finished without being shown, and the list is
        // emptied so the next paint does not meet old entries.
        for (const LateArea& late : lateAreas) late.area->FinishKeptPaint();
        lateAreas.clear();
        throw;
    }
    paintingTree = nested;
    ShowLateAreas(dc);
}

bool VGraphHost::ShowLater(VGraphAreaAbstract& area) {
    // Outside a tree paint nothing would show the area later, so the caller is told that it was
    // not taken.
    if (!paintingTree) return false;
    const owl::TPoint at = area.HostOffset();
    const owl::TSize size = area.GetClientSize();
    lateAreas.push_back({&area, {at.x, at.y, at.x + size.cx, at.y + size.cy}, {}});
    return true;
}

void VGraphHost::ShowLateAreas(owl::TDC& dc) {
    std::vector<LateArea> shown;
    // The list is emptied before the areas are shown, so an area added meanwhile does not disturb
    // the loop.
    shown.swap(lateAreas);
    for (const LateArea& late : shown) late.area->ShowKeptPaint(dc, late.covered);
}

void VGraphHost::PaintData(VGraphAreaAbstract&, owl::TDC&) {}

namespace {

bool overlaps(const owl::TRect& a, const owl::TRect& b) {
    // Rectangles that only touch do not overlap: one ending at 10 and one starting at 10 are
    // apart.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Under the node, the areas keeping a paint whose rectangle (host coordinates) meets `rect`, or all without one.
void forgetKeptPaints(const VGraphNode& node, const owl::TRect* rect) {
    for (const auto& child : node.GetChildren()) {
        if (auto* area = dynamic_cast<VGraphAreaAbstract*>(child.get()); area && area->HasKeptPaint()) {
            const owl::TPoint o = node.HostOffset();
            const owl::TRect r = area->GetWindowRect();
            if (!rect || overlaps(*rect, {o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom}))
                area->ForgetKeptPaint();
        }
        forgetKeptPaints(*child, rect);
    }
}

}  // namespace

// Called before a node paints over its outer rectangle. An opaque node hides what lies below, so
// its rectangle is noted as covered for the later showing. A transparent one needs the area's
// picture beneath it, so that area is shown at once and leaves the list.
void VGraphHost::BeforePainting(owl::TDC& dc, const owl::TRect& outer, bool transparent) {
    for (size_t i = 0; i < lateAreas.size();) {
        LateArea& late = lateAreas[i];
        if (!overlaps(late.shown, outer)) {
            ++i;
        } else if (!transparent) {
            late.covered.push_back(outer);
            ++i;
        } else {
            VGraphAreaAbstract* area = late.area;
            // The covered list is moved out first because erasing the entry invalidates the
            // reference to it. The index stays, as the next entry moves into this place.
            const std::vector<owl::TRect> covered = std::move(late.covered);
            lateAreas.erase(lateAreas.begin() + static_cast<ptrdiff_t>(i));
            area->ShowKeptPaint(dc, covered);
        }
    }
}

void VGraphHost::InvalidateRect(const owl::TRect& rect, bool) {
    invalidRects.push_back(rect);
    forgetKeptPaints(*this, &rect);
}

void VGraphHost::ForgetKeptPaints() { forgetKeptPaints(*this, nullptr); }

void VGraphHost::PostRelayout(VGraphDecoration& decoration) { posted.push_back(&decoration); }

void VGraphHost::RunPostedRelayouts() {
    std::vector<VGraphDecoration*> queue;
    // Relayouts posted while these run go into the emptied list and wait for the next call.
    queue.swap(posted);
    for (VGraphDecoration* d : queue)
        d->RelayoutTree(true);
}

VGraphDecoration* VGraphHost::HitTest(owl::TPoint) const { return nullptr; }

// --- decoration ---

VGraphDecoration::VGraphDecoration(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border)
    : border(border), dcManager(dcManager), parent(VXCheckPtr(parent)) {}

VGraphDecoration::~VGraphDecoration() { children.clear(); }

VGraphHost& VGraphDecoration::GetHost() const {
    VGraphNode* node = parent;
    while (node) {
        if (auto* host = dynamic_cast<VGraphHost*>(node))
            return *host;
        node = node->GetParentNode();
    }
    vThrowAssert(__FILE__, __LINE__);
}

void VGraphDecoration::Create() {
    if (created)
        return;
    created = true;
    SetupWindow();
    for (const auto& child : children)
        child->Create();
}

void VGraphDecoration::Show(bool show) {
    if (show == visible)
        return;
    visible = show;
    // A relayout with no requester lets the decorations catch up with size changes; those whose
    // size is unchanged can decline.
    if (show && created)
        RelayoutTree(false);
    InvalidateThroughParent(nullptr);
}

void VGraphDecoration::MoveWindow(const owl::TRect& rect) {
    owl::TRect wanted = rect;
    // The hook may alter the rectangle, so the comparisons below use its result and not the one
    // passed in.
    WindowPosChanging(wanted);
    bool resized = wanted.Size() != windowRect.Size();
    if (wanted == windowRect)
        return;
    if (created)
        InvalidateThroughParent(nullptr);
    // The rectangle changes between two invalidations, so both the old place and the new one are
    // repainted.
    windowRect = wanted;
    if (resized)
        EvSize(GetClientSize());
    if (created)
        InvalidateThroughParent(nullptr);
}

owl::TRect VGraphDecoration::GetClientRect() const {
    int inset = border ? 1 : 0;
    // A border takes one unit on each side, so a width of 101 leaves 99. A window narrower than
    // its borders gets a size of zero, not a negative one.
    return {0, 0, std::max(0, windowRect.Width() - 2 * inset), std::max(0, windowRect.Height() - 2 * inset)};
}

owl::TPoint VGraphDecoration::HostOffset() const {
    owl::TPoint p = parent->HostOffset();
    int inset = border ? 1 : 0;
    return {p.x + windowRect.left + inset, p.y + windowRect.top + inset};
}

// Pass 0 asks every created decoration whether it needs layout, pass 1 finds those made pending by
// another, and pass 2 lays them out. If two captions share a font and one is resized, the other
// declines in pass 0, sees the pending height in pass 1, and both refit in pass 2. When nobody
// needs layout, the walk ends after one pass.
void VGraphDecoration::RelayoutTree(bool asRequester) {
    VGraphLayoutPass record;
    record.requester = asRequester ? this : nullptr;
    VGraphHost& host = GetHost();
    ++host.layoutCount;
    int passes = 0;
    for (record.pass = 0; record.pass <= 2; ++record.pass) {
        ++passes;
        // The host's children may change while they lay out, so walk a copy.
        std::vector<VGraphDecoration*> top;
        for (const auto& child : host.GetChildren())
            top.push_back(child.get());
        for (VGraphDecoration* child : top)
            child->EvLayoutStep(record);
        if (record.pass == 0 && !record.anyNeedsLayout)
            break;
    }
    host.lastPassCount = passes;
}

void VGraphDecoration::EvLayoutStep(VGraphLayoutPass& pass) {
    if (!created)
        return;
    // Children take each step before their parent.
    for (const auto& child : children)
        child->EvLayoutStep(pass);
    switch (pass.pass) {
    case 0:
        layoutPending = NeedsLayout(pass.requester == this);
        if (layoutPending)
            pass.anyNeedsLayout = true;
        break;
    case 1:
        if (!layoutPending)
            layoutPending = IsLayoutPending();
        break;
    case 2:
        if (layoutPending) {
            // A decoration being painted is not invalidated again, since that would ask for
            // another repaint from within its own.
            if (paintDepth == 0)
                Invalidate(true);
            Layout();
        }
        layoutSize = GetClientSize();
        break;
    default: vThrowAssert(__FILE__, __LINE__);
    }
}

void VGraphDecoration::Invalidate(bool erase) {
    if (erase && transparent) {
        InvalidateThroughParent(nullptr);
        return;
    }
    owl::TPoint o = HostOffset();
    owl::TRect c = GetClientRect();
    GetHost().InvalidateRect({o.x, o.y, o.x + c.Width(), o.y + c.Height()}, erase);
}

void VGraphDecoration::InvalidateThroughParent(const owl::TRect* rect) {
    // The parent repaints the area behind the decoration with all its children there.
    owl::TRect r = rect ? *rect : GetClientRect();
    owl::TPoint o = HostOffset();
    GetHost().InvalidateRect({o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom}, true);
}

void VGraphDecoration::SetTransparent() { transparent = true; }

bool VGraphDecoration::SetColorCount(int count) {
    if (count == colorCount)
        return false;
    // The manager may have been given another count in the meantime. Setting this decoration's
    // last count first makes the second call report the change as seen from here.
    dcManager->SetColorCount(colorCount);
    bool changed = dcManager->SetColorCount(count);
    if (changed && created)
        Invalidate(true);
    colorCount = count;
    return changed;
}

bool VGraphDecoration::RealizePalette(bool) {
    if (!created || !visible)
        return false;
    VDCHandle dc = VDCScreenServer().GetDC();
    const VGraphPalette* palette = dcManager->GetPalette(*dc);
    // No device of this system keeps a palette, so realising changes no entry.
    return palette && false;
}

bool VGraphDecoration::QueryNewPalette() { return RealizePalette(false); }

bool VGraphDecoration::PaletteChanged(const VGraphDecoration* changedBy) {
    if (changedBy == this)
        return false;
    return RealizePalette(true);
}

void VGraphDecoration::PaintNode(owl::TDC& dc) {
    if (!created || !visible)
        return;
    VAutoIncDec painting(paintDepth);
    const owl::TPoint savedOrg;  // the host paints with its origin at the DC's
    owl::TPoint o = parent->HostOffset();
    owl::TRect outer{o.x + windowRect.left, o.y + windowRect.top, o.x + windowRect.right, o.y + windowRect.bottom};
    // This has to come before the background is filled, as a waiting area under a transparent node
    // must be drawn first.
    GetHost().BeforePainting(dc, outer, transparent);
    if (!transparent)
        dc.FillRect(outer, owl::TBrush(dcManager->GetBackgroundColor()));
    if (border) {
        dc.SelectObject(owl::TPen(dcManager->GetForegroundColor()));
        dc.SelectObject(owl::TBrush::Null());
        dc.Rectangle(outer);
        dc.RestorePen();
        dc.RestoreBrush();
    }
    owl::TPoint c = HostOffset();
    owl::TRect client = GetClientRect();
    // The clip is set in host coordinates, before the origin moves. With a client at 30, 20 the
    // origin becomes -30, -20, so the decoration's point 5, 5 lands on 35, 25.
    owl::IntersectClipRect(dc, {c.x, c.y, c.x + client.Width(), c.y + client.Height()});
    dc.SetWindowOrg({savedOrg.x - c.x, savedOrg.y - c.y});
    try {
        Paint(dc, true, client);
    } catch (...) {
        // Origin and clip are also reset on failure, because the same context goes on to other
        // nodes.
        dc.SetWindowOrg(savedOrg);
        owl::ClearClip(dc);
        throw;
    }
    dc.SetWindowOrg(savedOrg);
    owl::ClearClip(dc);
    for (const auto& child : children)
        child->PaintNode(dc);
}

void VGraphDecoration::Paint(owl::TDC&, bool, const owl::TRect&) {}
