/*
 * Joins window events to the host's decoration tree: the client size reaches the host before the
 * tree is painted, and relayouts queued with the host run later, when the window's own posted
 * message arrives.
 */
#include "win/wingraph/graphwin.h"

VGraphWindow::VGraphWindow(owl::TWindow* parent) : owl::TWindow(parent) { Attr.Style |= owl::WS_CHILD; }

void VGraphWindow::Paint(owl::TDC& dc, bool, const owl::TRect&) {
    SetClientSize(GetClientRect().Size());
    PaintTree(dc);
    ++paintCount;
}

void VGraphWindow::Invalidate(bool erase) {
    ForgetKeptPaints();
    owl::TWindow::Invalidate(erase);
}

void VGraphWindow::EvSize(unsigned sizeType, const owl::TSize& size) {
    SetClientSize(size);
    owl::TWindow::EvSize(sizeType, size);
    Invalidate(true);
}

void VGraphWindow::InvalidateRect(const owl::TRect& rect, bool erase) {
    VGraphHost::InvalidateRect(rect, erase);
    // Calls the base directly, because this class's own Invalidate would also forget the areas'
    // kept paints.
    if (IsWindow())
        owl::TWindow::Invalidate(erase);
}

void VGraphWindow::PostRelayout(VGraphDecoration& decoration) {
    VGraphHost::PostRelayout(decoration);
    if (IsWindow())
        PostMessage(WM_GRAPH_RELAYOUT);
}

owl::TResult VGraphWindow::DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) {
    if (msg == WM_GRAPH_RELAYOUT) {
        RunPostedRelayouts();
        return 0;
    }
    return owl::TWindow::DefaultProcessing(msg, p1, p2);
}
