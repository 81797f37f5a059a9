#pragma once
// The symbol picker: a grid of cells, each showing one symbol (the chosen
// one light red, the others light green, on black), and an arrow-key control
// that holds the focus for the grid and moves the choice. All of one grid
// share a record with the chosen index, and tell their dialog by WM_COMMAND:
// code 1 with id 110 + index for a cell to repaint, codes 2 and 3 with id 109
// when the arrow control gains or loses the focus.

#include <cstdint>
#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/dc.h"
#include "win/owlext/ctltype/shapes.h"

inline constexpr int IDC_SYMBOL_ARROWS = 109;
inline constexpr int IDC_SYMBOL_FIRST = 110;
inline constexpr unsigned kSymbolNotifyRepaint = 1;
inline constexpr unsigned kSymbolNotifyFocus = 2;
inline constexpr unsigned kSymbolNotifyFocusLost = 3;

// The record a grid's controls share.
struct TInfoSymboleGPS {
    uint16_t Reserved = 0;
    uint32_t Current = 0;  // the chosen cell's index
};

class TControlType : public owl::TControl {
public:
    // Bound to the dialog control with this id (110 to 121).
    TControlType(owl::TWindow* parent, int id, TInfoSymboleGPS* record);

    // Draws this cell's symbol; a cell id without a painter is an assertion failure.
    virtual void DrawSymbol(owl::TDC& dc, const owl::TPoint& centre, owl::TColor color);
    // Shows or removes the focus frame as the arrow control's focus says.
    void DrawFocus() { Invalidate(false); }

    bool Create() override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void EvLButtonDown(unsigned modKeys, const owl::TPoint& point) override;

protected:
    bool PaintsItself() const override { return true; }
    owl::HWND CreateHandle(owl::HWND parentHandle) override;
    // The painter of a cell id in a table; null for an id the table lacks.
    virtual std::unique_ptr<TShape> Painter(owl::TDC& dc, const owl::TPoint& centre, owl::TColor color);
    bool ArrowsHaveFocus() const;

    TInfoSymboleGPS* record_;
};

// A cell of the plan view's nine symbols (ids 110 to 118).
class VBPSymbolControl : public TControlType {
public:
    using TControlType::TControlType;

protected:
    std::unique_ptr<TShape> Painter(owl::TDC& dc, const owl::TPoint& centre, owl::TColor color) override;
};

// Holds the focus for a 3 x 3 grid and moves the choice with the arrow keys.
class TControlFleches : public owl::TControl {
public:
    TControlFleches(owl::TWindow* parent, int id, TInfoSymboleGPS* record);

    bool Create() override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void EvSetFocus(owl::HWND lostFocus) override;
    void EvKillFocus(owl::HWND gettingFocus) override;

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    void NotifyCell();
    TInfoSymboleGPS* record_;
};

// The index an arrow key moves to on the 3 x 3 grid (wrapping); other keys keep it.
unsigned uMoveOnGrid(unsigned index, unsigned key);
