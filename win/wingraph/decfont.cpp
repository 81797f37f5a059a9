/*
 * Fits texts to the boxes they are drawn in and paints captions horizontally or turned upright. A
 * font description may be shared, so a decoration that needs layout marks its heights as pending,
 * and the others holding it notice that in the next pass and refit too. Layout then fits the text
 * and records whether it is visible, and painting relies on that flag and on the fitted height, so
 * it has to come after layout.
 */
#include "win/wingraph/decfont.h"

#include "platform/ui/dcdraw.h"
#include "win/wingraph/dimfont.h"

VGraphDecorationFont::VGraphDecorationFont(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                           const VGraphFontPtr& font, bool border)
    : VGraphDecoration(parent, dcManager, border), font(font), captionFont(font) {}

VGraphDecorationFont::VGraphDecorationFont(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                           const VGraphFontPtr& font, const VGraphFontPtr& captionFont, bool border)
    : VGraphDecoration(parent, dcManager, border), font(font), captionFont(captionFont) {}

bool VGraphDecorationFont::NeedsLayout(bool isRequester) {
    if (!isRequester && GetClientSize() == layoutSize)
        return false;
    // Without this reset the height of the previous fit would remain, and the other decorations of
    // the font would not report themselves pending.
    font->height = kFontHeightPending;
    captionFont->height = kFontHeightPending;
    return true;
}

bool VGraphDecorationFont::IsLayoutPending() {
    return font->height == kFontHeightPending || captionFont->height == kFontHeightPending;
}

void VGraphDecorationFont::Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) {
    // No device of this system realises a palette; the manager is still asked.
    dcManager->GetPalette(dc);
    PaintDecoration(dc, erase, rect);
}

VGraphDecorationCaption::VGraphDecorationCaption(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                                 const VGraphFontPtr& font, const std::string& text,
                                                 unsigned alignment, int screenFonts, bool border)
    : VGraphDecorationFont(parent, dcManager, font, border), text(text.substr(0, kMaxCaptionLength)),
      alignment(alignment), screenFonts(screenFonts) {
    if (font->faceName.empty())
        font->SetFaceName("Arial");
    if (font->weight == 0)
        font->weight = FW_BOLD;
}

void VGraphDecorationCaption::SetText(const std::string& newText) {
    // Cutting before the comparison means that two texts differing only after the limit count as
    // equal and cause no relayout.
    std::string cut = newText.substr(0, kMaxCaptionLength);
    if (cut == text)
        return;
    text = cut;
    if (IsCreated())
        RelayoutTree(true);
}

void VGraphDecorationCaption::Layout() {
    layoutSize = GetClientSize();
    // Five percent is kept free: a client of 200 by 40 gives a box of 190 by 38. A client height
    // of 2 gives 1, which is too low, so the text is hidden.
    owl::TSize box{static_cast<int>(layoutSize.cx * 0.95), static_cast<int>(layoutSize.cy * 0.95)};
    if (box.cy < 2) {
        visibleText = false;
        return;
    }
    visibleText = VGraphFontSizer(box, static_cast<int>(text.size()), screenFonts)
                      .FitText(escapement, text, *font, maxPoints, 2);
}

void VGraphDecorationCaption::DrawText(owl::TDC& dc, owl::TPoint at) {
    dc.SelectObject(font->MakeFont());
    owl::TextOutAligned(dc, at.x, at.y, text, alignment, escapement);
    dc.RestoreFont();
}

void VGraphDecorationHCaption::PaintDecoration(owl::TDC& dc, bool, const owl::TRect&) {
    if (!visibleText)
        return;
    VSetRestoreTextColors colors(dc, *dcManager);
    owl::TSize c = GetClientSize();
    int y = (c.cy - font->height) / 2;
    // In a client 400 wide the reference point is 200 for centred text, 390 for right and 10 for
    // left.
    int x = alignment == owl::TA_CENTER  ? c.cx / 2
            : alignment == owl::TA_RIGHT ? static_cast<int>(c.cx * 0.975)
                                         : static_cast<int>(c.cx * 0.025);
    DrawText(dc, {x, y});
}

VGraphDecorationVCaption::VGraphDecorationVCaption(VGraphNode* parent, const VGraphDCManagerPtr& dcManager,
                                                   const VGraphFontPtr& font, const std::string& text,
                                                   unsigned alignment, int screenFonts, bool border)
    : VGraphDecorationCaption(parent, dcManager, font, text, alignment, screenFonts, border) {
    // Escapement counts tenths of a degree, so the text runs from bottom to top.
    escapement = 900;
}

void VGraphDecorationVCaption::PaintDecoration(owl::TDC& dc, bool, const owl::TRect&) {
    VSetRestoreTextColors colors(dc, *dcManager);
    if (!visibleText)
        return;
    owl::TSize c = GetClientSize();
    int x = (c.cx - font->height) / 2;
    // Because the text runs upwards, right alignment puts its end near the top edge and left
    // alignment its start near the bottom.
    int y = alignment == owl::TA_CENTER  ? c.cy / 2
            : alignment == owl::TA_RIGHT ? static_cast<int>(c.cy * 0.025)
                                         : static_cast<int>(c.cy * 0.975);
    DrawText(dc, {x, y});
}
