/*
 * Owns a list of gadgets, arranges them in rows and passes painting, idle time and mouse events on
 * to them. Gadgets may be inserted before the window exists; SetupWindow then makes the first
 * layout, and later changes run LayoutSession again. A layout turns wanted sizes into bounds,
 * which painting and hit testing then use. It also sets the native minimum height, by which the
 * parent makes room for the bar. The message bar and status bar build on this with one text pane
 * of a fixed id.
 */
#include "platform/ui/gadgetwindow.h"

#include <algorithm>

#include <wx/wx.h>

#include "platform/ui/dc.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {
constexpr TColor Face{236, 236, 236};
}

// Converts points to pixels at 96 per inch, multiplying before the integer division: 10 points
// give 960 / 72 = 13. The negative sign asks for a character height rather than a cell height.
TFont TGadgetWindowFont(int pointSize) { return TFont("DejaVu Sans", -(pointSize * 96 / 72)); }

TGadgetWindow::TGadgetWindow(TWindow* parent, const TFont* font, TModule* module)
    : TWindow(parent, {}, module), Font(font ? *font : TGadgetWindowFont()) {
    Attr.Style = WS_VISIBLE | WS_CHILD;
}

TGadgetWindow::~TGadgetWindow() = default;

HWND TGadgetWindow::CreateHandle(HWND parentHandle) {
    auto* w = new wxWindow(parentHandle, Attr.Id ? Attr.Id : wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
    // Stops wx from erasing the background, which would flicker; Paint fills the whole client area
    // itself.
    w->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return w;
}

void TGadgetWindow::SetupWindow() {
    TWindow::SetupWindow();
    LayoutSession();
}

// Measures on a one-pixel memory DC, so it works before the window has a handle. The result is
// kept with the font it belongs to, and a different Font causes a new measurement.
const TEXTMETRIC& TGadgetWindow::FontMetrics() const {
    if (!Measured || Measured->first != Font) {
        TMemoryDC dc(1, 1);
        dc.SelectObject(Font);
        TEXTMETRIC tm;
        dc.GetTextMetrics(tm);
        Measured.emplace(Font, tm);
    }
    return Measured->second;
}

int TGadgetWindow::GetFontHeight() const { return FontMetrics().tmHeight; }

int TGadgetWindow::GetAveCharWidth() const { return FontMetrics().tmAveCharWidth; }

// The gadget must have been made with new, since the list deletes it. Without a sibling, Before
// puts it first and After last; a sibling that is not in the list also means last.
void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
    auto it = Gadgets.end();
    if (sibling) {
        it = std::find_if(Gadgets.begin(), Gadgets.end(), [&](auto& g) { return g.get() == sibling; });
        if (it != Gadgets.end() && placement == After)
            ++it;
    } else if (placement == Before) {
        it = Gadgets.begin();
    }
    // Set before Inserted is called, because a button loads its picture and label through this
    // pointer.
    gadget.Window = this;
    Gadgets.insert(it, std::unique_ptr<TGadget>(&gadget));
    gadget.Inserted();
    if (GetHandle())
        LayoutSession();
}

// Returns null for a gadget that is not in this bar. Otherwise the caller becomes the owner.
TGadget* TGadgetWindow::Remove(TGadget& gadget) {
    auto it = std::find_if(Gadgets.begin(), Gadgets.end(), [&](auto& g) { return g.get() == &gadget; });
    if (it == Gadgets.end())
        return nullptr;
    // Released before the erase, which would otherwise delete the gadget.
    TGadget* g = it->release();
    Gadgets.erase(it);
    // A removed gadget must not receive the coming button release, as its new owner may have
    // deleted it by then.
    if (Captured == g)
        Captured = nullptr;
    // Called while Window is still set, so the gadget can still reach the bar it is leaving.
    g->Removed();
    g->Window = nullptr;
    if (GetHandle())
        LayoutSession();
    return g;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
    for (auto& g : Gadgets)
        if (g->GetId() == id)
            return g.get();
    return nullptr;
}

TGadget* TGadgetWindow::FirstGadget() const { return Gadgets.empty() ? nullptr : Gadgets.front().get(); }

TGadget* TGadgetWindow::NextGadget(TGadget& gadget) const {
    // Writing i + 1 on the left avoids the wrap-around that size() - 1 would give for an empty
    // list. The last gadget has no successor and yields null.
    for (size_t i = 0; i + 1 < Gadgets.size(); ++i)
        if (Gadgets[i].get() == &gadget)
            return Gadgets[i + 1].get();
    return nullptr;
}

TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& point) const {
    for (auto& g : Gadgets)
        if (g->GetBounds().Contains(point))
            return g.get();
    return nullptr;
}

TRect TGadgetWindow::GetInnerRect() const {
    TRect r = GetClientRect();
    return r.InflatedBy(-Margin, -Margin);
}

int TGadgetWindow::GetTextWidth(const std::string& text) const {
    if (text.empty())
        return 0;
    TMemoryDC dc(1, 1);
    dc.SelectObject(Font);
    return dc.GetTextExtent(text).cx;
}

// The size of a single row, with the margin on each side. The height is that of the tallest
// gadget, but at least the font height plus 4, so an empty bar still has a height.
TSize TGadgetWindow::DesiredBarSize() {
    int height = GetFontHeight() + 4;
    int width = 2 * Margin;
    for (auto& g : Gadgets) {
        TSize s;
        g->GetDesiredSize(s);
        height = std::max(height, s.cy);
        width += s.cx;
    }
    return {width, height + 2 * Margin};
}

// Places the gadgets from left to right, each with the full row height. In a wrapping bar 100 wide
// with margin 2 and row height 22, three gadgets of 40 start at x 2, 42 and 2 again, since 82 + 40
// passes 98. The third is at top 24, and the bar becomes 24 + 22 + 2 = 48 high.
void TGadgetWindow::LayoutSession() {
    HWND h = GetHandle();
    if (!h)
        return;
    const TSize bar = DesiredBarSize();
    const int rowHeight = bar.cy - 2 * Margin;
    const int width = h->GetClientSize().x;
    // Noted before the parent's layout below, which can resize this window. EvSize then sees the
    // same width and does not start another layout.
    LaidOutWidth = width;
    // The message pane takes what a single row leaves over.
    const int spare = MessageTakesSpare && !WrapRows && width > bar.cx ? width - bar.cx : 0;
    int x = Margin;
    int top = Margin;
    for (auto& g : Gadgets) {
        TSize s;
        g->GetDesiredSize(s);
        // The test x > Margin keeps a gadget wider than the whole bar on the row it would start,
        // instead of leaving an empty row above it.
        if (WrapRows && width > 0 && x > Margin && x + s.cx > width - Margin) {
            x = Margin;
            top += rowHeight;
        }
        if (g->GetId() == IDG_MESSAGE)
            s.cx += spare;
        g->SetBounds(TRect(x, top, x + s.cx, top + rowHeight));
        x += s.cx;
    }
    const int height = top + rowHeight + Margin;
    // True for any change of height, smaller as well as larger. A wrapping bar bothers its parent
    // only then; a single-row bar does so at each layout.
    const bool grew = h->GetMinSize().y != height;
    h->SetMinSize(wxSize(-1, height));
    if (h->GetParent() && (grew || !WrapRows))
        h->GetParent()->Layout();
    h->Refresh();
}

void TGadgetWindow::GadgetChangedSize(TGadget&) { LayoutSession(); }

void TGadgetWindow::InvalidateGadget(TGadget& gadget) {
    if (HWND h = GetHandle())
        h->RefreshRect(ToWx(gadget.GetBounds()));
}

void TGadgetWindow::UpdateGadgetStates() {
    for (auto& g : Gadgets)
        g->CommandEnable();
}

// States are asked for only on the first pass of an idle period, when the count is 0.
bool TGadgetWindow::IdleAction(long idleCount) {
    if (idleCount == 0)
        UpdateGadgetStates();
    bool more = false;
    for (auto& g : Gadgets)
        more = g->IdleAction(idleCount) || more;
    return TWindow::IdleAction(idleCount) || more;
}

void TGadgetWindow::Paint(TDC& dc, bool, const TRect&) {
    dc.FillRect(GetClientRect(), TBrush(Face));
    for (auto& g : Gadgets)
        g->Paint(dc);
}

// A change of height alone needs no new layout, as the bounds depend on the width.
void TGadgetWindow::EvSize(unsigned sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    // Rows and the message pane follow the width.
    if (GetHandle() && GetHandle()->GetClientSize().x != LaidOutWidth)
        LayoutSession();
}

// A disabled gadget gets no press and is not captured, so the release is not sent to it either.
void TGadgetWindow::EvLButtonDown(unsigned modKeys, const TPoint& point) {
    TGadget* g = GadgetFromPoint(point);
    if (!g || !g->GetEnabled())
        return;
    Captured = g;
    TPoint rel{point.x - g->GetBounds().left, point.y - g->GetBounds().top};
    g->LButtonDown(modKeys, rel);
}

// The release goes to the gadget that took the press, wherever the mouse is now. With its left
// edge at 50, a release at x = 40 arrives as -10, which lets a button see that it was left.
void TGadgetWindow::EvLButtonUp(unsigned modKeys, const TPoint& point) {
    TGadget* g = Captured;
    // Cleared before the call, because a button's release can run a command that changes this bar.
    Captured = nullptr;
    if (!g)
        return;
    TPoint rel{point.x - g->GetBounds().left, point.y - g->GetBounds().top};
    g->LButtonUp(modKeys, rel);
}

void TGadgetWindow::EvRButtonDown(unsigned modKeys, const TPoint& point) {
    if (TGadget* g = GadgetFromPoint(point)) {
        TPoint rel{point.x - g->GetBounds().left, point.y - g->GetBounds().top};
        g->RButtonDown(modKeys, rel);
    }
}

void TGadgetWindow::EvMouseMove(unsigned modKeys, const TPoint& point) {
    TGadget* under = GadgetFromPoint(point);
    // The window has one tip; it changes as the mouse goes from gadget to gadget.
    const wxString tip = ToWx(under ? under->GetToolTip() : std::string());
    // The tip is touched only when its text differs, not on every mouse move.
    if (HWND h = GetHandle(); h && h->GetToolTipText() != tip) {
        if (tip.empty())
            h->UnsetToolTip();
        else
            h->SetToolTip(tip);
    }
    if (TGadget* g = under) {
        TPoint rel{point.x - g->GetBounds().left, point.y - g->GetBounds().top};
        g->MouseMove(modKeys, rel);
    }
}

TControlBar::TControlBar(TWindow* parent, const TFont* font, TModule* module)
    : TGadgetWindow(parent, font, module) {
    WrapRows = true;
}

// The pane asks for 20 average characters and gets the rest of the row from LayoutSession. No
// handle exists yet, so this Insert does not lay out.
TMessageBar::TMessageBar(TWindow* parent, const TFont* font, TModule* module)
    : TGadgetWindow(parent, font, module) {
    auto* message = new TTextGadget(IDG_MESSAGE, TGadget::Recessed, TTextGadget::Left, 20);
    Insert(*message);
}

// Does nothing if the pane has been removed or its id belongs to a gadget that is not a text pane.
void TMessageBar::SetText(const char* text) {
    if (auto* g = dynamic_cast<TTextGadget*>(GadgetWithId(IDG_MESSAGE)))
        g->SetText(text);
}

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle borderStyle, unsigned, const TFont* font,
                       TModule* module)
    : TMessageBar(parent, font, module), GadgetBorderStyle(borderStyle) {}

}  // namespace owl
