#pragma once
// Colour swatches: static controls of a dialog that fill their whole client
// area with one colour. TStaticDensiteCouleur shows a colour of its own;
// TStaticCouleurAnimee and VStaticColorSelect show an entry of a palette
// shared with other controls. The display is true colour, so a new colour
// shows on the next paint; no palette has to be realized first.

#include <cstdint>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/dc.h"

struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
};

// A palette shared between controls (the caller owns it).
struct TPalette {
    std::vector<TPaletteEntry> Entries;
    explicit TPalette(std::size_t count = 0) : Entries(count) {}
    owl::TColor Color(std::size_t index) const;
    void Set(std::size_t index, owl::TColor color, uint8_t flags = 0);
};

class TStaticCouleurBase : public owl::TControl {
public:
    // Bound to the dialog control with this id; a missing parent is an assertion failure.
    TStaticCouleurBase(owl::TWindow* parent, int id);
    virtual void SetColor(owl::TColor color) = 0;
    // The colour the swatch paints.
    virtual owl::TColor Shown() const = 0;

    bool Create() override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;

protected:
    bool PaintsItself() const override { return true; }
    owl::HWND CreateHandle(owl::HWND parentHandle) override;
};

class TStaticDensiteCouleur : public TStaticCouleurBase {
public:
    TStaticDensiteCouleur(owl::TWindow* parent, int id, owl::TColor color, uint8_t flag);
    void SetColor(owl::TColor color) override;
    owl::TColor Shown() const override { return palette_.Color(0); }
    uint8_t GetFlag() const { return flag_; }

private:
    uint8_t flag_;
    TPalette palette_{1};
};

// Shows one entry of a shared palette and changes that entry.
class TStaticCouleurAnimee : public TStaticCouleurBase {
public:
    // The index must lie inside the palette (assertion failure otherwise).
    TStaticCouleurAnimee(owl::TWindow* parent, int id, owl::TColor color, TPalette* palette, unsigned index);
    void SetColor(owl::TColor color) override;
    owl::TColor Shown() const override { return palette_->Color(index_); }
    owl::TColor GetColor() const { return color_; }

private:
    owl::TColor color_;
    TPalette* palette_;
    unsigned index_;
};

// Shows a chosen entry of a shared palette; SetColor changes that entry.
class VStaticColorSelect : public TStaticCouleurBase {
public:
    VStaticColorSelect(owl::TWindow* parent, int id, TPalette* palette, unsigned selected, uint8_t flag);
    void SetColor(owl::TColor color) override;
    // Shows another entry.
    void Select(unsigned index);
    owl::TColor Shown() const override { return palette_->Color(selected_); }
    unsigned GetSelected() const { return selected_; }
    uint8_t GetFlag() const { return flag_; }

private:
    uint8_t flag_;
    TPalette* palette_;
    unsigned selected_;
};
