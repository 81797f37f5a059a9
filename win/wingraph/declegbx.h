#pragma once
// Legend boxes: one row per series, a sample drawn with the series' own pen
// and brush, then its name. A bordered box shrinks to its rows and stays out
// of sight while it is laid out after a move.

#include <memory>
#include <string>
#include <vector>

#include "win/wingraph/decfont.h"

struct VLegendBoxData {
    bool shown = true;
    std::string text;
    uint8_t index = 0;
};

using VLegendBoxItems = std::vector<VLegendBoxData>;

// A legend text is cut to this many characters.
constexpr size_t kMaxLegendText = 255;

class VGraphDecorationGenLegBox : public VGraphDecorationFont {
public:
    VGraphDecorationGenLegBox(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                              int screenFonts, bool border, float sampleFraction);

    void SetItems(std::unique_ptr<VLegendBoxItems> items);
    bool ShowItem(uint8_t index, bool shown);
    int MaxTextLength() const;
    void Layout() override;
    void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) override;

    int GetTextLeft() const { return textLeft; }
    int GetTopMargin() const { return topMargin; }
    int GetRowHeight() const { return rowHeight; }
    bool IsTextVisible() const { return visibleText; }
    owl::TRect GetPlacement() const { return placement; }

protected:
    void WindowPosChanging(owl::TRect& rect) override;
    void RowLayout();
    // The client size the box has at its full placement.
    owl::TSize FullClientSize() const;
    int Pitch() const { return font->height; }

    int rowHeight = 0;
    float sampleFraction;
    int textLeft = 0;
    int topMargin = 0;
    std::unique_ptr<VLegendBoxItems> items;
    bool visibleText = true;
    int screenFonts;
    owl::TRect placement{-2, -2, -1, -1};

private:
    bool hiddenForLayout = false;
    bool moving = false;
};

class VGraphDecorationLineLegBox : public VGraphDecorationGenLegBox {
public:
    VGraphDecorationLineLegBox(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                               int screenFonts, bool border);
    void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
};

class VGraphDecorationRegionLegBox : public VGraphDecorationGenLegBox {
public:
    VGraphDecorationRegionLegBox(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                                 int screenFonts, bool border);
    void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
};
