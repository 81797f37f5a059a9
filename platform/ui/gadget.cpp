/*
 * Implements the items a bar is made of: their wanted size, their drawing and their reaction to
 * the mouse. The bar asks GetDesiredSize, answers with SetBounds and later calls Paint, so a
 * gadget never places itself. When its content changes, a gadget reports through its Window
 * pointer, asking for a new layout if its size is affected or just a repaint if not. That pointer
 * is null outside a bar, and the sizing and notifying code allows for this. Buttons also talk to
 * the bar's parent, to learn their state and to send their command.
 */
#include "platform/ui/gadget.h"

#include <algorithm>

#include "platform/ui/commandenabler.h"
#include "platform/ui/dc.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/gadgetwindow.h"

namespace owl {

namespace {
constexpr TColor Shadow{128, 128, 128};
constexpr TColor Highlight{255, 255, 255};
constexpr TColor DisabledText{160, 160, 160};

// Every style but None draws a line one pixel wide, Embossed included.
int BorderWidth(TGadget::TBorderStyle style) { return style == TGadget::None ? 0 : 1; }
}  // namespace

TGadget::TGadget(int id, TBorderStyle style) : Id(id), BorderStyle(style) {}

TGadget::~TGadget() = default;

void TGadget::SetShrinkWrap(bool width, bool height) {
    ShrinkWrapWidth = width;
    ShrinkWrapHeight = height;
}

// The size given counts only in a direction where shrink-wrap is off; GetDesiredSize ignores it in
// the other. Call SetShrinkWrap first, or the layout started here still uses the old setting.
void TGadget::SetSize(const TSize& size) {
    Size = size;
    if (Window)
        Window->GadgetChangedSize(*this);
}

void TGadget::Invalidate() {
    if (Window)
        Window->InvalidateGadget(*this);
}

void TGadget::SetEnabled(bool enabled) {
    if (Enabled == enabled)
        return;
    Enabled = enabled;
    Invalidate();
}

// A shrink-wrapped direction starts from the border alone, 2 pixels for a bordered gadget and 0
// for None. Derived gadgets add their content to that.
void TGadget::GetDesiredSize(TSize& size) {
    int b = 2 * BorderWidth(BorderStyle);
    size.cx = ShrinkWrapWidth ? b : Size.cx;
    size.cy = ShrinkWrapHeight ? b : Size.cy;
}

// Moved is called only when the rectangle really changes, so repeated layouts with the same result
// cost nothing here.
void TGadget::SetBounds(const TRect& bounds) {
    if (bounds == Bounds)
        return;
    Bounds = bounds;
    Moved();
}

bool TGadget::IdleAction(long) { return false; }

void TGadget::CommandEnable() {}

// The right and bottom edges are outside: a gadget 24 wide accepts x from 0 to 23. Negative values
// occur when the mouse is released left of or above the gadget.
bool TGadget::PtIn(const TPoint& point) {
    return point.x >= 0 && point.y >= 0 && point.x < Bounds.Width() && point.y < Bounds.Height();
}

// Leaves one more pixel free at the left and right than the border takes, so text does not touch
// it. A bordered gadget 24 by 22 has 20 by 20 inside.
TRect TGadget::GetInnerRect() const {
    int b = BorderWidth(BorderStyle);
    return Bounds.InflatedBy(-b - 1, -b);
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::PaintBorder(TDC& dc) {
    if (BorderStyle == None)
        return;
    const TRect& r = Bounds;
    if (BorderStyle == Plain) {
        dc.SelectObject(TPen(TColor::Black));
        // The null brush keeps the rectangle hollow, so the bar's background stays visible inside.
        dc.SelectObject(TBrush::Null());
        dc.Rectangle(r);
        dc.RestoreObjects();
        return;
    }
    // The first pen draws the left and top edges, the second the right and bottom. Swapping the
    // two colours turns a raised look into a sunk one; Embossed is drawn like Raised.
    bool sunk = BorderStyle == Recessed;
    dc.SelectObject(TPen(sunk ? Shadow : Highlight));
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    // The second pen goes on from where the first stopped, the top right corner, so the order of
    // these lines matters.
    dc.SelectObject(TPen(sunk ? Highlight : Shadow));
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.RestorePen();
}

void TGadget::MouseEnter(unsigned, const TPoint&) {}
void TGadget::MouseMove(unsigned, const TPoint&) {}
void TGadget::MouseLeave(unsigned, const TPoint&) {}
void TGadget::LButtonDown(unsigned, const TPoint&) { Pressed = true; }
void TGadget::RButtonDown(unsigned, const TPoint&) {}
void TGadget::LButtonUp(unsigned, const TPoint&) { Pressed = false; }
void TGadget::RButtonUp(unsigned, const TPoint&) {}

// --- text ---

TTextGadget::TTextGadget(int id, TBorderStyle style, TAlign align, int numChars, const char* text)
    : TGadget(id, style), Text(text ? text : ""), Align(align), NumChars(numChars) {}

// Null counts as empty text, and an unchanged text returns early without layout or repaint.
void TTextGadget::SetText(const char* text) {
    std::string t = text ? text : "";
    if (t == Text)
        return;
    Text = t;
    // A pane that shrink-wraps grows to show its whole text; the message pane
    // is laid out again too, for bars that give it room by its text.
    TSize now;
    // Bounds still holds the width of the last layout, so comparing it with the newly wanted width
    // shows whether the text needs a different room.
    GetDesiredSize(now);
    if (Window && ((ShrinkWrapWidth && now.cx != Bounds.Width()) || Id == IDG_MESSAGE))
        Window->GadgetChangedSize(*this);
    Invalidate();
}

// NumChars sets a minimum width. With a border, 10 characters averaging 7 pixels want 2 + 70 + 4 =
// 76; a text 90 pixels wide raises that to 96. Outside a bar there is no font to measure with, so
// only the base size is given.
void TTextGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    if (!Window)
        return;
    if (ShrinkWrapWidth)
        // The message pane keeps its width (it gets the room the others
        // leave); the other panes grow to their text.
        size.cx += std::max(NumChars * Window->GetAveCharWidth(), Id == IDG_MESSAGE ? 0 : Window->GetTextWidth(Text)) + 4;
    if (ShrinkWrapHeight)
        size.cy += Window->GetFontHeight() + 4;
}

void TTextGadget::Paint(TDC& dc) {
    PaintBorder(dc);
    TRect inner = GetInnerRect();
    dc.SelectObject(Window->GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Enabled ? TColor::Black : DisabledText);
    unsigned align = Align == Center ? DT_CENTER : Align == Right ? DT_RIGHT : DT_LEFT;
    dc.DrawText(Text, inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
    dc.RestoreFont();
}

// --- separator ---

TSeparatorGadget::TSeparatorGadget(int size) : TGadget(0, None), Space(size) {}

// A height of 0 leaves the row height to the other gadgets.
void TSeparatorGadget::GetDesiredSize(TSize& size) {
    size.cx = Space;
    size.cy = 0;
}

// --- button ---

TButtonGadget::TButtonGadget(TResId glyph, int id, TType type, bool enabled, TState state, bool)
    : TGadget(id, Raised), Glyph(glyph), Type(type), State(state) {
    Enabled = enabled;
}

// Runs once the bar has set Window, because the picture and label come from the bar's module. A
// bitmap that fails to load is dropped, which makes the button fall back to its label. If the
// module has no string either, glyph 105 is labelled "#105".
void TButtonGadget::Inserted() {
    Label.clear();
    Picture = Window && Window->GetModule() ? Window->GetModule()->LoadBitmap(Glyph.Id) : nullptr;
    if (Picture && !Picture->IsOK())
        Picture.reset();
    if (Window && Window->GetModule() && Window->GetModule()->LoadString(static_cast<unsigned>(Glyph.Id), Label))
        return;
    Label = "#" + std::to_string(Glyph.Id);
}

void TButtonGadget::SetButtonState(TState state) {
    if (State == state)
        return;
    State = state;
    Invalidate();
}

// A 16 by 16 picture gives the minimum of 24 by 22, and a 20 by 20 one gives 28 by 26. The label's
// width is an estimate from its length: 5 characters averaging 7 pixels want 45.
void TButtonGadget::GetDesiredSize(TSize& size) {
    if (Picture) {
        size.cx = std::max(24, Picture->Width() + 8);
        size.cy = std::max(22, Picture->Height() + 6);
        return;
    }
    int textWidth = Window ? static_cast<int>(Label.size()) * Window->GetAveCharWidth() : 0;
    size.cx = std::max(24, textWidth + 10);
    size.cy = Window ? std::max(22, Window->GetFontHeight() + 8) : 22;
}

// The enabler lives on the stack and its address travels in the message, so the parent must answer
// before HandleMessage returns. A negative check means no check was set and leaves the state
// alone. Any other value but Checked puts the button up.
void TButtonGadget::CommandEnable() {
    TGadgetWindow* w = Window;
    if (!w || !w->GetParent())
        return;
    TCommandEnabler ce(static_cast<unsigned>(Id), w->GetHandle());
    w->GetParent()->HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<TParam2>(&ce));
    SetEnabled(ce.IsEnabled());
    if (Type != Command && ce.GetCheck() >= 0)
        SetButtonState(ce.GetCheck() == TCommandEnabler::Checked ? Down : Up);
}

void TButtonGadget::Paint(TDC& dc) {
    // PaintBorder reads the member, so the style is swapped for the call and put back afterwards.
    TBorderStyle saved = BorderStyle;
    if (Pressed || State == Down)
        BorderStyle = Recessed;
    PaintBorder(dc);
    BorderStyle = saved;
    TRect inner = GetInnerRect();
    if (Picture) {
        // Greying works on this local vector, so the stored picture keeps its colours for when the
        // button is enabled again.
        std::vector<uint32_t> pixels = Picture->Pixels();
        if (!Enabled)  // greyed: every pixel halfway to light grey
            for (uint32_t& p : pixels)
                p = (p >> 1 & 0x7F7F7F) + 0x606060;
        // A pressed look shifts the centred picture one pixel right and down.
        const int down = Pressed || State == Down ? 1 : 0;
        DrawImage(dc, pixels.data(), Picture->Width(), Picture->Height(),
                  inner.left + (inner.Width() - Picture->Width()) / 2 + down,
                  inner.top + (inner.Height() - Picture->Height()) / 2 + down);
        return;
    }
    dc.SelectObject(Window->GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Enabled ? TColor::Black : DisabledText);
    dc.DrawText(Label, inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    dc.RestoreFont();
}

void TButtonGadget::LButtonDown(unsigned modKeys, const TPoint& point) {
    TGadget::LButtonDown(modKeys, point);
    Invalidate();
}

void TButtonGadget::LButtonUp(unsigned modKeys, const TPoint& point) {
    // Saved first, because the base call clears Pressed.
    bool wasPressed = Pressed;
    TGadget::LButtonUp(modKeys, point);
    Invalidate();
    // The command goes out only if the press began on this button and ended inside it, so dragging
    // off before release cancels the click. It is sent last, when the button's own state is
    // already settled.
    if (wasPressed && Enabled && PtIn(point) && Window && Window->GetParent())
        Window->GetParent()->HandleMessage(WM_COMMAND, static_cast<unsigned>(Id), 0);
}

}  // namespace owl
