#pragma once
// The main frame's status bar and the frames that forward gadget-text
// messages to it. Any window of the program changes a status-bar gadget by
// sending WM_GADGETTEXT to the main frame, without knowing the bar.

#include <cstdint>

#include "platform/ui/gadgetwindow.h"
#include "platform/ui/mdi.h"

// wParam: the window id of the bar (32040 for the status bar); lParam: a
// TGadgetTextInfo owned by the sender for the time of the send.
inline constexpr owl::TMsgId WM_GADGETTEXT = owl::WM_USER + 30;
inline constexpr int IDW_STATUSBAR = 32040;
inline constexpr int IDW_TOOLBAR = 32041;

struct TGadgetTextInfo {
    uint16_t Id;
    const char* Text;  // null leaves the gadget unchanged
};

// Sends a gadget-text message to the frame's child with the bar's id: 1 when
// there is one, 0 otherwise.
owl::TResult vForwardGadgetText(owl::TWindow& frame, owl::TParam1 barId, owl::TParam2 info);

class TBarreFrame : public virtual owl::TFrameWindow {
public:
    TBarreFrame(owl::TWindow* parent, const char* title, owl::TWindow* client, bool shrinkToClient,
                owl::TModule* module = nullptr);
    bool Find(owl::TEventInfo& info) override;
    owl::TResult EvForwardGadgetText(owl::TParam1 p1, owl::TParam2 p2);
};

// The decorated MDI frame with the same forwarding; both bases share one
// TFrameWindow.
class TOrlatecDecMDIFrame : public TBarreFrame, public owl::TDecoratedMDIFrame {
public:
    TOrlatecDecMDIFrame(const char* title, owl::TResId menu, owl::TMDIClient& client, bool trackMenuSelection,
                        owl::TModule* module = nullptr);
    bool Find(owl::TEventInfo& info) override;
};

class TOrlatecMsgBar : public owl::TStatusBar {
public:
    TOrlatecMsgBar(owl::TResId popupMenu, int id, owl::TWindow* parent, const owl::TFont* font,
                   owl::TModule* module = nullptr);
    bool Find(owl::TEventInfo& info) override;
    owl::TResult EvGadgetText(owl::TParam1 p1, owl::TParam2 p2);
    void EvLButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvLButtonDblClk(unsigned modKeys, const owl::TPoint& point) override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void LayoutSession() override;

private:
    owl::TGadget* LastIdentifiedGadget() const;
    void LayOutOnce();

    owl::TResId popupMenu_;
    bool layingOut_ = false;
    bool sizedWhileLayingOut_ = false;
};
