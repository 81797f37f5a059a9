#pragma once
// The 3 x 3 grid of plan-view symbols: one window that draws the nine cells,
// the current one in light red and the others in light green, with a focus
// frame while it has the focus. A click or an arrow key makes a cell current
// and tells the owner.

#include <functional>

#include "platform/ui/window.h"
#include "win/apps/trelvun/options/planopt.h"

class VSymbolGrid : public owl::TWindow {
public:
    VSymbolGrid(owl::TWindow* parent, int id, const owl::TRect& pixels);

    int GetCurrent() const { return current_; }
    // Makes a cell current without telling the owner.
    void SetCurrent(int index);
    // Makes a cell current as the user would: the owner is told.
    void Pick(int index);
    void Move(VGridMove move) { Pick(iMoveOnSymbolGrid(current_, move)); }
    void SetOnPick(std::function<void(int)> onPick) { onPick_ = std::move(onPick); }

    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void EvLButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void EvSetFocus(owl::HWND lostFocus) override;
    void EvKillFocus(owl::HWND gettingFocus) override;

private:
    owl::TRect Cell(int index) const;

    int current_ = 0;
    bool focused_ = false;
    std::function<void(int)> onPick_;
};

// Draws symbol `index` centred in the box, in the colour given.
void vDrawPlanSymbol(owl::TDC& dc, int index, const owl::TRect& box, owl::TColor color);
