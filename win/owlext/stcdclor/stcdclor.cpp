/*
 * Paints controls that show a single solid colour and differ in where that colour is kept: in a
 * palette of the control's own, or in an entry of a palette the caller passes in. The base class
 * fills the client area with whatever Shown returns, so changing a colour means storing it and
 * then invalidating the window. Each control invalidates only itself, even when it writes to a
 * palette that others use.
 */
#include "win/owlext/stcdclor/stcdclor.h"

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/placeholder.h"

namespace {
constexpr uint8_t kReserved = 1;  // an entry a control changes by itself
}  // namespace

owl::TColor TPalette::Color(std::size_t index) const {
    // An index past the end reads as black, and Set ignores one, so callers need no range check of
    // their own.
    if (index >= Entries.size())
        return owl::TColor::Black;
    const TPaletteEntry& e = Entries[index];
    return owl::TColor(e.Red, e.Green, e.Blue);
}

void TPalette::Set(std::size_t index, owl::TColor color, uint8_t flags) {
    if (index < Entries.size())
        Entries[index] = TPaletteEntry{color.Red(), color.Green(), color.Blue(), flags};
}

// --- base ---

TStaticCouleurBase::TStaticCouleurBase(owl::TWindow* parent, int id) : owl::TControl(VXCheckPtr(parent), id) {}

bool TStaticCouleurBase::Create() {
    if (IsWindow())
        return true;
    return owl::TakePlaceholder(*this) && owl::TControl::Create();
}

owl::HWND TStaticCouleurBase::CreateHandle(owl::HWND parentHandle) {
    // Goes past TControl to TWindow's version, as the control does its own drawing in Paint.
    return owl::TWindow::CreateHandle(parentHandle);
}

void TStaticCouleurBase::Paint(owl::TDC& dc, bool, const owl::TRect&) {
    dc.FillRect(GetClientRect(), owl::TBrush(Shown()));
}

// --- own colour ---

TStaticDensiteCouleur::TStaticDensiteCouleur(owl::TWindow* parent, int id, owl::TColor color, uint8_t flag)
    : TStaticCouleurBase(parent, id), flag_(flag) {
    palette_.Set(0, color);
}

void TStaticDensiteCouleur::SetColor(owl::TColor color) {
    palette_.Set(0, color);
    // Before the window exists storing is enough, since the first Paint fetches the colour. The
    // background need not be erased, because Paint covers the whole client area.
    if (IsWindow())
        Invalidate(false);
}

// --- shared palette entry, changed by the control ---

TStaticCouleurAnimee::TStaticCouleurAnimee(owl::TWindow* parent, int id, owl::TColor color, TPalette* palette,
                                           unsigned index)
    : TStaticCouleurBase(parent, id), color_(color), palette_(VXCheckPtr(palette)), index_(index) {
    // Checked once here, because Set would silently drop a later write to an entry that does not
    // exist. The constructor leaves the palette as it is; SetColor is what writes to it.
    vAssert(index < palette->Entries.size());
}

void TStaticCouleurAnimee::SetColor(owl::TColor color) {
    color_ = color;
    palette_->Set(index_, color, kReserved);
    if (IsWindow())
        Invalidate(false);
}

// --- chosen entry of a shared palette ---

VStaticColorSelect::VStaticColorSelect(owl::TWindow* parent, int id, TPalette* palette, unsigned selected,
                                       uint8_t flag)
    : TStaticCouleurBase(parent, id), flag_(flag), palette_(VXCheckPtr(palette)), selected_(selected) {}

void VStaticColorSelect::SetColor(owl::TColor color) {
    // Passes the entry's present flags back in, so a new colour does not change them. The size
    // test guards the read: with 16 entries and selected_ at 16, the flags are 0 and Set writes
    // nothing.
    palette_->Set(selected_, color, palette_->Entries.size() > selected_ ? palette_->Entries[selected_].Flags : 0);
    // The index stays the same; the call is made for the repaint.
    Select(selected_);
}

void VStaticColorSelect::Select(unsigned index) {
    selected_ = index;
    if (IsWindow())
        Invalidate(false);
}
