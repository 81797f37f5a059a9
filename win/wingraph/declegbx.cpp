/*
 * Lays out and paints legend rows whose texts share one fitted font height, which is also the
 * distance between rows. A move of a bordered box stores the wanted placement and sends the window
 * off screen; the layout then measures the rows at the full placement and moves the window back,
 * shortened if there is room to spare. Painting writes the texts first, and the line and region
 * boxes then add their samples on the same rows. Rows that are not shown keep their place, so
 * hiding a series shifts nothing.
 */
#include "win/wingraph/declegbx.h"

#include <algorithm>
#include <cmath>

#include "indep/except/vxbase.h"
#include "win/wingraph/dimfont.h"

VGraphDecorationGenLegBox::VGraphDecorationGenLegBox(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                                     const VGraphFontPtr& font, int screenFonts, bool border,
                                                     float sampleFraction)
    : VGraphDecorationFont(parent, dcManager, font, border), sampleFraction(sampleFraction),
      screenFonts(screenFonts) {}

void VGraphDecorationGenLegBox::SetItems(std::unique_ptr<VLegendBoxItems> newItems) {
    VXCheckPtr(newItems.get());
    for (VLegendBoxData& item : *newItems)
        item.text.resize(std::min(item.text.size(), kMaxLegendText));
    // Rows of the same texts lay out as before; only whether they are greyed may change.
    const bool sameRows = items && std::equal(items->begin(), items->end(), newItems->begin(), newItems->end(),
                                              [](const VLegendBoxData& a, const VLegendBoxData& b) {
                                                  return a.text == b.text && a.index == b.index;
                                              });
    // The old rows are replaced only after the comparison above has read them. Before creation
    // nothing more is needed, as there is no window to repaint or lay out.
    items = std::move(newItems);
    if (!IsCreated())
        return;
    if (sameRows)
        Invalidate(true);
    else
        RelayoutTree(true);
}

bool VGraphDecorationGenLegBox::ShowItem(uint8_t index, bool shown) {
    VXCheckPtr(items.get());
    for (VLegendBoxData& item : *items)
        if (item.index == index) {
            // Only the first row with this index changes. The texts stay the same, so a repaint is
            // enough and no relayout is needed.
            item.shown = shown;
            Invalidate(true);
            return true;
        }
    return false;
}

int VGraphDecorationGenLegBox::MaxTextLength() const {
    VXCheckPtr(items.get());
    size_t longest = 0;
    for (const VLegendBoxData& item : *items)
        longest = std::max(longest, item.text.size());
    return static_cast<int>(longest);
}

void VGraphDecorationGenLegBox::WindowPosChanging(owl::TRect& rect) {
    if (moving)
        return;  // the box's own move back into its placement
    // Only a bordered box is hidden, because only that kind is moved back by Layout.
    bool changed = border && rect != placement;
    placement = rect;
    if (changed) {
        // Out of sight until the layout has measured the rows.
        rect = {-rect.Width() - 5, rect.top, -5, rect.bottom};
        hiddenForLayout = true;
        // The width and height are kept while hidden, so a box 100 wide lies from -105 to -5. The
        // zeroed size differs from any real client size, which makes the next layout pass measure
        // the box again.
        layoutSize = {0, 0};
    }
}

// Adds back what shrinking took away. With a placement of 100 by 80 and a window shrunk to 100 by
// 50, a client of 98 by 48 gives 98 by 78. Measuring the shrunken window instead would make the
// box smaller with each layout.
owl::TSize VGraphDecorationGenLegBox::FullClientSize() const {
    owl::TSize client = GetClientSize();
    owl::TRect window = GetWindowRect();
    return {client.cx + placement.Width() - window.Width(), client.cy + placement.Height() - window.Height()};
}

void VGraphDecorationGenLegBox::RowLayout() {
    owl::TSize size = FullClientSize();
    // At least one row is assumed, which keeps the division below from dividing by zero.
    int n = std::max(1, items ? static_cast<int>(items->size()) : 0);
    textLeft = static_cast<int>(std::floor((static_cast<double>(sampleFraction) - 0.05) * size.cx));
    topMargin = static_cast<int>(std::floor(size.cy * 0.025));
    // A height of 200 with four rows gives a top margin of 5 and a row height of 47. This is the
    // upper limit for the font; the rows are later spaced by the fitted height.
    rowHeight = static_cast<int>(std::floor(size.cy * 0.95 / n));
    visibleText = VGraphFontSizer({size.cx - textLeft, rowHeight}, MaxTextLength(), screenFonts).FitBox(0, *font, kLegendMaxPoints, 2);
}

void VGraphDecorationGenLegBox::Layout() {
    VXCheckPtr(items.get());
    layoutSize = FullClientSize();
    RowLayout();
    if (!visibleText || !border)
        return;
    // Four rows of height 20 with margins of 5 need 90. Of a client height of 200 that leaves 110
    // to spare, which is taken off the bottom. If less than one row is spare, the full placement
    // stays.
    int needed = static_cast<int>(items->size()) * font->height + 2 * topMargin;
    owl::TRect target = placement;
    int spare = layoutSize.cy - needed;
    if (font->height <= spare)
        target.bottom -= spare;  // the box shrinks to its rows
    if (GetWindowRect() != target || hiddenForLayout) {
        // The flag makes WindowPosChanging let this move through; otherwise the shrunken rectangle
        // would become the new placement and the box would be hidden again.
        moving = true;
        MoveWindow(target);
        moving = false;
        hiddenForLayout = false;
    }
}

void VGraphDecorationGenLegBox::PaintDecoration(owl::TDC& dc, bool, const owl::TRect&) {
    VXCheckPtr(items.get());
    if (!visibleText)
        return;
    dc.SelectObject(font->MakeFont());
    VSetRestoreTextColors colors(dc, *dcManager);
    int pitch = Pitch();
    for (size_t i = 0; i < items->size(); ++i) {
        const VLegendBoxData& item = (*items)[i];
        int y = static_cast<int>(i) * pitch + topMargin;
        if (item.shown) {
            owl::TColor colour = dcManager->Select(dc, item.index);
            // Select also sets the series' pen and brush, so each call is paired with Deselect
            // before the next row.
            dc.SetTextColor(colour);
            dc.TextOut(textLeft, y, item.text);
            dcManager->Deselect(dc);
        } else {
            // Dimmed: the row stays, its text is grey and it has no sample.
            owl::TColor old = dc.SetTextColor(owl::TColor::Gray);
            dc.TextOut(textLeft, y, item.text);
            dc.SetTextColor(old);
        }
    }
    dc.RestoreFont();
}

VGraphDecorationLineLegBox::VGraphDecorationLineLegBox(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                                       const VGraphFontPtr& font, int screenFonts, bool border)
    : VGraphDecorationGenLegBox(parent, dcManager, font, screenFonts, border, 0.52f) {}

void VGraphDecorationLineLegBox::PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) {
    VGraphDecorationGenLegBox::PaintDecoration(dc, erase, rect);
    int w = GetClientSize().cx;
    int pitch = Pitch();
    // Rows have no place until a font fits the box (a box too small has none).
    if (pitch == kFontHeightPending)
        return;
    for (size_t i = 0; i < items->size(); ++i) {
        if (!(*items)[i].shown)
            continue;
        // The line runs through the middle of the row: with a pitch of 20 and a margin of 5, row 2
        // is drawn at 55. It ends at 45 percent of the width, before the text begins.
        int y = static_cast<int>(i) * pitch + pitch / 2 + topMargin;
        dcManager->Select(dc, (*items)[i].index);
        dc.MoveTo(static_cast<int>(w * 0.05), y);
        dc.LineTo(static_cast<int>(w * 0.45), y);
        dcManager->Deselect(dc);
    }
}

VGraphDecorationRegionLegBox::VGraphDecorationRegionLegBox(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                                           const VGraphFontPtr& font, int screenFonts, bool border)
    : VGraphDecorationGenLegBox(parent, dcManager, font, screenFonts, border, 0.22f) {}

void VGraphDecorationRegionLegBox::PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) {
    VGraphDecorationGenLegBox::PaintDecoration(dc, erase, rect);
    int w = GetClientSize().cx;
    double sw = GetHost().GetScreenSize().cx, sh = GetHost().GetScreenSize().cy;
    int boxW = static_cast<int>(w * 0.1);
    // The height is rounded up in steps that follow the screen's proportions. On a 1024 by 768
    // screen a width of 10 gives 7.5, rounded to 8, and a height of about 10.67.
    double boxH = std::ceil(sh * boxW / sw) * (sw / sh);
    int pitch = Pitch();
    if (pitch == kFontHeightPending)
        return;
    double yOff = std::floor((pitch - boxH) * 0.5) + topMargin;
    for (size_t r = 0; r < items->size(); ++r) {
        if (!(*items)[r].shown)
            continue;
        dcManager->Select(dc, (*items)[r].index);
        double top = static_cast<double>(r) * pitch + yOff;
        dc.Rectangle({static_cast<int>(w * 0.05), static_cast<int>(top), static_cast<int>(w * 0.05 + boxW),
                      static_cast<int>(top + boxH)});
        dcManager->Deselect(dc);
    }
}
