#include "win/owlext/winbar/msgvbar.h"

#include "indep/except/vxbase.h"
#include "platform/ui/menu.h"
#include "win/owlext/gadgets/gadgcmd.h"

using namespace owl;

TResult vForwardGadgetText(TWindow& frame, TParam1 barId, TParam2 info) {
    TWindow* bar = frame.ChildWithId(static_cast<int>(barId));
    if (!bar)
        return 0;
    bar->HandleMessage(WM_GADGETTEXT, barId, info);
    return 1;
}

TBarreFrame::TBarreFrame(TWindow* parent, const char* title, TWindow* client, bool shrinkToClient, TModule* module)
    : TFrameWindow(parent, title ? title : "", client, shrinkToClient, module) {}

bool TBarreFrame::Find(TEventInfo& info) {
    static const TResponseTable table{OnMessage(WM_GADGETTEXT, &TBarreFrame::EvForwardGadgetText)};
    return table.Find(*this, info) || TFrameWindow::Find(info);
}

TResult TBarreFrame::EvForwardGadgetText(TParam1 p1, TParam2 p2) { return vForwardGadgetText(*this, p1, p2); }

TOrlatecDecMDIFrame::TOrlatecDecMDIFrame(const char* title, TResId menu, TMDIClient& client, bool trackMenuSelection,
                                         TModule* module)
    : TDecoratedMDIFrame(title ? title : "", menu, client, trackMenuSelection, module) {}

bool TOrlatecDecMDIFrame::Find(TEventInfo& info) {
    // Its own table is empty; then the decorated MDI frame's, then the forwarding frame's.
    static const TResponseTable forwarding{OnMessage(WM_GADGETTEXT, &TOrlatecDecMDIFrame::EvForwardGadgetText)};
    return TDecoratedMDIFrame::Find(info) || forwarding.Find(*this, info);
}

TResult TOrlatecDecMDIFrame::EvForwardGadgetText(TParam1 p1, TParam2 p2) {
    return vForwardGadgetText(*this, p1, p2);
}

TOrlatecMsgBar::TOrlatecMsgBar(TResId popupMenu, int id, TWindow* parent, const TFont* font, TModule* module)
    : TStatusBar(parent, TGadget::Recessed, 0, font, module), popupMenu_(popupMenu) {
    Attr.Id = id;
    MessageTakesSpare = false;  // the last identified gadget takes the rest (EvSize)
}

bool TOrlatecMsgBar::Find(TEventInfo& info) {
    static const TResponseTable table{OnMessage(WM_GADGETTEXT, &TOrlatecMsgBar::EvGadgetText)};
    return table.Find(*this, info) || TStatusBar::Find(info);
}

TResult TOrlatecMsgBar::EvGadgetText(TParam1, TParam2 p2) {
    if (!p2)
        vThrowAssert("win/owlext/winbar/msgvbar", 46);
    const auto& info = *reinterpret_cast<const TGadgetTextInfo*>(p2);
    auto* gadget = dynamic_cast<TGadgetUpdate*>(GadgetWithId(info.Id));
    if (!gadget)
        return 0;
    gadget->SetText(info.Text);
    return 1;
}

// Single clicks are the window's, not the gadgets'; a double click reaches the gadget under the mouse.
void TOrlatecMsgBar::EvLButtonDown(unsigned modKeys, const TPoint& point) { TWindow::EvLButtonDown(modKeys, point); }

void TOrlatecMsgBar::EvLButtonDblClk(unsigned modKeys, const TPoint& point) {
    TGadgetWindow::EvLButtonDown(modKeys, point);
}

void TOrlatecMsgBar::EvRButtonDown(unsigned modKeys, const TPoint& point) {
    TStatusBar::EvRButtonDown(modKeys, point);
    if (popupMenu_.Id == 0 || !GetModule())
        return;
    const TMenuRes* res = GetModule()->FindMenu(popupMenu_);
    if (!res || !GetParent())
        return;
    TPopupMenu menu(*res);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, ClientToScreen(point), *GetParent());
}

void TOrlatecMsgBar::EvSize(unsigned sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    TRect inner = GetInnerRect();
    if (inner.Width() <= 0)
        return;
    TGadget* last = nullptr;
    for (TGadget* g = FirstGadget(); g; g = NextGadget(*g))
        if (g->GetId() != 0)
            last = g;
    if (!last)
        return;
    int slack = inner.Width() - last->GetBounds().right;
    if (slack <= 0)
        return;
    last->SetShrinkWrap(false, false);
    last->SetSize(TSize{last->GetBounds().Width() + slack, last->GetBounds().Height()});
}
