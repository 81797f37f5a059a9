/*
 * Paints the cells of a symbol grid and moves the choice by mouse or arrow keys. Both controls
 * point to one shared record, and a cell is the chosen one when its id equals 110 plus Current.
 * The cell that loses the choice is not repainted directly: Notify sends WM_COMMAND to the parent,
 * which has to invalidate the cell named. Paint reaches the symbol through DrawSymbol and the
 * virtual Painter, so a subclass changes the symbols by overriding that table alone.
 */
#include "win/owlext/ctltype/ctltype.h"

#include <wx/window.h>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/placeholder.h"

namespace {

constexpr unsigned kCells = 12;
// Arrow keys work on a 3 x 3 grid only, although TControlType accepts twelve ids.
constexpr unsigned kGridCells = 9;
constexpr unsigned kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
constexpr int kSymbolSize = 10;

// Packs id and code into the first parameter and passes the sender's handle in the second; without
// a parent nothing is sent. The id need not be the sender's own, since repaint messages name the
// cell to repaint.
void Notify(owl::TWindow& sender, int id, unsigned code) {
    if (owl::TWindow* parent = sender.GetParent())
        parent->HandleMessage(owl::WM_COMMAND, owl::MakeParam1(static_cast<unsigned>(id), code),
                              reinterpret_cast<owl::TParam2>(sender.GetHandle()));
}

template <class Shape>
std::unique_ptr<TShape> Make(owl::TDC& dc, const owl::TPoint& c, owl::TColor color) {
    return std::make_unique<Shape>(dc, c.x, c.y, color, kSymbolSize);
}

}  // namespace

// Cells are numbered row by row from 0 to 8. Left and right follow that order across row ends, so
// left from 3 gives 2 and right from 8 gives 0. Up and down keep the column, so up from 1 gives 7
// and down from 7 gives 1. The index must already be below 9; it is not checked here.
unsigned uMoveOnGrid(unsigned index, unsigned key) {
    switch (key) {
    case kKeyLeft: return index == 0 ? 8 : index - 1;
    case kKeyRight: return index == 8 ? 0 : index + 1;
    case kKeyUp: return index < 3 ? index + 6 : index - 3;
    case kKeyDown: return index > 5 ? index - 6 : index + 3;
    default: return index;
    }
}

// --- cell ---

TControlType::TControlType(owl::TWindow* parent, int id, TInfoSymboleGPS* record)
    : owl::TControl(parent, id), record_(record) {}

// Succeeds at once when the window exists. Otherwise the placeholder must be taken first, and if
// that fails no window is created.
bool TControlType::Create() {
    if (IsWindow())
        return true;
    return owl::TakePlaceholder(*this) && owl::TControl::Create();
}

owl::HWND TControlType::CreateHandle(owl::HWND parentHandle) { return owl::TWindow::CreateHandle(parentHandle); }

bool TControlType::ArrowsHaveFocus() const {
    const owl::HWND arrows = GetParent() ? GetParent()->GetDlgItem(IDC_SYMBOL_ARROWS) : nullptr;
    return arrows && wxWindow::FindFocus() == arrows;
}

std::unique_ptr<TShape> TControlType::Painter(owl::TDC& dc, const owl::TPoint& c, owl::TColor color) {
    switch (GetId()) {
    case 110: return Make<TDessinePoint>(dc, c, color);
    case 111: return Make<TDessineCroix>(dc, c, color);
    case 112: return Make<TDessineCroixX>(dc, c, color);
    case 113: return Make<TDessineCercle>(dc, c, color);
    case 114: return Make<TDessineCarre>(dc, c, color);
    case 115: return Make<TDessineDiamant>(dc, c, color);
    case 116: return Make<TDessineCercleCroix>(dc, c, color);
    case 117: return Make<TDessineCarreCroixX>(dc, c, color);
    case 118: return Make<TDessineCercleCroixX>(dc, c, color);
    case 119: return Make<PDrawCircleSoliTriangle>(dc, c, color);
    case 120: return Make<PDrawSolidSquare>(dc, c, color);
    case 121: return Make<PDrawSolidTriangle>(dc, c, color);
    default: return nullptr;
    }
}

// The same id can mean another shape than in the base table: 111 is an upright cross there and a
// diagonal one here.
std::unique_ptr<TShape> VBPSymbolControl::Painter(owl::TDC& dc, const owl::TPoint& c, owl::TColor color) {
    switch (GetId()) {
    case 110: return Make<TDessinePoint>(dc, c, color);
    case 111: return Make<TDessineCroixX>(dc, c, color);
    case 112: return Make<TDessineStar>(dc, c, color);
    case 113: return Make<TDessineTriangle>(dc, c, color);
    case 114: return Make<TDessineCercle>(dc, c, color);
    case 115: return Make<TDessineCarre>(dc, c, color);
    case 116: return Make<TDessineCircleTriangle>(dc, c, color);
    case 117: return Make<TDessineCircleSquare>(dc, c, color);
    case 118: return Make<TDessineCercleCroixX>(dc, c, color);
    default: return nullptr;
    }
}

void TControlType::DrawSymbol(owl::TDC& dc, const owl::TPoint& centre, owl::TColor color) {
    std::unique_ptr<TShape> painter = Painter(dc, centre, color);
    // An id missing from the table yields a null painter, which is caught here before Draw is
    // called.
    VXCheckPtr(painter.get())->Draw();
}

void TControlType::Paint(owl::TDC& dc, bool, const owl::TRect&) {
    vAssert(GetId() >= IDC_SYMBOL_FIRST && GetId() < IDC_SYMBOL_FIRST + static_cast<int>(kCells));
    VXCheckPtr(record_);
    const owl::TRect client = GetClientRect();
    dc.SelectObject(owl::TBrush(owl::TColor::Black));
    dc.Rectangle(client);
    dc.RestoreBrush();
    const owl::TPoint centre(client.Width() / 2, client.Height() / 2);
    const bool chosen = GetId() == IDC_SYMBOL_FIRST + static_cast<int>(record_->Current);
    // The keyboard focus sits on the arrow control, so the chosen cell draws the focus frame on
    // its behalf.
    if (chosen && ArrowsHaveFocus()) {
        dc.SelectObject(owl::TPen(owl::TColor::White, 1, owl::PS_DOT));
        // With a null brush Rectangle draws just the dotted outline.
        dc.SelectObject(owl::TBrush::Null());
        dc.Rectangle(owl::TRect(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1));
        dc.RestoreObjects();
    }
    DrawSymbol(dc, centre, chosen ? owl::TColor::LtRed : owl::TColor::LtGreen);
}

void TControlType::EvLButtonDown(unsigned, const owl::TPoint&) {
    VXCheckPtr(record_);
    // Kept because the message goes out after the change: when the parent repaints the old cell,
    // Current already names the new one, so the old one turns green.
    const unsigned old = record_->Current;
    vAssert(old < kCells);
    const unsigned chosen = static_cast<unsigned>(GetId() - IDC_SYMBOL_FIRST);
    vAssert(chosen < kCells);
    record_->Current = chosen;
    Notify(*this, IDC_SYMBOL_FIRST + static_cast<int>(old), kSymbolNotifyRepaint);
    // The clicked cell is not named in the message above. If the arrows have the focus it is
    // invalidated here; otherwise the focus moves to them, and their focus message lets the parent
    // redraw the chosen cell.
    if (ArrowsHaveFocus()) {
        Invalidate(true);
    } else if (owl::TWindow* arrows = GetParent() ? GetParent()->ChildWithId(IDC_SYMBOL_ARROWS) : nullptr) {
        arrows->SetFocus();
    }
}

// --- arrow-key control ---

TControlFleches::TControlFleches(owl::TWindow* parent, int id, TInfoSymboleGPS* record)
    : owl::TControl(parent, id), record_(record) {}

bool TControlFleches::Create() {
    if (IsWindow())
        return true;
    return owl::TakePlaceholder(*this) && owl::TControl::Create();
}

owl::HWND TControlFleches::CreateHandle(owl::HWND parentHandle) { return owl::TWindow::CreateHandle(parentHandle); }

// The range check runs before the index becomes an id, so a record pointing past the nine cells
// fails here instead of naming a wrong control.
void TControlFleches::NotifyCell() {
    vAssert(record_->Current < kGridCells);
    Notify(*this, IDC_SYMBOL_FIRST + static_cast<int>(record_->Current), kSymbolNotifyRepaint);
}

void TControlFleches::EvKeyDown(unsigned key, unsigned, unsigned) {
    VXCheckPtr(record_);
    if (key == kKeyLeft || key == kKeyRight || key == kKeyUp || key == kKeyDown) {
        // Sent before and after the move so that both cells are repainted: left from 3 sends id
        // 113, then 112. Other keys send only the second message.
        NotifyCell();
        record_->Current = uMoveOnGrid(record_->Current, key);
    }
    NotifyCell();
}

void TControlFleches::EvSetFocus(owl::HWND lostFocus) {
    Notify(*this, GetId(), kSymbolNotifyFocus);
    owl::TControl::EvSetFocus(lostFocus);
}

void TControlFleches::EvKillFocus(owl::HWND gettingFocus) {
    Notify(*this, GetId(), kSymbolNotifyFocusLost);
    owl::TControl::EvKillFocus(gettingFocus);
}
