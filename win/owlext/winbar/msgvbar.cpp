#include "win/owlext/winbar/msgvbar.h"

#include <algorithm>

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
    : TFrameWindow(nullptr, title ? title : "", &client, false, module),
      TBarreFrame(nullptr, title, &client, false, module),
      TDecoratedMDIFrame(title ? title : "", menu, client, trackMenuSelection, module) {}

bool TOrlatecDecMDIFrame::Find(TEventInfo& info) {
    // Its own table is empty.
    return TDecoratedMDIFrame::Find(info) || TBarreFrame::Find(info);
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

TGadget* TOrlatecMsgBar::LastIdentifiedGadget() const {
    TGadget* last = nullptr;
    for (TGadget* g = FirstGadget(); g; g = NextGadget(*g))
        if (g->GetId() != 0)
            last = g;
    return last;
}

void TOrlatecMsgBar::EvSize(unsigned sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    TRect inner = GetInnerRect();
    if (inner.Width() <= 0)
        return;
    TGadget* last = LastIdentifiedGadget();
    // The last pane is widened to the bar's end, never narrowed here.
    if (!last || inner.Width() - last->GetBounds().right <= 0)
        return;
    // Sized while laying out (the frame places the bar): once more after it.
    if (layingOut_)
        sizedWhileLayingOut_ = true;
    else
        LayoutSession();
}

void TOrlatecMsgBar::LayoutSession() {
    // Every pane at its own width (the other panes as wide as their texts),
    // then the room left to the bar's end: first what the message needs to
    // show whole, the rest to the last identified pane. Laid out afresh each
    // time, so a pane whose text grows takes its room from the last one
    // instead of pushing it past the bar's end.
    if (layingOut_)
        return;
    layingOut_ = true;
    // A bar that keeps being resized by its own layouts settles within a few.
    for (int round = 0; round < 3; ++round) {
        sizedWhileLayingOut_ = false;
        LayOutOnce();
        if (!sizedWhileLayingOut_)
            break;
    }
    layingOut_ = false;
}

void TOrlatecMsgBar::LayOutOnce() {
    TStatusBar::LayoutSession();
    TGadget* last = LastIdentifiedGadget();
    if (!GetHandle() || !last)
        return;
    int room = GetInnerRect().Width() - last->GetBounds().right;
    if (room <= 0)
        return;
    int grow = 0;
    if (auto* message = dynamic_cast<TTextGadget*>(GadgetWithId(IDG_MESSAGE)); message && message != last) {
        // The pane's border and the text's margins inside it.
        constexpr int kPadding = 6;
        const int needed = GetTextWidth(message->GetText()) + kPadding - message->GetBounds().Width();
        grow = std::clamp(needed, 0, room);
    }
    int shift = 0;
    for (TGadget* g = FirstGadget(); g; g = NextGadget(*g)) {
        TRect r = g->GetBounds();
        r.left += shift;
        r.right += shift;
        if (g->GetId() == IDG_MESSAGE && g != last) {
            r.right += grow;
            shift += grow;
        }
        if (g == last) {
            r.right += room - grow;
            shift += room - grow;
        }
        g->SetBounds(r);
    }
    GetHandle()->Refresh();
}
