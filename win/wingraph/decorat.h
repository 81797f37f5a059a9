#pragma once
// The decoration tree of a graph. Every element of a graph (area, caption,
// scale, legend box) is a decoration: a light object with a rectangle in its
// parent, painted by the one host window that holds the tree, so the screen,
// a memory bitmap and a printer page are all painted by the same code. A
// layout of at most three passes keeps shared fonts consistent; decorations
// are transparent to the mouse, and a transparent decoration is redrawn
// through its parent.

#include <memory>
#include <vector>

#include "indep/except/pointer.h"
#include "platform/ui/dc.h"
#include "platform/ui/defs.h"
#include "win/wingraph/dcmanag.h"

inline constexpr owl::TMsgId WM_GRAPH_PAINTDATA = owl::WM_USER + 1500;
inline constexpr owl::TMsgId WM_GRAPH_LAYOUT = owl::WM_USER + 1501;
inline constexpr owl::TMsgId WM_GRAPH_RELAYOUT = owl::WM_USER + 1502;

using VGraphDCManagerPtr = VXCountedPointer<VGraphDCManager>;

class VGraphDecoration;
class VGraphAreaAbstract;

struct VGraphLayoutPass {
    int pass = 0;
    bool anyNeedsLayout = false;
    VGraphDecoration* requester = nullptr;
};

// A node of the tree: the host or a decoration; owns its children in paint order.
class VGraphNode {
public:
    virtual ~VGraphNode();
    VGraphNode(const VGraphNode&) = delete;
    VGraphNode& operator=(const VGraphNode&) = delete;

    // Takes ownership; returns the child.
    template <class T>
    T* Adopt(std::unique_ptr<T> child) {
        T* raw = child.get();
        AdoptNode(std::move(child));
        return raw;
    }
    const std::vector<std::unique_ptr<VGraphDecoration>>& GetChildren() const { return children; }
    virtual VGraphNode* GetParentNode() const { return nullptr; }
    // Offset of this node's client origin in the host's client coordinates.
    virtual owl::TPoint HostOffset() const { return {}; }

protected:
    VGraphNode() = default;
    void AdoptNode(std::unique_ptr<VGraphDecoration> child);
    std::vector<std::unique_ptr<VGraphDecoration>> children;
};

// The window (or page) that holds a graph's top-level decorations and is not
// itself a decoration: it paints the tree, gathers invalidations and draws the
// data of its areas.
class VGraphHost : public VGraphNode {
public:
    VGraphHost();
    ~VGraphHost() override;

    owl::TSize GetClientSize() const { return clientSize; }
    void SetClientSize(owl::TSize size) { clientSize = size; }
    // The screen size that reference sizes assume (SM_CXSCREEN, SM_CYSCREEN).
    owl::TSize GetScreenSize() const { return screenSize; }
    void SetScreenSize(owl::TSize size) { screenSize = size; }

    // Lays the tree out and paints every shown decoration, parents before children.
    void PaintTree(owl::TDC& dc);
    // Called by an area whose kept paint its bands still draw: while the
    // tree paints, the decorations after the area are painted first and the
    // area shown when they are (true); otherwise the area shows it now
    // (false). Those decorations look as they would over the area: an
    // opaque one over it keeps the area off its rectangle, which it fills,
    // and the area is shown before a transparent one over it is painted.
    bool ShowLater(VGraphAreaAbstract& area);
    // The area asks its owner to draw the data now (the paint-data message).
    virtual void PaintData(VGraphAreaAbstract& area, owl::TDC& dc);
    // Something in the rectangle (host coordinates) must be drawn again: an
    // area under it forgets its kept paint.
    virtual void InvalidateRect(const owl::TRect& rect, bool erase);
    // Whether the area may keep a bitmap of its data paint and repaint from
    // it (screen hosts whose data stay until they invalidate the area).
    virtual bool KeepsDataPaint(const VGraphAreaAbstract&) const { return false; }
    // Whether a kept bitmap's data may be drawn on several cores, in bands:
    // data that are lines and texts until the owner asks for the area's DC.
    // Patterned brushes do not play back as drawn.
    virtual bool DrawsDataInBands(const VGraphAreaAbstract&) const { return false; }
    // Every area draws its data again at the next paint.
    void ForgetKeptPaints();
    // Queues a relayout with the decoration as requester (the relayout message).
    virtual void PostRelayout(VGraphDecoration& decoration);
    // Runs the relayouts queued by PostRelayout.
    void RunPostedRelayouts();
    // The decoration under a point, or null: every decoration lets the mouse through.
    VGraphDecoration* HitTest(owl::TPoint point) const;

    int GetLastPassCount() const { return lastPassCount; }
    int GetLayoutCount() const { return layoutCount; }
    const std::vector<owl::TRect>& GetInvalidRects() const { return invalidRects; }
    void ClearInvalidRects() { invalidRects.clear(); }

private:
    friend class VGraphDecoration;
    // A decoration is about to paint over `outer` (host coordinates).
    void BeforePainting(owl::TDC& dc, const owl::TRect& outer, bool transparent);
    void ShowLateAreas(owl::TDC& dc);
    struct LateArea {
        VGraphAreaAbstract* area;
        owl::TRect shown;                  // host coordinates
        std::vector<owl::TRect> covered;  // by opaque decorations painted since
    };
    std::vector<LateArea> lateAreas;
    bool paintingTree = false;
    owl::TSize clientSize;
    owl::TSize screenSize;
    int lastPassCount = 0;
    int layoutCount = 0;
    std::vector<owl::TRect> invalidRects;
    std::vector<VGraphDecoration*> posted;
};

class VGraphDecoration : public VGraphNode {
public:
    VGraphDecoration(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border);
    ~VGraphDecoration() override;

    // The layer's three steps of layout.
    virtual bool NeedsLayout(bool isRequester) { return isRequester; }
    virtual bool IsLayoutPending() { return false; }
    virtual void Layout() {}

    // Creates the decoration and its children (the window handle in the original).
    virtual void Create();
    bool IsCreated() const { return created; }
    virtual void SetupWindow() {}
    void Show(bool show);
    bool IsVisible() const { return visible; }

    // Rectangle in the parent's client coordinates.
    owl::TRect GetWindowRect() const { return windowRect; }
    void MoveWindow(const owl::TRect& rect);
    owl::TRect GetClientRect() const;
    owl::TSize GetClientSize() const { return GetClientRect().Size(); }
    bool HasBorder() const { return border; }
    owl::TPoint HostOffset() const override;
    VGraphNode* GetParentNode() const override { return parent; }
    VGraphHost& GetHost() const;

    void RelayoutTree(bool asRequester);
    void Invalidate(bool erase);
    void InvalidateThroughParent(const owl::TRect* rect);
    void SetTransparent();
    bool IsTransparent() const { return transparent; }
    bool SetColorCount(int count);
    bool QueryNewPalette();
    bool PaletteChanged(const VGraphDecoration* changedBy);

    const VGraphDCManagerPtr& GetDCManager() const { return dcManager; }
    int GetPaintDepth() const { return paintDepth; }
    owl::TSize GetLayoutSize() const { return layoutSize; }

    // One layout step of this decoration and its children.
    void EvLayoutStep(VGraphLayoutPass& pass);
    // Paints the background, the decoration and its children; the DC's origin is the host's.
    void PaintNode(owl::TDC& dc);

protected:
    // Draws the decoration into its client area (origin at its client's top-left).
    virtual void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect);
    // The parent is moving or sizing the decoration; rect may be changed.
    virtual void WindowPosChanging(owl::TRect& rect) { (void)rect; }
    virtual void EvSize(owl::TSize) {}
    bool RealizePalette(bool background);

    owl::TSize layoutSize;
    bool border;
    VGraphDCManagerPtr dcManager;
    bool layoutPending = false;
    int paintDepth = 0;
    int colorCount = -1;

private:
    VGraphNode* parent;
    owl::TRect windowRect;
    bool created = false;
    bool visible = true;
    bool transparent = false;
};
