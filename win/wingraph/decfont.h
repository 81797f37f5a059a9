#pragma once
// Decorations whose texts size themselves to their box, sharing font
// descriptions: when one of them is resized, every decoration of that font
// refits and the smallest height wins. Captions are one-line texts.

#include <string>

#include "platform/ui/dcdraw.h"
#include "win/wingraph/decorat.h"
#include "win/wingraph/fontmgr.h"

using VGraphFontPtr = VXCountedPointer<VGraphFontManager>;

class VGraphDecorationFont : public VGraphDecoration {
public:
    VGraphDecorationFont(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                         bool border);
    VGraphDecorationFont(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                         const VGraphFontPtr& captionFont, bool border);

    bool NeedsLayout(bool isRequester) override;
    bool IsLayoutPending() override;
    virtual void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) = 0;

    const VGraphFontPtr& GetFont() const { return font; }
    const VGraphFontPtr& GetCaptionFont() const { return captionFont; }

protected:
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;

    VGraphFontPtr font;
    VGraphFontPtr captionFont;
};

class VGraphDecorationCaption : public VGraphDecorationFont {
public:
    VGraphDecorationCaption(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                            const std::string& text, unsigned alignment, int screenFonts, bool border);
    // A new text relays the tree out with this caption as requester.
    void SetText(const std::string& text);
    const std::string& GetText() const { return text; }
    bool IsTextVisible() const { return visibleText; }
    // The largest size, in points, the text is fitted to (titles 50).
    void SetMaxPoints(int points) { maxPoints = points; }
    void Layout() override;

protected:
    // The text's reference point for an alignment, given the font height.
    void DrawText(owl::TDC& dc, owl::TPoint at);

    std::string text;
    unsigned alignment;
    int escapement = 0;
    bool visibleText = true;
    int screenFonts;
    int maxPoints = 50;
};

class VGraphDecorationHCaption : public VGraphDecorationCaption {
public:
    using VGraphDecorationCaption::VGraphDecorationCaption;
    void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
};

class VGraphDecorationVCaption : public VGraphDecorationCaption {
public:
    VGraphDecorationVCaption(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& font,
                             const std::string& text, unsigned alignment, int screenFonts, bool border);
    void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
};

// A caption's text is cut to this many characters: no graph shows a longer line.
constexpr size_t kMaxCaptionLength = 255;
