/*
 * Tests the symbol shapes, the grid arithmetic and the two picker controls. Shape tests draw on a
 * black memory device context and probe single pixels. Grid tests create a real dialog whose nine
 * cells and arrow control share one record; the dialog logs each WM_COMMAND it receives and
 * repaints the cells concerned. The last test paints controls that were never created, to check
 * how a bad id or a missing painter is reported.
 */
#include "win/owlext/ctltype/ctltype.h"

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/window.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"

namespace {

using owl::TColor;
using owl::TControlKind;
using owl::TPoint;
constexpr int IDD_SYMBOLS = 7800;
constexpr unsigned kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kSpace = 0x20;

// Whether the shape left paint of the colour's kind within a pixel of (x, y).
bool PaintedNear(owl::TMemoryDC& dc, int x, int y) {
    // The margin of one pixel allows for rounding in curves and for the end pixel that a line
    // leaves unpainted.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dc.GetPixel(x + dx, y + dy).Green() > 100)
                return true;
    return false;
}

// As a template, it gives each shape type a plain function with the same signature, which the case
// table can store as a pointer.
template <class Shape>
void DrawOnBlack(owl::TMemoryDC& dc, int x, int y) {
    // Clears what the previous shape left, since all cases share one device context.
    dc.FillRect(owl::TRect(0, 0, 40, 40), owl::TBrush(TColor::Black));
    Shape(dc, x, y, TColor::LtGreen, 10).Draw();
}

class Shapes : public owl::uitest::GuiTest {};

// Points in painted are matched within one pixel, while points in clear are read exactly and must
// stay dark.
struct ShapeCase {
    const char* name;
    void (*draw)(owl::TMemoryDC&, int, int);
    std::vector<TPoint> painted;
    std::vector<TPoint> clear;
};

TEST_F(Shapes, EachPainterDrawsItsShapeAroundTheCentre) {
    // Centre (20, 20), half size 5.
    const std::vector<ShapeCase> cases = {
        {"point", DrawOnBlack<TDessinePoint>, {{20, 20}}, {{15, 20}, {25, 20}}},
        {"cross", DrawOnBlack<TDessineCroix>, {{16, 20}, {20, 16}}, {{16, 16}}},
        {"diagonal cross", DrawOnBlack<TDessineCroixX>, {{17, 17}, {23, 17}}, {{20, 16}}},
        {"star", DrawOnBlack<TDessineStar>, {{17, 17}, {20, 16}}, {{12, 12}}},
        {"triangle", DrawOnBlack<TDessineTriangle>, {{20, 15}, {20, 25}}, {{20, 20}, {15, 15}}},
        {"square", DrawOnBlack<TDessineCarre>, {{15, 15}, {25, 20}}, {{20, 20}}},
        {"diamond", DrawOnBlack<TDessineDiamant>, {{20, 15}, {25, 20}}, {{20, 20}, {15, 15}}},
        {"circle", DrawOnBlack<TDessineCercle>, {{15, 20}, {20, 25}}, {{20, 20}, {15, 15}}},
        {"circle with cross", DrawOnBlack<TDessineCercleCroix>, {{15, 20}, {20, 20}}, {{17, 17}}},
        {"circle around a diagonal cross", DrawOnBlack<TDessineCercleCroixX>, {{13, 20}, {17, 17}}, {{20, 16}}},
        {"circle in a square", DrawOnBlack<TDessineCircleSquare>, {{14, 14}, {15, 20}}, {{20, 20}}},
        {"triangle in a circle", DrawOnBlack<TDessineCircleTriangle>, {{20, 13}, {24, 24}, {15, 24}}, {{20, 20}}},
        {"solid triangle in a circle", DrawOnBlack<PDrawCircleSoliTriangle>, {{20, 20}, {13, 20}}, {{8, 8}}},
        {"solid square", DrawOnBlack<PDrawSolidSquare>, {{20, 20}, {16, 16}}, {{12, 12}}},
        {"solid triangle", DrawOnBlack<PDrawSolidTriangle>, {{20, 21}, {20, 16}}, {{15, 15}}},
        {"solid circle", DrawOnBlack<VDrawSolidCircle>, {{20, 20}, {16, 20}}, {{15, 15}}},
    };
    owl::TMemoryDC dc(40, 40);
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw(dc, 20, 20);
        for (TPoint p : c.painted)
            EXPECT_TRUE(PaintedNear(dc, p.x, p.y)) << p.x << "," << p.y;
        for (TPoint p : c.clear)
            EXPECT_LT(dc.GetPixel(p.x, p.y).Green(), 100) << p.x << "," << p.y;
    }
}

TEST_F(Shapes, CircledTriangleCornersAreTruncated) {
    // 7 times the sine of 45 degrees is about 4.95, so the sums 24.95 and 15.05 become 24 and 15.
    // Rounding would give 25 on the right.
    EXPECT_EQ(TriangleCornerRight(20, 20, 7), TPoint(24, 24));
    EXPECT_EQ(TriangleCornerLeft(20, 20, 7), TPoint(15, 24));
}

TEST_F(Shapes, ArrowKeysWrapRoundTheGrid) {
    // Each entry holds the starting index, then the key and the index expected. The space key
    // stands for keys that must not move the choice.
    const std::vector<std::pair<unsigned, std::pair<unsigned, unsigned>>> moves = {
        {3, {kLeft, 2}}, {0, {kLeft, 8}}, {8, {kRight, 0}}, {4, {kRight, 5}}, {1, {kUp, 7}},
        {5, {kUp, 2}},   {7, {kDown, 1}}, {2, {kDown, 5}},  {4, {kSpace, 4}},
    };
    for (const auto& [from, move] : moves)
        EXPECT_EQ(uMoveOnGrid(from, move.first), move.second) << from << " key " << move.first;
}

// Supplies the dialog resource: one frame for the arrow control and nine for the cells, which the
// controls take as their placeholders when created.
class Module : public owl::TModule {
public:
    Module() : owl::TModule("symbol test") {
        owl::TDialogRes res{"Symbols", 120, 100, false, {}};
        res.Controls.push_back({TControlKind::Frame, IDC_SYMBOL_ARROWS, "", 4, 4, 8, 8});
        // Column is i % 3 and row is i / 3, with a step of 30, so cell 5 sits at (76, 34) with id
        // 115.
        for (int i = 0; i < 9; ++i)
            res.Controls.push_back({TControlKind::Frame, IDC_SYMBOL_FIRST + i, "", 16 + (i % 3) * 30, 4 + (i / 3) * 30,
                                    28, 28});
        AddDialog(IDD_SYMBOLS, res);
    }
};

// The plan-view options page's grid: repaints the cells it is told of.
class SymbolDialog : public owl::TDialog {
public:
    explicit SymbolDialog(owl::TModule* module) : owl::TDialog(nullptr, IDD_SYMBOLS, module) {
        record.Current = 4;
        // The controls are built with the ids of the frames in the resource and share the address
        // of the dialog's own record, so a test can change the choice by writing to that record.
        arrows = new TControlFleches(this, IDC_SYMBOL_ARROWS, &record);
        for (int i = 0; i < 9; ++i)
            cells.push_back(new VBPSymbolControl(this, IDC_SYMBOL_FIRST + i, &record));
    }
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned code) override {
        // Logged before it is acted on, so told keeps the messages in the order they arrive.
        told.emplace_back(id, code);
        // The id range guards the index: 110 becomes cell 0 and 118 becomes cell 8. Focus messages
        // carry id 109, so they act on the chosen cell instead.
        if (code == kSymbolNotifyRepaint && id >= 110 && id <= 118)
            cells[id - 110]->Invalidate(true);
        else if (code == kSymbolNotifyFocus || code == kSymbolNotifyFocusLost)
            cells[record.Current]->DrawFocus();
        return owl::TDialog::EvCommand(id, control, code);
    }
    TInfoSymboleGPS record;
    TControlFleches* arrows;
    std::vector<VBPSymbolControl*> cells;
    std::vector<std::pair<unsigned, unsigned>> told;
};

class SymbolGrid : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        dialog_ = std::make_unique<SymbolDialog>(&module_);
        ASSERT_TRUE(dialog_->Create());
        for (VBPSymbolControl* cell : dialog_->cells)
            ASSERT_TRUE(owl::uitest::WaitUntilPainted(*cell));
        // Messages sent while the dialog was being created and painted are dropped, so they do not
        // count in the tests.
        dialog_->told.clear();
    }
    // The colour painted in the middle of a cell.
    TColor Centre(int index) {
        TControlType& cell = *dialog_->cells[static_cast<std::size_t>(index)];
        const owl::TRect r = cell.GetClientRect();
        owl::TMemoryDC dc(r.Width(), r.Height());
        // Painting straight into a memory context makes the result independent of when the window
        // itself is repainted.
        cell.Paint(dc, true, r);
        return dc.GetPixel(r.Width() / 2, r.Height() / 2);
    }

    // Declared before dialog_, so it outlives the dialog, which was given its address.
    Module module_;
    std::unique_ptr<SymbolDialog> dialog_;
};

TEST_F(SymbolGrid, ArrowKeysTellTheOldAndTheNewCell) {
    SymbolDialog& d = *dialog_;
    d.record.Current = 3;
    d.arrows->EvKeyDown(kLeft, 1, 0);
    EXPECT_EQ(d.record.Current, 2u);
    // The old cell is named first, then the new one, each with the repaint code.
    EXPECT_EQ(d.told, (std::vector<std::pair<unsigned, unsigned>>{{113, 1}, {112, 1}}));
    d.told.clear();
    // A key that moves nothing still asks for one repaint of the chosen cell.
    d.arrows->EvKeyDown(kSpace, 1, 0);
    EXPECT_EQ(d.told, (std::vector<std::pair<unsigned, unsigned>>{{112, 1}}));
    // Index 9 lies past the grid, so the check in NotifyCell fails before the move is worked out.
    d.record.Current = 9;
    EXPECT_THROW(d.arrows->EvKeyDown(kLeft, 1, 0), VXAssert);
}

TEST_F(SymbolGrid, ChosenCellIsLightRedTheOthersLightGreen) {
    SymbolDialog& d = *dialog_;
    d.record.Current = 0;  // the point symbol: one pixel at the centre
    EXPECT_EQ(Centre(0), TColor::LtRed);
    d.record.Current = 3;
    // Changing the record is enough to change the colour, because Paint compares the id with
    // Current each time.
    EXPECT_EQ(Centre(0), TColor::LtGreen);
    const owl::TRect r = d.cells[0]->GetClientRect();
    owl::TMemoryDC dc(r.Width(), r.Height());
    d.cells[0]->Paint(dc, true, r);
    // A point near the corner, away from the one-pixel symbol, shows the background.
    EXPECT_EQ(dc.GetPixel(2, 2), TColor::Black);
}

TEST_F(SymbolGrid, ClickChoosesTheCellAndHandsTheFocusToTheArrows) {
    SymbolDialog& d = *dialog_;
    // Brings the window to the front, as the test later waits for one of its controls to get the
    // keyboard focus.
    d.GetHandle()->Raise();
    d.cells[4]->EvLButtonDown(0, TPoint(5, 5));
    EXPECT_EQ(d.record.Current, 4u);
    ASSERT_FALSE(d.told.empty());
    EXPECT_EQ(d.told.front(), (std::pair<unsigned, unsigned>{114, 1}));  // the cell's own id, unchanged choice

    d.told.clear();
    d.cells[7]->EvLButtonDown(0, TPoint(5, 5));
    EXPECT_EQ(d.record.Current, 7u);
    // The first message names cell 4, which lost the choice, and not cell 7, which was clicked.
    EXPECT_EQ(d.told.front(), (std::pair<unsigned, unsigned>{114, 1}));
    // The focus change may need the event loop to run, so the test waits for it instead of
    // checking once.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return wxWindow::FindFocus() == d.arrows->GetHandle(); },
                                       "the arrow control's focus"));

    // Checks only that the dialog can be captured and that the result loads as a PNG; no pixels
    // are compared.
    const std::string shot = owl::uitest::ScreenshotPath("symbol-grid.png");
    ASSERT_TRUE(owl::uitest::Screenshot(d, shot));
    wxImage image;
    ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
}

TEST_F(Shapes, CellPaintingNeedsAKnownIdAndARecord) {
    owl::TMemoryDC dc(20, 20);
    owl::TDialog parent(nullptr, IDD_SYMBOLS, nullptr);
    // Both the id and the record are bad here. VXAssert, and not VXInvalidPtr, shows that the id
    // is checked first.
    TControlType unknown(&parent, 130, nullptr);
    EXPECT_THROW(unknown.Paint(dc, true, owl::TRect(0, 0, 20, 20)), VXAssert);
    TInfoSymboleGPS record;
    // Id 119 has a painter in the base class, but this class's table ends at 118, so Painter
    // returns null and DrawSymbol throws.
    VBPSymbolControl past(&parent, 119, &record);
    EXPECT_THROW(past.DrawSymbol(dc, TPoint(10, 10), TColor::LtRed), VXInvalidPtr);
}

}  // namespace
