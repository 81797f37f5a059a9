#pragma once
// A window that hosts a graph's decoration tree on the screen: it paints the
// tree through its DC and turns the tree's invalidations and posted relayouts
// into its own. The same tree paints into a bitmap or a printer page through
// VGraphHost::PaintTree.

#include "platform/ui/window.h"
#include "win/wingraph/decorat.h"

class VGraphWindow : public owl::TWindow, public VGraphHost {
public:
    explicit VGraphWindow(owl::TWindow* parent);
    // A repaint the program asks for draws the areas' data again; one the
    // system asks for (the window uncovered) may show their kept paints.
    void Invalidate(bool erase = true);
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void InvalidateRect(const owl::TRect& rect, bool erase) override;
    void PostRelayout(VGraphDecoration& decoration) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;
    int GetPaintCount() const { return paintCount; }

private:
    int paintCount = 0;
};
